# shellcheck shell=bash disable=SC2034 # sets variables for the scripts that source it
# Sourced by the reliability scripts: the build folder, a private X server,
# starting the demo, finding, focusing and closing its window, and waiting
# for its exit.
#
# The build folder is the one given with --build DIR, else $BEAM_BUILD_DIR,
# else "build"; a relative name is taken from the current folder if it is
# there, else from the repository's root. It must hold bin/beam_demo (with
# bin/beam.png beside it) and bin/beam_xwindow.

REL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
REL_NAME=$(basename "$0" .sh)
REL_TMP=
REL_XVFB_PID=
REL_STARTED=()
# shellcheck source-path=SCRIPTDIR source=xvfb.sh
. "$REL_ROOT/scripts/xvfb.sh"

rel_say() { echo "[$REL_NAME] $*"; }
rel_die()
{
	echo "[$REL_NAME] error: $*" >&2
	exit 2
}

# rel_args "$@": takes "--build DIR" out of the arguments; the rest ends up
# in REL_ARGS. Then finds the build folder and the programs in it.
rel_args()
{
	local build=${BEAM_BUILD_DIR:-build}
	REL_ARGS=()
	while [ $# -gt 0 ]; do
		case $1 in
		--build)
			[ $# -ge 2 ] || rel_die "--build needs a folder"
			build=$2
			shift 2
			;;
		--build=*)
			build=${1#--build=}
			shift
			;;
		*)
			REL_ARGS+=("$1")
			shift
			;;
		esac
	done
	if [[ $build != /* ]]; then
		if [ -d "$build" ]; then build=$(cd "$build" && pwd); else build=$REL_ROOT/$build; fi
	fi
	REL_BUILD=$build
	REL_BIN=$build/bin
	REL_DEMO=$REL_BIN/beam_demo
	REL_XW=$REL_BIN/beam_xwindow
	[ -x "$REL_DEMO" ] || rel_die "no demo at $REL_DEMO (build it first: cmake --build $build)"
	[ -x "$REL_XW" ] || rel_die "no window tool at $REL_XW (build it first: cmake --build $build)"
	REL_TMP=$(mktemp -d "${TMPDIR:-/tmp}/beam-$REL_NAME.XXXXXX")
	trap rel_cleanup EXIT
	trap 'exit 130' INT TERM
}

# Ends what this script started (the demo runs it started, the X server)
# and removes its temporary folder; REL_KEEP=1 keeps the folder.
rel_cleanup()
{
	local pid
	for pid in "${REL_STARTED[@]}"; do
		kill -KILL "$pid" 2>/dev/null
	done
	beam_stop_xvfb
	REL_XVFB_PID=
	if [ -n "$REL_TMP" ]; then
		if [ "${REL_KEEP:-0}" = 1 ]; then
			echo "[$REL_NAME] files kept in $REL_TMP"
		else
			rm -rf "$REL_TMP"
		fi
	fi
}

# Starts an X server of our own on a free display (scripts/xvfb.sh) and
# exports DISPLAY for it; sets REL_XVFB_PID.
rel_start_xvfb()
{
	beam_start_xvfb "$REL_TMP/xvfb.log" || exit 2
	REL_XVFB_PID=$BEAM_XVFB_PID
}

# rel_start_demo DIR LOG [WRAPPER...]: starts the demo in folder DIR (where
# it looks for beam.png), through the wrapper command if one is given, with
# its output in LOG. Sets REL_PID: the demo's process (the wrapper execs).
rel_start_demo()
{
	local dir=$1 log=$2
	shift 2
	(cd "$dir" && exec "$@" "$REL_DEMO") >"$log" 2>&1 &
	REL_PID=$!
	REL_STARTED+=("$REL_PID")
}

# rel_alive PID: whether the process still runs (not gone, not a zombie).
rel_alive()
{
	local state
	[ -r "/proc/$1/stat" ] || return 1
	state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
	[ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# rel_wait_exit PID SECONDS: waits for the process started by this script;
# sets REL_RC to its exit status, or to "timeout" after killing it when it
# outlives SECONDS. Sets REL_EXIT_SECONDS to the time it took.
rel_wait_exit()
{
	local pid=$1 limit=$2 start rc=0
	start=$(date +%s.%N)
	while rel_alive "$pid"; do
		if awk -v s="$start" -v n="$(date +%s.%N)" -v l="$limit" 'BEGIN { exit !(n - s > l) }'; then
			kill -KILL "$pid" 2>/dev/null
			wait "$pid" 2>/dev/null
			REL_RC=timeout
			REL_EXIT_SECONDS=$limit
			return
		fi
		sleep 0.05
	done
	wait "$pid" 2>/dev/null || rc=$?
	REL_RC=$rc
	REL_EXIT_SECONDS=$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - s }')
}

# rel_window_any PID [SECONDS]: prints the id of the process's window as
# soon as it exists (default: wait up to 30 s); fails otherwise.
rel_window_any() { "$REL_XW" wait --pid "$1" --timeout "${2:-30}"; }
# rel_window PID [SECONDS]: the same, once the window has a caption (the
# demo sets its start caption right after the window is made).
rel_window()
{
	local w limit=${2:-30} start=$SECONDS
	w=$(rel_window_any "$1" "$limit") || return 1
	until "$REL_XW" caption "$w" >/dev/null 2>&1; do
		if ((SECONDS - start > limit)) || ! rel_alive "$1"; then
			echo "[$REL_NAME] window $w of process $1 got no caption" >&2
			return 1
		fi
		sleep 0.02
	done
	echo "$w"
}
rel_caption() { "$REL_XW" caption "$1" 2>/dev/null; }
rel_focus() { "$REL_XW" focus "$1" --timeout "${2:-10}" >/dev/null; }
rel_close() { "$REL_XW" close "$1" >/dev/null; }

# rel_rss PID: resident memory of the process in KiB.
rel_rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

# The caption the demo shows on every 100th drawn frame.
REL_FPS_CAPTION='^Irrlicht Engine \[.*\] FPS: [0-9]+$'
REL_START_CAPTION='Beam Node - Irrlicht Engine'

# rel_spy WINDOW FILE: records every renewal of the window's caption, one
# line each (xprop reports each WM_NAME change, also to the same text). Sets
# REL_SPY_PID; rel_renewals FILE counts the frame-rate captions so far: each
# stands for 100 drawn frames.
rel_spy()
{
	stdbuf -oL xprop -id "$1" -spy WM_NAME >"$2" 2>/dev/null &
	REL_SPY_PID=$!
	REL_STARTED+=("$REL_SPY_PID")
}
rel_renewals() { grep -c 'FPS: ' "$1" 2>/dev/null || true; }
rel_stop_spy()
{
	kill "$REL_SPY_PID" 2>/dev/null
	wait "$REL_SPY_PID" 2>/dev/null
	return 0
}

# rel_wait_fps_caption WINDOW SECONDS: waits until the window shows the
# frame-rate caption, i.e. 100 frames have been drawn; prints it.
rel_wait_fps_caption()
{
	local w=$1 limit=$2 start caption
	start=$SECONDS
	while ((SECONDS - start <= limit)); do
		caption=$(rel_caption "$w") || return 1
		if [[ $caption =~ $REL_FPS_CAPTION ]]; then
			echo "$caption"
			return 0
		fi
		sleep 0.1
	done
	return 1
}
