#!/usr/bin/env bash
# The beam swarm example in a real window on the display that xvfb-run gives:
# its window opens at 640 x 480, its caption comes to show the driver, the
# number of beams and a frame rate, its beams are drawn and move from one
# photograph of the window to the next, and it ends with status 0 when the
# window is closed as a window manager closes it.
#
# Usage: beam_swarm_test.sh BIN-DIR   (holding beam_swarm, beam.png and beam_xwindow)
set -euo pipefail
bin=$1
xwindow=$bin/beam_xwindow
work=$(mktemp -d)
pid=
cleanup() {
	[ -z "$pid" ] || kill "$pid" 2>/dev/null || true
	rm -rf "$work"
}
trap cleanup EXIT
fail() {
	echo "beam_swarm_test: $*" >&2
	sed 's/^/  beam_swarm: /' "$work/log" >&2 || true
	exit 1
}

(cd "$bin" && exec ./beam_swarm 2000) >"$work/log" 2>&1 &
pid=$!
window=$("$xwindow" wait --pid "$pid" --timeout 15) || fail "no window"
[ "$("$xwindow" size "$window")" = 640x480 ] || fail "window is not 640x480"
"$xwindow" focus "$window" --timeout 5 >/dev/null || fail "cannot focus the window"

# The caption is rewritten every 100th frame.
caption=
for _ in $(seq 150); do
	kill -0 "$pid" 2>/dev/null || fail "ended before it showed a frame rate"
	# Until the first caption is set the window has none to read.
	caption=$("$xwindow" caption "$window" 2>/dev/null) || caption=
	[[ $caption =~ ^Beam\ swarm\ \[OpenGL\ [^]]+\]\ 2000\ beams,\ FPS:\ [1-9][0-9]*$ ]] && break
	sleep 0.1
done
[[ $caption =~ FPS ]] || fail "caption without a frame rate: '$caption'"

# Beams are drawn (many pixels differ from the clear colour) and they move.
"$xwindow" shot "$window" "$work/a.png" || fail "cannot photograph the window"
sleep 0.5
"$xwindow" shot "$window" "$work/b.png" || fail "cannot photograph the window"
# Pixels other than the clear colour (0x04040C), counted by ImageMagick.
drawn=$(convert "$work/a.png" -alpha off -fill white +opaque '#04040C' -fill black -opaque '#04040C' \
	-format '%[fx:round(mean*w*h)]' info:)
moved=$(compare -metric AE "$work/a.png" "$work/b.png" "$work/moved.png" 2>&1 >/dev/null || true)
[ "${drawn%%.*}" -gt 5000 ] 2>/dev/null || fail "only '$drawn' pixels drawn"
[ "${moved%%.*}" -gt 1000 ] 2>/dev/null || fail "only '$moved' pixels changed in half a second"

"$xwindow" close "$window" >/dev/null || fail "cannot close the window"
for _ in $(seq 100); do
	kill -0 "$pid" 2>/dev/null || break
	sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 10 s after its window was closed"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "beam_swarm_test: caption '$caption', $drawn pixels drawn, $moved changed in 0.5 s"
