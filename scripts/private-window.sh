# shellcheck shell=bash disable=SC2034 # sets variables for the scripts that source it
# Sourced by every script that runs a program of this project in a window:
# scripts/run-demo.sh, the end-to-end tests (tests/e2e/demo-e2e.sh), the
# reliability runs (scripts/reliability-*.sh) and the measurements
# (scripts/measure-*.sh); run as "bash scripts/private-window.sh run
# COMMAND..." by the pixel tests (tests/render), which need the X server
# alone. One way to do it: start a private X server, start
# the program, find its window, focus it, watch and photograph it, close it
# as a window manager does, wait for the program's end, stop everything.
#
# The standard X tools do the work: Xvfb for the server, xdotool to find,
# name, measure and focus windows, xprop -spy to follow the caption,
# ImageMagick's import to photograph a window and convert to count its
# colours. The one thing none of them does is closing a window as a window
# manager does; bin/beam_wm_close (tools/wm_close.cpp) does that.
#
# Every wait has a time limit. A function that gives up says why on
# standard error and returns non-zero. However the script ends (its end, an
# error, an interrupt with Ctrl-C, SIGTERM, SIGHUP), pw_cleanup ends every
# program it still runs in the background and everything those started, a
# stopped server included, and removes its temporary folder. It only
# signals and waits for programs that the script started and that have not
# ended: the number of one that has ended may by now be another program's.
# Every program runs in the script's own process group (timeout
# --foreground), so that an interrupt (Ctrl-C) reaches all of them at once.
#
#   pw_init BIN [FOLDER]    BIN holds the programs and beam_wm_close. Sets
#                           the traps (pw_traps) and makes PW_TMP (FOLDER if
#                           given, kept; else a temporary folder, removed at
#                           exit unless PW_KEEP=1).
#   pw_traps                pw_cleanup at the exit; SIGINT, SIGTERM and
#                           SIGHUP end the script with 128 + the signal's
#                           number, after saying so
#   pw_start_xvfb           a private Xvfb on a free display; exports DISPLAY
#   pw_display_reachable    whether $DISPLAY answers within 5 s
#   pw_start DIR LOG COMMAND...  starts COMMAND in folder DIR; sets PW_PID and
#                           PW_START (the time of the start, $EPOCHREALTIME)
#   pw_find_window [S]      waits up to S s (default 15) for the program's
#                           window, whose name matches PW_WINDOW_NAME (the
#                           demo's, "Beam Node ..."); sets PW_WINDOW
#   pw_first_window [S]     the same for the first top-level window, before
#                           it has a name (closing at the map)
#   pw_caption, pw_size     the window's caption; its size as WIDTHxHEIGHT
#   pw_focus [S], pw_unfocus  gives the window the input focus; takes it away
#   pw_spy FILE             records every caption write, one line each
#   pw_stop_spy, pw_renewals FILE  ends that; counts frame-rate captions in FILE
#   pw_wait_fps_caption S   waits for the frame-rate caption, prints it
#   pw_shot FILE            a PNG of the window
#   pw_colours FILE         "CLEAR OTHER COLOURS" of a screenshot (see there)
#   pw_close                asks the window to close (WM_DELETE_WINDOW)
#   pw_wait_exit S          waits S s for the end; sets PW_RC (the exit status,
#                           or "timeout" after killing it) and PW_EXIT_SECONDS
#   pw_alive [PID]          whether the program (or PID) still runs
#   pw_end PID [S]          ends PID, a program that the script started and
#                           that still runs, and everything it started:
#                           continues them (they may be stopped), asks them
#                           to end and kills them when they have not ended
#                           within S s (default 3); leaves any other PID alone
#   pw_end_all S PID...     the same for several at once
#   pw_run COMMAND...       COMMAND on a private Xvfb of its own, which ends
#                           with it; returns COMMAND's status

