#!/usr/bin/env bash
# The beam lightning example in a real window on a private X server
# (scripts/private-window.sh): its window opens at 640 x 480, its caption
# comes to show the driver and a frame rate, its bolts are drawn and flicker
# from one photograph of the window to the next, and it ends with status 0
# when the window is closed as a window manager closes it. Then, still at a
# fixed time (--at), it draws the README's picture, docs/beam_lightning.png,
# pixel for pixel within a small margin.
#
# usage: tests/e2e/beam_lightning_test.sh BIN [SHOT]
#   BIN holds beam_lightning, beam.png and beam_wm_close; SHOT, when given,
#   receives the still photograph (scripts/beam-lightning-picture.sh writes
#   the README's picture so).
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../../scripts/private-window.sh
. "$here/scripts/private-window.sh"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
	echo "usage: $0 BIN [SHOT]" >&2
	exit 2
fi
bin=$(cd "$1" && pwd) || exit 2
shot=${2:-}
picture="$here/docs/beam_lightning.png"
# The still picture's time: bolt number 25 of each seed.
still_ms=1500
# Pixels that may differ from the picture by more than the fuzz: rounding of
# another Mesa version, not a bolt that moved.
max_different=400
PW_NAME=beam_lightning_test
PW_WINDOW_NAME='^Beam lightning'
PW_FPS_CAPTION='^Beam lightning \[OpenGL [^]]+\] FPS: [1-9][0-9]*$'
PW_CLEAR_COLOUR='#04040C'
pw_init "$bin" || exit 2
fail() {
	pw_say "$*"
	sed 's/^/  beam_lightning: /' "$PW_TMP/log" >&2
	exit 1
}

# run_window ARGS...: starts the example, waits for its frame-rate caption.
run_window() {
	pw_start "$bin" "$PW_TMP/log" ./beam_lightning "$@"
	pw_find_window 20 || fail "no window"
	[ "$(pw_size)" = 640x480 ] || fail "the window is $(pw_size), not 640x480"
	pw_focus 10 || fail "cannot focus the window"
	caption=$(pw_wait_fps_caption 30) || fail "caption without a frame rate after 30 s: '$(pw_caption)'"
}

# close_window: closes it and expects exit status 0.
close_window() {
	pw_close || fail "cannot close the window"
	pw_wait_exit 10 || fail "still running 10 s after its window was closed"
	[ "$PW_RC" = 0 ] || fail "exit status $PW_RC"
}

pw_start_xvfb || exit 2

# Running: the bolts are drawn (many pixels differ from the clear colour) and flicker.
run_window
pw_drawn_and_moving 3000 500 || fail "not drawn, or not moving"
close_window

# Still: the README's picture.
run_window --at "$still_ms"
pw_shot "$PW_TMP/still.png" || fail "cannot photograph the window"
[ -z "$shot" ] || cp "$PW_TMP/still.png" "$shot"
if [ -z "$shot" ]; then
	[ -f "$picture" ] || fail "no picture $picture"
	different=$(compare -metric AE -fuzz 10% "$PW_TMP/still.png" "$picture" null: 2>&1)
	[ "${different%%.*}" -le "$max_different" ] 2>/dev/null ||
		fail "the still frame differs from $picture in '$different' pixels"
fi
close_window
echo "beam_lightning_test: caption '$caption', $PW_DRAWN pixels drawn, $PW_MOVED changed in 0.5 s, still frame ${different:-written} pixels off the picture"
