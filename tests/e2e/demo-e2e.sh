#!/usr/bin/env bash
# End-to-end checks of the demo executable, one case a run: the demo runs in
# a folder of its own on a private X server (scripts/private-window.sh) and
# its window is driven as a person and a window manager would: caption,
# size, focus, pixels, close. ctest runs each case as a test of its own.
#
# usage: tests/e2e/demo-e2e.sh BIN CASE
#   BIN   the build's bin folder (beam_demo, beam.png, beam_wm_close)
#   CASE  args-none | args-unknown | args-help | args-file
#         unfocused | focused | textured | untextured
#         no-display-unset | no-display-empty | no-display-absent
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../../scripts/private-window.sh
. "$here/scripts/private-window.sh"
[ $# -eq 2 ] || {
	echo "usage: $0 BIN CASE" >&2
	exit 2
}
bin=$(cd "$1" && pwd) || exit 2
case_name=$2
PW_NAME="e2e $case_name"
pw_init "$bin" || exit 2
run=$PW_TMP/run
mkdir -p "$run"
failures=()
no_texture=0
fail() { failures+=("$*"); }

# Time limits in seconds, generous for a loaded machine drawing in software.
window_limit=15
fps_limit=15
exit_limit=10
beam_limit=10

finish()
{
	if [ ${#failures[@]} -gt 0 ]; then
		for f in "${failures[@]}"; do echo "FAIL: $f" >&2; done
		# The last screenshot, for a look after the run.
		if [ -s "$PW_TMP/shot.png" ] && cp "$PW_TMP/shot.png" "e2e-$case_name.png" 2>/dev/null; then
			echo "last screenshot: $PWD/e2e-$case_name.png" >&2
		fi
		echo "--- demo output" >&2
		tail -n 20 "$run/demo.log" >&2 2>/dev/null
		exit 1
	fi
	echo "PASS: $case_name"
	exit 0
}

# start [ARG...]: the demo in its folder, with beam.png unless no_texture=1;
# waits for its window and caption.
start()
{
	[ "$no_texture" = 1 ] || cp "$bin/beam.png" "$run/beam.png"
	pw_start_xvfb || exit 2
	pw_start "$run" "$run/demo.log" "$bin/beam_demo" "$@"
	pw_find_window "$window_limit" || {
		fail "no window"
		finish
	}
}

# close_expecting_zero: closed as a window manager does, the demo ends
# within the limit with status 0 after the engine has taken the close.
close_expecting_zero()
{
	pw_close || fail "the close message could not be sent"
	pw_wait_exit "$exit_limit"
	[ "$PW_RC" = 0 ] || fail "exit status $PW_RC after the close (timeout: still running after $exit_limit s)"
	grep -q 'Quit message received' "$run/demo.log" || fail "the engine logged no quit message"
}

# writes FILE: caption writes recorded so far.
writes() { wc -l <"$1"; }

case $case_name in
args-*)
	# Arguments are ignored: the window is the same, and closing it right
	# after it appeared, before any frame, ends the demo with 0.
	case $case_name in
	args-none) args=() ;;
	args-unknown) args=(--foo bar -x) ;;
	args-help) args=(--help) ;;
	args-file) args=(missing.png) ;;
	*) exit 2 ;;
	esac
	start "${args[@]}"
	caption=$(pw_caption)
	[ "$caption" = "$PW_START_CAPTION" ] || fail "caption \"$caption\", wanted \"$PW_START_CAPTION\""
	size=$(pw_size)
	[ "$size" = 640x480 ] || fail "window size $size, wanted 640x480"
	close_expecting_zero
	;;
unfocused)
	# Without the focus the demo draws nothing: the caption stays and is
	# not even rewritten, and no pixel shows the clear colour.
	start
	pw_spy "$PW_TMP/captions"
	sleep 2
	caption=$(pw_caption)
	[ "$caption" = "$PW_START_CAPTION" ] || fail "caption \"$caption\" without the focus"
	before=$(writes "$PW_TMP/captions")
	# xprop prints the caption once when it starts.
	((before <= 1)) || fail "$((before - 1)) caption writes without the focus"
	pw_shot "$PW_TMP/unfocused.png" || fail "no screenshot"
	read -r clear _ _ < <(pw_colours "$PW_TMP/unfocused.png")
	[ "${clear:-1}" = 0 ] || fail "$clear pixels of the clear colour: a frame was drawn without the focus"
	close_expecting_zero
	[ "$(writes "$PW_TMP/captions")" = "$before" ] || fail "the caption changed while the demo ended"
	;;
