#!/usr/bin/env bash
# The beam looks example in a real window on a private X server
# (scripts/private-window.sh): its window opens at 640 x 480, its caption
# comes to show the driver and a frame rate, every row of looks is drawn, the
# scrolling rows move from one photograph of the window to the next while the
# still rows stay as they were, and it ends with status 0 when the window is
# closed as a window manager closes it.
#
# usage: tests/e2e/beam_looks_test.sh BIN [SHOT]   (BIN holding beam_looks and
# beam_wm_close; SHOT, when given, receives a photograph of the window)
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
PW_NAME=beam_looks_test
PW_WINDOW_NAME='^Beam looks'
PW_FPS_CAPTION='^Beam looks \[OpenGL [^]]+\] FPS: [1-9][0-9]*$'
PW_CLEAR_COLOUR='#04040C'
pw_init "$bin" || exit 2
fail() {
	pw_say "$*"
	sed 's/^/  beam_looks: /' "$PW_TMP/log" >&2
	exit 1
}

# Pixels not of the clear colour in a band of rows of a photograph.
drawn_in() { # FILE Y HEIGHT
	convert "$1" -crop "470x$3+170+$2" +repage "$PW_TMP/band.png" 2>/dev/null || return 1
	read -r _ n _ < <(pw_colours "$PW_TMP/band.png")
	echo "${n:-0}"
}
# Pixels that differ between two photographs in a band of rows.
moved_in() { # A B Y HEIGHT
	convert "$1" -crop "470x$4+170+$3" +repage "$PW_TMP/a-band.png" 2>/dev/null || return 1
	convert "$2" -crop "470x$4+170+$3" +repage "$PW_TMP/b-band.png" 2>/dev/null || return 1
	local n
	n=$(compare -metric AE "$PW_TMP/a-band.png" "$PW_TMP/b-band.png" null: 2>&1)
	echo "${n%%.*}"
}

pw_start_xvfb || exit 2
pw_start "$bin" "$PW_TMP/log" ./beam_looks
pw_find_window 20 || fail "no window"
[ "$(pw_size)" = 640x480 ] || fail "the window is $(pw_size), not 640x480"
pw_focus 10 || fail "cannot focus the window"
caption=$(pw_wait_fps_caption 30) || fail "caption without a frame rate after 30 s: '$(pw_caption)'"

pw_shot "$PW_TMP/a.png" || fail "cannot photograph the window"
sleep 0.5
pw_shot "$PW_TMP/b.png" || fail "cannot photograph the window"
[ -z "$shot" ] || cp "$PW_TMP/a.png" "$shot"

# Seven rows of 66 pixels from y = 7: each one drawn.
names=("middle column" stretched "tiled, scrolling" "tapered and faded" "joined, no caps" "2 pixels" "beam set")
for row in 0 1 2 3 4 5 6; do
	n=$(drawn_in "$PW_TMP/a.png" $((7 + 66 * row)) 66) || fail "cannot read the photograph"
	[ "$n" -gt 300 ] || fail "row '${names[$row]}': only $n pixels drawn"
done
# The scrolling rows move; the still ones do not.
for row in 2 4 6; do
	n=$(moved_in "$PW_TMP/a.png" "$PW_TMP/b.png" $((7 + 66 * row)) 66)
	[ "${n:-0}" -gt 100 ] 2>/dev/null || fail "row '${names[$row]}' does not scroll: $n pixels changed"
done
for row in 0 1 3; do
	n=$(moved_in "$PW_TMP/a.png" "$PW_TMP/b.png" $((7 + 66 * row)) 66)
	[ "${n:-1}" -eq 0 ] 2>/dev/null || fail "row '${names[$row]}' moves: $n pixels changed"
done

pw_close || fail "cannot close the window"
pw_wait_exit 10 || fail "still running 10 s after its window was closed"
[ "$PW_RC" = 0 ] || fail "exit status $PW_RC"
echo "beam_looks_test: caption '$caption', every row drawn, the scrolling ones moving"
