#!/usr/bin/env bash
# The beam trails example in a real window on a private X server
# (scripts/private-window.sh): its window opens at 640 x 480, its caption
# comes to show the driver and a frame rate, its trails and bolt are drawn and
# move from one photograph of the window to the next, and it ends with status
# 0 when the window is closed as a window manager closes it.
#
# usage: tests/e2e/beam_trails_test.sh BIN [SHOT]
#   BIN holds beam_trails, beam.png and beam_wm_close; SHOT, when given,
#   keeps the first photograph there.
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
PW_NAME=beam_trails_test
PW_WINDOW_NAME='^Beam trails'
PW_FPS_CAPTION='^Beam trails \[OpenGL [^]]+\] FPS: [1-9][0-9]*$'
PW_CLEAR_COLOUR='#04040C'
pw_init "$bin" || exit 2
fail() {
	pw_say "$*"
	sed 's/^/  beam_trails: /' "$PW_TMP/log" >&2
	exit 1
}

pw_start_xvfb || exit 2
pw_start "$bin" "$PW_TMP/log" ./beam_trails
pw_find_window 20 || fail "no window"
[ "$(pw_size)" = 640x480 ] || fail "the window is $(pw_size), not 640x480"
pw_focus 10 || fail "cannot focus the window"
caption=$(pw_wait_fps_caption 30) || fail "caption without a frame rate after 30 s: '$(pw_caption)'"

# Trails and the bolt are drawn (many pixels differ from the clear colour) and they move.
drawn_and_moving=0
pw_drawn_and_moving 3000 500 || drawn_and_moving=1
[ -z "$shot" ] || cp "$PW_TMP/a.png" "$shot"
[ "$drawn_and_moving" -eq 0 ] || fail "not drawn, or not moving"

pw_close || fail "cannot close the window"
pw_wait_exit 10 || fail "still running 10 s after its window was closed"
[ "$PW_RC" = 0 ] || fail "exit status $PW_RC"
echo "beam_trails_test: caption '$caption', $PW_DRAWN pixels drawn, $PW_MOVED changed in 0.5 s"
