#!/usr/bin/env bash
# Installs what is missing, builds the demo and runs it from the folder that
# holds beam.png.
#
# With a display ($DISPLAY set and reachable) the demo runs in the foreground
# until you close its window; the script reports its exit status.
#
# Without one it runs the demo under its own Xvfb server: gives the window the
# focus, lets it run for a while, saves screenshots, prints every caption the
# window showed, closes the window as a window manager does and exits with the
# demo's exit status.
#
# Settings (environment):
#   BEAM_DEMO_BUILD_DIR   build folder (default build-demo)
#   BEAM_DEMO_SECONDS     how long the demo runs under Xvfb (default 5)
#   BEAM_DEMO_SHOT_EVERY  seconds between screenshots (default 0.25)
#   BEAM_DEMO_OUT         folder for screenshots and logs (default out)
#   BEAM_DEMO_XVFB=1      use Xvfb even when there is a display
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# shellcheck source-path=SCRIPTDIR source=packages.sh
. scripts/packages.sh
beam_install_packages
# shellcheck source-path=SCRIPTDIR source=xvfb.sh
. scripts/xvfb.sh

build=${BEAM_DEMO_BUILD_DIR:-build-demo}
seconds=${BEAM_DEMO_SECONDS:-5}
shot_every=${BEAM_DEMO_SHOT_EVERY:-0.25}
out=${BEAM_DEMO_OUT:-out}
clear_colour="rgb(10,10,100)"

echo "== build ($build)"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBEAM_BUILD_TESTS=OFF \
	-DBEAM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target beam_demo beam_xwindow >/dev/null
bin=$(cd "$build/bin" && pwd)
xwin="$bin/beam_xwindow"

if [ "${BEAM_DEMO_XVFB:-0}" != 1 ] && [ -n "${DISPLAY:-}" ] && "$xwin" list >/dev/null 2>&1; then
	echo "== running the demo on display $DISPLAY (close its window to end it)"
	status=0
	(cd "$bin" && ./beam_demo) || status=$?
	echo "beam_demo exited with status $status"
	exit "$status"
fi

if [ -n "${DISPLAY:-}" ] && [ "${BEAM_DEMO_XVFB:-0}" != 1 ]; then
	echo "Display $DISPLAY cannot be reached: running the demo under Xvfb."
fi

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/shot-*.png "$out"/captions.txt "$out"/beam_demo.log "$out"/xvfb.log

demo_pid=""
captions_pid=""
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
	[ -z "$captions_pid" ] || kill "$captions_pid" 2>/dev/null || true
	[ -z "$demo_pid" ] || kill "$demo_pid" 2>/dev/null || true
	beam_stop_xvfb
}
trap cleanup EXIT

# Xvfb picks a free display itself.
beam_start_xvfb "$out/xvfb.log" || exit 1
echo "== running the demo under Xvfb on display $DISPLAY for $seconds s"

(cd "$bin" && exec ./beam_demo) >"$out/beam_demo.log" 2>&1 &
demo_pid=$!

if ! window=$("$xwin" wait --pid "$demo_pid" --timeout 10); then
	echo "The demo opened no window. Its output ($out/beam_demo.log):" >&2
	cat "$out/beam_demo.log" >&2
	status=0
	wait "$demo_pid" || status=$?
	demo_pid=""
	echo "beam_demo exited with status $status"
	exit $((status ? status : 1))
fi
for _ in $(seq 100); do
	"$xwin" caption "$window" >/dev/null 2>&1 && break
	sleep 0.05
done
size=$("$xwin" size "$window")
echo "window $window, $size"

# Every distinct caption, in the order they appear, until the window goes.
"$xwin" captions "$window" --for $((seconds + 30)) --interval 20 >"$out/captions.txt" 2>/dev/null &
captions_pid=$!
sleep 0.2

"$xwin" focus "$window" --timeout 5

# Screenshots while it runs; the mouse is left alone (the camera follows it).
shots=$(awk -v s="$seconds" -v e="$shot_every" 'BEGIN { n = int(s / e); print (n < 1 ? 1 : n) }')
for i in $(seq -w 1 "$shots"); do
	"$xwin" shot "$window" "$out/shot-$i.png" || true
	sleep "$shot_every"
done

# Close the window as a window manager does and collect the exit status.
"$xwin" close "$window"
status=""
for _ in $(seq 100); do
	if ! kill -0 "$demo_pid" 2>/dev/null; then
		status=0
		wait "$demo_pid" || status=$?
		break
	fi
	sleep 0.1
done
demo_pid_left=$demo_pid
demo_pid=""
if [ -z "$status" ]; then
	echo "The demo did not end within 10 s after its window was closed; killing it." >&2
	kill "$demo_pid_left" 2>/dev/null || true
	wait "$demo_pid_left" 2>/dev/null || true
	status=124
fi
sleep 0.1
kill "$captions_pid" 2>/dev/null || true
wait "$captions_pid" 2>/dev/null || true
captions_pid=""

# The screenshot where the beam covers the most of the window.
best=""
best_share=-1
for f in "$out"/shot-*.png; do
	[ -e "$f" ] || continue
	share=$(convert "$f" -fill black -opaque "$clear_colour" -fill white +opaque black \
		-colorspace gray -format '%[fx:mean*100]' info:)
	if awk -v a="$share" -v b="$best_share" 'BEGIN { exit !(a > b) }'; then
		best=$f
		best_share=$share
	fi
done

echo "Screenshots in $out/:"
for f in "$out"/shot-*.png; do
	[ -e "$f" ] && echo "  $(basename "$f")"
done
if [ -n "$best" ] && awk -v a="$best_share" 'BEGIN { exit !(a > 0) }'; then
	printf 'Clearest view of the beam: %s (beam on %.1f%% of the window)\n' "$best" "$best_share"
else
	echo "No screenshot caught the beam (it swings out of view); try a longer BEAM_DEMO_SECONDS."
fi
echo "Captions seen:"
sed 's/^/  /' "$out/captions.txt"
echo "beam_demo exited with status $status"
exit "$status"
