#!/usr/bin/env bash
# The demo's frame rate against the same loop with an empty scene, and its
# start-up time against a window that only clears, on a private Xvfb display.
#
# Frame rate: the demo (beam_demo) and the empty scene (beam_empty_scene,
# the demo's device, camera and loop without the beam) run in turn, ROUNDS
# times each, alternating so that a change in the machine's load hits both.
# Each run is given the input focus as soon as its window maps, runs for
# SECONDS, and its frame rate is read from the caption that the loop
# rewrites every 100th frame ("... FPS: N"); the window is then closed with
# WM_DELETE_WINDOW. Each ratio is the median over the rounds of the ratio
# within a round, so that a slow drift of the machine's speed between rounds
# cancels; the medians of the figures themselves are printed too.
# A third program takes its turn in each round: the empty scene with one
# engine billboard of the beam's size, texture and material type
# ("beam_empty_scene billboard"), which shows what drawing any transparent
# textured quad costs the OpenGL driver, beside what the beam costs.
#
# Start-up: the program is started, and beam_first_frame focuses its window
# as soon as it is viewable and polls one pixel near the window's corner
# with XGetImage every 0.5 ms until it shows the clear colour 0x0A0A64: the
# time from the start to then is the time to the first drawn frame. The demo
# and beam_empty_window (the same window, cleared, nothing drawn) alternate,
# ROUNDS times each, and their ratio is taken the same way. The
# demo is run unchanged; everything is seen from outside. The same pair is
# timed once more under GALLIUM_DRIVER=softpipe, Mesa's rasteriser without a
# shader compiler: llvmpipe compiles its shaders for the first textured,
# blended draw, which the empty window never makes. The empty scene with the
# engine billboard is timed to its first frame beside them, for the same
# reason as above.
#
# Usage: scripts/measure-demo.sh [build-dir] [rounds] [seconds]
# Prints "demo <measure> <value>" lines.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-perf}
rounds=${2:-9}
seconds=${3:-4}
bin="$build/bin"
for p in beam_demo beam_empty_scene beam_empty_window beam_first_frame beam_wm_close; do
	[ -x "$bin/$p" ] || { echo "measure-demo: $bin/$p not built" >&2; exit 1; }
done
# The engine's frame counter first shows a rate after about 1.5 s of drawing.
if ! [[ $rounds =~ ^[0-9]+$ && $seconds =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ] || [ "$seconds" -lt 3 ]; then
	echo "measure-demo: rounds must be 1 or more and seconds 3 or more" >&2
	exit 1
fi

# A display of our own.
# shellcheck source-path=SCRIPTDIR source=private-window.sh
. "$here/scripts/private-window.sh"
pw_init "$bin" || exit 1
pw_start_xvfb || exit 1
work=$PW_TMP

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# fps <program> [argument]: runs it focused for the set time, prints its last caption's FPS.
# Each runs in a subshell of its own ($(...)), which starts, closes and
# waits for its program.
fps() {
	pw_start "$bin" "$work/$1.log" "./$1" "${@:2}"
	pw_find_window 15 && pw_focus 10 || return 1
	sleep "$seconds"
	local caption
	caption=$(pw_caption)
	pw_close
	pw_wait_exit 10
	echo "$caption" | sed -n 's/.*FPS: *\([0-9][0-9]*\).*/\1/p'
}

# startup <program> [argument]: milliseconds to its first drawn frame.
startup() {
	pw_start "$bin" "$work/$1.log" "./$1" "${@:2}"
	"$bin/beam_first_frame" "$PW_START" 2>/dev/null
	pw_find_window 5 && pw_close
	pw_wait_exit 10 || true
}

# One line a round: the figures of the programs run in it, in order. A
# round where a program gave no figure is left out whole, so that every
# line pairs runs made next to each other.
# round <file> <kind> <program>...: kind is fps, startup or softpipe; a
# program with an argument is written "name:argument".
round() {
	local file=$1 kind=$2 line=() p v
	shift 2
	for p in "$@"; do
		local args=("${p%%:*}")
		[ "$p" = "${p#*:}" ] || args+=("${p#*:}")
		case $kind in
		fps) v=$(fps "${args[@]}") || v= ;;
		startup) v=$(startup "${args[@]}") || v= ;;
		softpipe) v=$(GALLIUM_DRIVER=softpipe startup "${args[@]}") || v= ;;
		esac
		[[ $v =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "measure-demo: no figure from $p ($kind), round left out" >&2; return 0; }
		line+=("$v")
	done
	echo "${line[*]}" >>"$file"
}
: >"$work/fps"
: >"$work/start"
: >"$work/soft"
for _ in $(seq "$rounds"); do
	round "$work/fps" fps beam_demo beam_empty_scene beam_empty_scene:billboard
done
for _ in $(seq "$rounds"); do
	round "$work/start" startup beam_demo beam_empty_window beam_empty_scene:billboard
done
for _ in $(seq "$rounds"); do
	round "$work/soft" softpipe beam_demo beam_empty_window
done
for f in fps start soft; do
	[ -s "$work/$f" ] || { echo "measure-demo: no round of $f gave figures" >&2; exit 1; }
done

# column <file> <n>: the median of column n.
column() { awk -v n="$2" '{ print $n }' "$1" | median; }
# paired <file> <n> <m>: the median over the rounds of column n / column m.
paired() { awk -v n="$2" -v m="$3" '{ printf "%.4f\n", $n / $m }' "$1" | median; }
# all <file>: every round's figures, rounds separated by "/".
all() { paste -sd/ "$1" | sed 's|/| / |g'; }

echo "demo fps-all $(all "$work/fps")"
echo "demo fps-demo $(column "$work/fps" 1)"
echo "demo fps-empty $(column "$work/fps" 2)"
echo "demo fps-ratio $(paired "$work/fps" 1 2)"
echo "demo fps-billboard $(column "$work/fps" 3)"
echo "demo fps-billboard-ratio $(paired "$work/fps" 3 2)"
echo "demo startup-all $(all "$work/start")"
echo "demo startup-demo $(column "$work/start" 1)"
echo "demo startup-empty $(column "$work/start" 2)"
echo "demo startup-ratio $(paired "$work/start" 1 2)"
echo "demo startup-billboard $(column "$work/start" 3)"
echo "demo startup-billboard-ratio $(paired "$work/start" 3 2)"
echo "demo softpipe-startup-demo $(column "$work/soft" 1)"
echo "demo softpipe-startup-empty $(column "$work/soft" 2)"
echo "demo softpipe-startup-ratio $(paired "$work/soft" 1 2)"