focused)
	# With the focus the caption shows the driver and the frame rate and is
	# renewed again and again; without it, it stays as it is.
	start
	pw_spy "$PW_TMP/captions"
	pw_focus 10 || fail "cannot focus"
	pw_wait_fps_caption "$fps_limit" >/dev/null ||
		fail "caption after $fps_limit s with the focus: \"$(pw_caption)\""
	base=$(pw_renewals "$PW_TMP/captions")
	waited=0
	while (($(pw_renewals "$PW_TMP/captions") < base + 3 && waited < 100)); do
		sleep 0.1
		waited=$((waited + 1))
	done
	(($(pw_renewals "$PW_TMP/captions") >= base + 3)) || fail "fewer than 3 caption renewals in 10 s with the focus"
	[[ $(pw_caption) =~ $PW_FPS_CAPTION ]] || fail "caption \"$(pw_caption)\" while drawing"
	pw_unfocus || fail "cannot take the focus away"
	sleep 0.3
	before=$(writes "$PW_TMP/captions")
	caption=$(pw_caption)
	sleep 1.5
	[ "$(writes "$PW_TMP/captions")" = "$before" ] || fail "the caption was rewritten without the focus"
	[ "$(pw_caption)" = "$caption" ] || fail "the caption changed without the focus"
	close_expecting_zero
	;;
textured | untextured)
	# The beam swings in and out of view: a screenshot while it is in view
	# shows it over the clear colour, textured with beam.png from the
	# folder the demo runs in, or in one flat colour without the file. The
	# caption keeps being renewed: 500 more frames after the first rate.
	[ "$case_name" = textured ] || no_texture=1
	start
	pw_spy "$PW_TMP/captions"
	pw_focus 10 || fail "cannot focus"
	seen=
	deadline=$((SECONDS + beam_limit))
	while ((SECONDS < deadline)); do
		pw_shot "$PW_TMP/shot.png" || continue
		read -r clear other colours < <(pw_colours "$PW_TMP/shot.png")
		if ((clear > 0 && other >= 500)); then
			seen=1
			break
		fi
	done
	[ -z "$seen" ] || echo "beam on $other pixels, in $colours colours"
	if [ -z "$seen" ]; then
		fail "no beam in $beam_limit s; last screenshot: ${other:-no} pixels off the clear colour"
	elif [ "$case_name" = textured ]; then
		((colours >= 16)) || fail "the beam looks untextured: $colours colours"
	else
		((colours <= 4)) || fail "the beam looks textured: $colours colours"
	fi
	pw_wait_fps_caption "$fps_limit" >/dev/null || fail "no frame-rate caption: \"$(pw_caption)\""
	base=$(pw_renewals "$PW_TMP/captions")
	deadline=$((SECONDS + 10))
	while (($(pw_renewals "$PW_TMP/captions") < base + 5 && SECONDS < deadline)); do
		sleep 0.1
	done
	(($(pw_renewals "$PW_TMP/captions") >= base + 5)) || fail "caption not renewed 5 times in 10 s"
	close_expecting_zero
	;;
no-display-*)
	# Without a display to open the window on, the demo says so on one line
	# of standard error, naming the display, and ends at once with a status
	# that is not 0.
	cp "$bin/beam.png" "$run/beam.png"
	case $case_name in
	no-display-unset) env=(env -u DISPLAY) display='' want='no X display' ;;
	no-display-empty) env=(env DISPLAY=) display='' want='no X display' ;;
	no-display-absent)
		for ((n = 917; ; n++)); do
			[ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
		done
		display=:$n env=(env DISPLAY="$display") want="cannot open"
		;;
	*) exit 2 ;;
	esac
	rc=0
	(cd "$run" && exec timeout -k 2 "$exit_limit" "${env[@]}" "$bin/beam_demo") >"$run/out" 2>"$run/err" || rc=$?
	cp "$run/err" "$run/demo.log"
	case $rc in
	0) fail "exit status 0" ;;
	124 | 137) fail "still running after $exit_limit s" ;;
	esac
	lines=$(wc -l <"$run/err")
	[ "$lines" = 1 ] || fail "$lines lines on standard error, wanted 1"
	grep -q "$want" "$run/err" || fail "no \"$want\" on standard error"
	[ -z "$display" ] || grep -qF "display $display" "$run/err" || fail "standard error does not name $display"
	;;
*)
	echo "$0: unknown case $case_name" >&2
	exit 2
	;;
esac
finish