PW_BIN=
PW_TMP=
PW_KEEP_TMP=0
PW_XVFB_PID=
PW_PID=
PW_START=
PW_WINDOW=
PW_SPY_PID=
PW_RC=
PW_EXIT_SECONDS=
PW_DRAWN=0
PW_MOVED=0
PW_NAME=${0##*/}
PW_SHELL=
PW_CLEANED=0

# The demo's captions: at the start, and on every 100th drawn frame. A
# script that runs another program sets these to that program's.
PW_WINDOW_NAME='^Beam Node'
PW_START_CAPTION='Beam Node - Irrlicht Engine'
PW_FPS_CAPTION='^Irrlicht Engine \[OpenGL [^]]+\] FPS: (0|[1-9][0-9]*)$'
PW_CLEAR_COLOUR='#0A0A64'

pw_say() { echo "$PW_NAME: $*" >&2; }

pw_init()
{
	PW_BIN=$1
	pw_traps
	if [ -n "${2:-}" ]; then
		PW_TMP=$2
		PW_KEEP_TMP=1
		mkdir -p "$PW_TMP" || return 1
	else
		PW_TMP=$(mktemp -d "${TMPDIR:-/tmp}/beam-${PW_NAME%.sh}.XXXXXX") || return 1
	fi
	[ -x "$PW_BIN/beam_wm_close" ] || {
		pw_say "no $PW_BIN/beam_wm_close (build the target beam_wm_close)"
		return 1
	}
}

# Set before anything is made, so that an interrupt at any moment cleans up.
# A shell that a signal reaches between a fork and the exec of the program
# it forked for may still run these traps: only the shell that set them
# cleans up.
pw_traps()
{
	PW_SHELL=$BASHPID
	trap pw_cleanup EXIT
	trap 'pw_interrupted INT 130' INT
	trap 'pw_interrupted TERM 143' TERM
	trap 'pw_interrupted HUP 129' HUP
}

# shellcheck disable=SC2317 # run by the traps
pw_interrupted()
{
	trap '' INT TERM HUP
	[ "$BASHPID" != "$PW_SHELL" ] || pw_say "interrupted by SIG$1; ending what it started"
	exit "$2"
}

# Runs once, to its end: a second interrupt (timeout forwards the signal
# that the whole group has had already, and Ctrl-C may be pressed twice)
# would otherwise cut it short. Every wait in it has a time limit.
# shellcheck disable=SC2317 # run by the EXIT trap
pw_cleanup()
{
	trap '' INT TERM HUP
	if [ "$BASHPID" != "$PW_SHELL" ] || [ "$PW_CLEANED" = 1 ]; then
		return 0
	fi
	PW_CLEANED=1
	local pid programs=()
	for pid in $(pgrep -P "$PW_SHELL"); do
		[ "$pid" = "$PW_XVFB_PID" ] || programs+=("$pid")
	done
	# The programs before their server, which they may need to end cleanly.
	pw_end_all 5 "${programs[@]}"
	pw_stop_xvfb
	if [ -n "$PW_TMP" ] && [ "$PW_KEEP_TMP" = 0 ]; then
		if [ "${PW_KEEP:-0}" = 1 ]; then
			echo "$PW_NAME: files kept in $PW_TMP" >&2
		else
			rm -rf "$PW_TMP"
		fi
	fi
	PW_TMP=
	return 0
}

# Xvfb picks the lowest free display itself (-displayfd) and writes its
# number once it accepts connections, so two scripts started at once get
# different ones. One 1024x768 screen, 24-bit, no TCP.
#
# -noreset: by default an X server resets whenever its last client leaves,
# and drops a client whose connection it has accepted but not yet set up.
# Here clients come and go all the time (xwininfo, xdotool and xprop beside
# the program), so without it the program's own connection is sometimes
# dropped and it cannot open its window: on one processor, with two clients
# coming and going, 82 of 300 connections failed, none with -noreset.
pw_start_xvfb()
{
	local fifo number=""
	command -v Xvfb >/dev/null || {
		pw_say "Xvfb is not installed (Debian package xvfb)"
		return 1
	}
	fifo=$PW_TMP/xvfb-display
	rm -f "$fifo"
	mkfifo "$fifo" || return 1
	Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$PW_TMP/xvfb.log" 2>&1 &
	PW_XVFB_PID=$!
	# Ends with the number, or at end of file if the server exits first.
	read -r -t 20 number <"$fifo" || true
	rm -f "$fifo"
	if ! [[ $number =~ ^[0-9]+$ ]]; then
		pw_stop_xvfb
		pw_say "Xvfb did not start within 20 s; its output:"
		sed 's/^/  /' "$PW_TMP/xvfb.log" | tail -n 20 >&2
		return 1
	fi
	export DISPLAY=:$number
}

pw_stop_xvfb()
{
	[ -n "$PW_XVFB_PID" ] || return 0
	pw_end "$PW_XVFB_PID" 3
	PW_XVFB_PID=
	return 0
}

pw_end() { pw_end_all "${2:-3}" "$1"; }

# A stopped process keeps a TERM pending until it is continued, and a hung
# one may never act on it: continue it first, then kill it after the limit.
# All are asked at once, as an interrupt reaches a whole process group: a
# script among them ends what it started itself, and a program whose parent
# has been killed is still found, as the family is listed before.
#
# The shell's own list of its programs can be wrong: an interrupt that comes
# while the wait builtin collects a program's end may leave that program
# listed as running, and waiting for it then blocks until another program
# ends (a stopped server: never). So it goes by what the system shows: a
# process whose parent is this shell, and waits only for one that has ended
# and not been collected, which returns at once.
pw_end_all()
{
	local limit=$1 pid member start=${EPOCHREALTIME/[.,]/} ours=() family=() left=()
	shift
	for pid; do
		! pw_child "$pid" || ours+=("$pid")
	done
	[ ${#ours[@]} -gt 0 ] || return 0
	mapfile -t family < <(pw_family "${ours[@]}")
	for member in "${family[@]}"; do
		kill -CONT "${member% *}" 2>/dev/null || true
		kill -TERM "${member% *}" 2>/dev/null || true
	done
	while :; do
		left=()
		for member in "${family[@]}"; do
			! pw_same "$member" || left+=("$member")
		done
		if [ ${#left[@]} -eq 0 ] || ((${EPOCHREALTIME/[.,]/} - start >= limit * 1000000)); then
			break
		fi
		sleep 0.02
	done
	for member in "${left[@]}"; do
		kill -CONT "${member% *}" 2>/dev/null || true
		kill -KILL "${member% *}" 2>/dev/null || true
	done
	for pid in "${ours[@]}"; do
		if pw_child "$pid"; then
			wait "$pid" 2>/dev/null || true
		fi
	done
	return 0
}

# pw_child PID: PID is a process that this shell started and has not
# collected: it runs, is stopped, or has ended (a zombie).
pw_child() { pw_stat "$1" && [ "$PW_STAT_PARENT" = "$BASHPID" ]; }

# pw_family PID...: each PID and every process it started, they started and
# so on, one "PID START" a line, START being the process's start time: what
# bears its number later, with another start time, is another process.
pw_family()
{
	local pid
	ps -e -o pid=,ppid= | awk -v roots="$*" '
		{ children[$2] = children[$2] " " $1 }
		END {
			n = split(roots, queue, " ")
			for (i = 1; i <= n; i++) {
				print queue[i]
				k = split(children[queue[i]], c, " ")
				for (j = 1; j <= k; j++)
					queue[++n] = c[j]
			}
		}' | while read -r pid; do
		pw_stat "$pid" && echo "$pid $PW_STAT_START"
	done
}

# pw_same "PID START": that process still runs.
pw_same()
{
	pw_stat "${1% *}" && [ "$PW_STAT_START" = "${1#* }" ] && [ "$PW_STAT_STATE" != Z ] && [ "$PW_STAT_STATE" != X ]
}

# pw_stat PID: sets PW_STAT_STATE (R, S, T, Z...), PW_STAT_PARENT and
# PW_STAT_START (the start time, in clock ticks since the boot) of PID; fails
# when there is no such process. The fields follow the program's name, which
# may hold spaces and parentheses.
pw_stat()
{
	local line fields
	PW_STAT_STATE=
	PW_STAT_PARENT=
	PW_STAT_START=
	[ -n "$1" ] && { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
	read -r -a fields <<<"${line##*) }"
	PW_STAT_STATE=${fields[0]}
	PW_STAT_PARENT=${fields[1]}
	PW_STAT_START=${fields[19]}
}

# A stopped or hung server accepts the connection and never answers: the
# time limit turns that into a plain "no".
pw_display_reachable()
{
	[ -n "${DISPLAY:-}" ] && timeout --foreground -k 1 5 xdpyinfo >/dev/null 2>&1
}

pw_start()
{
	local dir=$1 log=$2
	shift 2
	PW_START=$EPOCHREALTIME
	(cd "$dir" && exec "$@") >"$log" 2>&1 &
	PW_PID=$!
	PW_WINDOW=
}

# pw_alive [PID]: the process runs (is neither gone nor a zombie).
pw_alive()
{
	pw_stat "${1:-$PW_PID}" && [ "$PW_STAT_STATE" != Z ] && [ "$PW_STAT_STATE" != X ]
}

# The private server runs one program at a time, so its window is the one
# with the program's caption (the engine sets no _NET_WM_PID to search by).
# xdotool looks twice a second; the wait ends early when the program ends.
pw_find_window()
{
	local limit=${1:-15} found=$PW_TMP/window-id search
	: >"$found"
	timeout --foreground -k 1 "$limit" xdotool search --sync --name "$PW_WINDOW_NAME" >"$found" 2>/dev/null &
	search=$!
	while pw_alive "$search" && pw_alive; do
		sleep 0.02
	done
	pw_end "$search" 1
	PW_WINDOW=$(head -n 1 "$found")
	[ -z "$PW_WINDOW" ] || return 0
	if pw_alive; then
		pw_say "no window within $limit s"
	else
		pw_say "the program ended without showing a window"
	fi
	return 1
}

pw_first_window()
{
	local limit=${1:-15} start=$SECONDS w
	while ((SECONDS - start <= limit)) && pw_alive; do
		w=$(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1; exit }')
		if [ -n "$w" ]; then
			PW_WINDOW=$((w))
			return 0
		fi
		sleep 0.01
	done
	if pw_alive; then
		pw_say "no window within $limit s"
	else
		pw_say "the program ended without showing a window"
	fi
	return 1
}

pw_caption() { xdotool getwindowname "$PW_WINDOW" 2>/dev/null; }

pw_size()
{
	xdotool getwindowgeometry --shell "$PW_WINDOW" 2>/dev/null |
		awk -F= '$1 == "WIDTH" { w = $2 } $1 == "HEIGHT" { h = $2 } END { if (w != "") print w "x" h }'
}

# Bare Xvfb has no window manager to give the focus; the focus can only go
# to a mapped window, so it is tried until it holds.
pw_focus()
{
	local limit=${1:-10} start=$SECONDS
	while ((SECONDS - start <= limit)); do
		timeout --foreground -k 1 2 xdotool windowfocus --sync "$PW_WINDOW" 2>/dev/null
		[ "$(xdotool getwindowfocus 2>/dev/null)" = "$PW_WINDOW" ] && return 0
		pw_alive || break
		sleep 0.05
	done
	pw_say "cannot give window $PW_WINDOW the focus"
	return 1
}

pw_unfocus()
{
	local root
	root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4; exit }')
	[ -n "$root" ] && xdotool windowfocus "$((root))" 2>/dev/null
}

# xprop reports each write of WM_NAME, also one that leaves the text as it was.
pw_spy()
{
	stdbuf -oL xprop -id "$PW_WINDOW" -spy WM_NAME >"$1" 2>/dev/null &
	PW_SPY_PID=$!
}

pw_stop_spy()
{
	[ -n "$PW_SPY_PID" ] || return 0
	pw_end "$PW_SPY_PID" 1
	PW_SPY_PID=
	return 0
}

# Frame-rate captions in a spy's file: each stands for 100 drawn frames.
pw_renewals() { grep -c 'FPS: ' "$1" 2>/dev/null || true; }

pw_wait_fps_caption()
{
	local limit=$1 start=$SECONDS caption
	while ((SECONDS - start <= limit)); do
		caption=$(pw_caption) || return 1
		if [[ $caption =~ $PW_FPS_CAPTION ]]; then
			echo "$caption"
			return 0
		fi
		sleep 0.1
	done
	return 1
}

pw_shot() { timeout --foreground -k 1 10 import -window "$PW_WINDOW" "$1" 2>/dev/null; }

# pw_colours FILE: "CLEAR OTHER COLOURS": pixels of the clear colour, pixels
# of any other colour, and how many other colours there are.
pw_colours()
{
	convert "$1" -alpha off -format %c histogram:info:- 2>/dev/null | awk -v clear="$PW_CLEAR_COLOUR" '
		{ n = $1; sub(":", "", n); if ($3 == clear) c += n; else { o += n; k++ } }
		END { printf "%d %d %d\n", c, o, k }'
}

# pw_drawn_and_moving DRAWN MOVED: photographs the window twice, half a
# second apart, into $PW_TMP/a.png and $PW_TMP/b.png, and sets PW_DRAWN to
# the pixels of the first that are not the clear colour and PW_MOVED to the
# pixels that changed between the two; fails, saying why, unless PW_DRAWN is
# more than DRAWN and PW_MOVED more than MOVED.
pw_drawn_and_moving()
{
	PW_DRAWN=0
	PW_MOVED=0
	if ! pw_shot "$PW_TMP/a.png" || ! sleep 0.5 || ! pw_shot "$PW_TMP/b.png"; then
		pw_say "cannot photograph the window"
		return 1
	fi
	read -r _ PW_DRAWN _ < <(pw_colours "$PW_TMP/a.png")
	PW_MOVED=$(compare -metric AE "$PW_TMP/a.png" "$PW_TMP/b.png" null: 2>&1)
	[ "${PW_DRAWN:-0}" -gt "$1" ] || { pw_say "only '$PW_DRAWN' pixels drawn"; return 1; }
	[ "${PW_MOVED%%.*}" -gt "$2" ] 2>/dev/null || {
		pw_say "only '$PW_MOVED' pixels changed in half a second"
		return 1
	}
}

pw_close() { "$PW_BIN/beam_wm_close" "$PW_WINDOW" >/dev/null; }

pw_wait_exit()
{
	local limit=$1 start=$EPOCHREALTIME rc=0
	while pw_alive; do
		if awk -v s="$start" -v n="$EPOCHREALTIME" -v l="$limit" 'BEGIN { exit !(n - s > l) }'; then
			kill -KILL "$PW_PID" 2>/dev/null || true
			wait "$PW_PID" 2>/dev/null || true
			PW_RC=timeout
			PW_EXIT_SECONDS=$limit
			return 1
		fi
		sleep 0.02
	done
	wait "$PW_PID" 2>/dev/null || rc=$?
	PW_RC=$rc
	PW_EXIT_SECONDS=$(awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { printf "%.2f", n - s }')
}

pw_run()
{
	pw_traps
	PW_TMP=$(mktemp -d "${TMPDIR:-/tmp}/beam-xvfb.XXXXXX") || return 1
	pw_start_xvfb || return 1
	local rc=0
	"$@" || rc=$?
	return "$rc"
}

# Run rather than sourced: "private-window.sh run COMMAND [ARGUMENT...]".
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
	if [ "${1:-}" != run ] || [ $# -lt 2 ]; then
		echo "usage: $0 run COMMAND [ARGUMENT...]" >&2
		exit 2
	fi
	shift
	pw_run "$@"
	exit $?
fi
