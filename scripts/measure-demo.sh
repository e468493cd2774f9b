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
# WM_DELETE_WINDOW. The medians and their ratio demo / empty are printed.
# A third program takes its turn in each round: the empty scene with one
# engine billboard of the beam's size, texture and material type
# ("beam_empty_scene billboard"), which shows what drawing any transparent
# textured quad costs the OpenGL driver, beside what the beam costs.
#
# Start-up: beam_first_frame starts the program, focuses its window as soon
# as it is viewable, and polls one pixel near the window's corner with
# XGetImage every 0.5 ms until it shows the clear colour 0x0A0A64: the
# time from fork() to then is the time to the first drawn frame. The demo
# and beam_empty_window (the same window, cleared, nothing drawn) alternate,
# ROUNDS times each; medians and the ratio demo / empty are printed. The
# demo is run unchanged; everything is seen from outside. The same pair is
# timed once more under GALLIUM_DRIVER=softpipe, Mesa's rasteriser without a
# shader compiler: llvmpipe compiles its shaders for the first textured,
# blended draw, which the empty window never makes.
#
# Usage: scripts/measure-demo.sh [build-dir] [rounds] [seconds]
# Prints "demo <measure> <value>" lines.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-perf}
rounds=${2:-7}
seconds=${3:-4}
bin="$build/bin"
for p in beam_demo beam_empty_scene beam_empty_window beam_first_frame beam_xwindow; do
	[ -x "$bin/$p" ] || { echo "measure-demo: $bin/$p not built" >&2; exit 1; }
done
xw="$bin/beam_xwindow"

# A display of our own.
# shellcheck source-path=SCRIPTDIR source=xvfb.sh
. "$here/scripts/xvfb.sh"
work=$(mktemp -d)
app=
cleanup() {
	[ -z "$app" ] || kill "$app" 2>/dev/null || true
	beam_stop_xvfb
	rm -rf "$work"
}
trap cleanup EXIT
beam_start_xvfb "$work/xvfb.log" || exit 1

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# fps <program> [argument]: runs it focused for the set time, prints its last caption's FPS.
fps() {
	(cd "$bin" && exec "./$1" "${@:2}" >"$work/$1.log" 2>&1) &
	app=$!
	local id
	id=$("$xw" wait --pid "$app" --timeout 10)
	"$xw" focus "$id" --timeout 5 >/dev/null
	sleep "$seconds"
	local caption
	caption=$("$xw" caption "$id")
	"$xw" close "$id" >/dev/null || true
	for _ in $(seq 50); do
		kill -0 "$app" 2>/dev/null || break
		sleep 0.1
	done
	kill "$app" 2>/dev/null || true
	wait "$app" 2>/dev/null || true
	app=
	echo "$caption" | sed -n 's/.*FPS: *\([0-9][0-9]*\).*/\1/p'
}

# startup <program>: milliseconds to its first drawn frame.
startup() {
	(cd "$bin" && ./beam_first_frame "./$1" 2>/dev/null | tail -n 1)
}

: >"$work/fps.demo"
: >"$work/fps.empty"
: >"$work/fps.billboard"
: >"$work/start.demo"
: >"$work/start.empty"
: >"$work/soft.demo"
: >"$work/soft.empty"
for _ in $(seq "$rounds"); do
	fps beam_demo >>"$work/fps.demo"
	fps beam_empty_scene >>"$work/fps.empty"
	fps beam_empty_scene billboard >>"$work/fps.billboard"
done
for _ in $(seq "$rounds"); do
	startup beam_demo >>"$work/start.demo"
	startup beam_empty_window >>"$work/start.empty"
done
for _ in $(seq "$rounds"); do
	GALLIUM_DRIVER=softpipe startup beam_demo >>"$work/soft.demo"
	GALLIUM_DRIVER=softpipe startup beam_empty_window >>"$work/soft.empty"
done

fd=$(median <"$work/fps.demo")
fe=$(median <"$work/fps.empty")
fb=$(median <"$work/fps.billboard")
sd=$(median <"$work/start.demo")
se=$(median <"$work/start.empty")
if [ -z "$fd" ] || [ -z "$fe" ] || [ -z "$sd" ] || [ -z "$se" ]; then
	echo "measure-demo: a run gave no figure" >&2
	exit 1
fi
echo "demo fps-all $(tr '\n' ' ' <"$work/fps.demo")/ $(tr '\n' ' ' <"$work/fps.empty")/ $(tr '\n' ' ' <"$work/fps.billboard")"
echo "demo fps-demo $fd"
echo "demo fps-empty $fe"
awk -v a="$fd" -v b="$fe" 'BEGIN { printf "demo fps-ratio %.3f\n", a / b }'
echo "demo fps-billboard $fb"
awk -v a="$fb" -v b="$fe" 'BEGIN { printf "demo fps-billboard-ratio %.3f\n", a / b }'
echo "demo startup-all $(tr '\n' ' ' <"$work/start.demo")/ $(tr '\n' ' ' <"$work/start.empty")"
echo "demo startup-demo $sd"
echo "demo startup-empty $se"
awk -v a="$sd" -v b="$se" 'BEGIN { printf "demo startup-ratio %.3f\n", a / b }'
ssd=$(median <"$work/soft.demo")
sse=$(median <"$work/soft.empty")
echo "demo softpipe-startup-demo $ssd"
echo "demo softpipe-startup-empty $sse"
awk -v a="$ssd" -v b="$sse" 'BEGIN { printf "demo softpipe-startup-ratio %.3f\n", a / b }'
