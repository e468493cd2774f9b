# shellcheck shell=bash disable=SC2034 # sets variables for the scripts that source it
# Sourced by the reliability scripts: the build folder, then everything of
# scripts/private-window.sh (a private X server, the demo's window, its end).
#
# The build folder is the one given with --build DIR, else $BEAM_BUILD_DIR,
# else "build"; a relative name is taken from the current folder if it is
# there, else from the repository's root. It must hold bin/beam_demo (with
# bin/beam.png beside it) and bin/beam_wm_close.

REL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
REL_NAME=$(basename "$0" .sh)
# shellcheck source-path=SCRIPTDIR source=private-window.sh
. "$REL_ROOT/scripts/private-window.sh"
PW_NAME=$REL_NAME

rel_say() { echo "[$REL_NAME] $*"; }
rel_die()
{
	echo "[$REL_NAME] error: $*" >&2
	exit 2
}

# rel_args "$@": takes "--build DIR" out of the arguments; the rest ends up
# in REL_ARGS. Then finds the build folder and the programs in it, and makes
# the work folder PW_TMP (REL_KEEP=1 keeps it).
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
	REL_BIN=$build/bin
	REL_DEMO=$REL_BIN/beam_demo
	[ -x "$REL_DEMO" ] || rel_die "no demo at $REL_DEMO (build it first: cmake --build $build)"
	PW_KEEP=${REL_KEEP:-0}
	pw_init "$REL_BIN" || rel_die "cannot set up (build the targets beam_demo and beam_wm_close)"
}

# rel_start_demo DIR LOG [WRAPPER...]: the demo in folder DIR (where it
# looks for beam.png), through the wrapper command if one is given.
rel_start_demo()
{
	local dir=$1 log=$2
	shift 2
	pw_start "$dir" "$log" "$@" "$REL_DEMO"
}

# rel_rss: resident memory of the demo in KiB.
rel_rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$PW_PID/status" 2>/dev/null; }
