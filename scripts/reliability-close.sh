#!/usr/bin/env bash
# Closes the demo's window at random moments, as a window manager does
# (WM_DELETE_WINDOW), and requires exit status 0 within 20 s every time.
#
# usage: scripts/reliability-close.sh [--build DIR] [RUNS]   (default 20 runs)
#
# The runs take turns through three moments:
#   at-map      closed as soon as the window is there (maybe before the
#               demo has set its caption), before any focus;
#   at-focus    focused and closed at once, around the first frame;
#   drawing     focused, closed 0.1-3 s later while frames are drawn.
# (Closing an unfocused window that has drawn nothing is an end-to-end
# check: tests/e2e/demo-e2e.sh unfocused.)
# REL_SEED=N repeats the random delays of an earlier run (its seed is printed).
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=reliability-common.sh
. "$(dirname "$0")/reliability-common.sh"
rel_args "$@"
set -- "${REL_ARGS[@]}"
runs=${1:-20}
[[ $runs =~ ^[0-9]+$ ]] || rel_die "usage: $0 [--build DIR] [RUNS]"
seed=${REL_SEED:-$((RANDOM * 32768 + RANDOM))}
RANDOM=$seed

pw_start_xvfb || exit 2
rel_say "display $DISPLAY, $runs runs, seed $seed"
modes=(at-map at-focus drawing)
failed=0
for ((run = 1; run <= runs; run++)); do
	mode=${modes[(run - 1) % ${#modes[@]}]}
	log=$PW_TMP/demo-$run.log
	rel_start_demo "$REL_BIN" "$log"
	pid=$PW_PID
	problem=
	delay=0
	frames=0
	caption=
	found=yes
	if [ "$mode" = at-map ]; then
		pw_first_window 30 || found=
	else
		pw_find_window 30 || found=
	fi
	if [ -z "$found" ]; then
		problem="no window"
	else
		case $mode in
		at-focus)
			pw_spy "$PW_TMP/captions-$run"
			pw_focus 10 || problem="cannot focus"
			;;
		drawing)
			delay=$(awk -v r=$((RANDOM % 2901)) 'BEGIN { printf "%.3f", 0.1 + r / 1000 }')
			pw_spy "$PW_TMP/captions-$run"
			pw_focus 10 || problem="cannot focus"
			sleep "$delay"
			;;
		esac
		caption=$(pw_caption)
		pw_close || problem="close message not sent"
		if [[ $mode == at-map ]] && [[ $caption =~ $PW_FPS_CAPTION ]]; then
			problem="frames drawn without focus: \"$caption\""
		fi
	fi
	pw_wait_exit 20
	if [[ $mode == drawing || $mode == at-focus ]]; then
		pw_stop_spy
		frames=$(($(pw_renewals "$PW_TMP/captions-$run") * 100))
	fi
	[ "$PW_RC" = 0 ] || problem="${problem:+$problem; }exit status $PW_RC"
	grep -q 'Quit message received' "$log" || problem="${problem:+$problem; }the engine logged no quit message"
	if [ "$mode" = at-focus ]; then
		what="closed right after the focus, >= $frames frames drawn"
	elif [ "$mode" = drawing ]; then
		what="closed ${delay} s after the focus, >= $frames frames drawn"
	elif [ -n "$caption" ]; then
		what="closed as soon as the window existed (caption set)"
	else
		what="closed as soon as the window existed (no caption yet)"
	fi
	printf '[%s] run %2d %-9s %-58s exit %s after %s s%s\n' "$REL_NAME" "$run" "$mode" "$what" \
		"$PW_RC" "$PW_EXIT_SECONDS" "${problem:+  FAIL: $problem}"
	if [ -n "$problem" ]; then
		failed=$((failed + 1))
		sed 's/^/    /' "$log" | tail -n 15 >&2
	fi
done
if ((failed > 0)); then
	rel_say "FAIL: $failed of $runs runs (seed $seed)"
	exit 1
fi
rel_say "PASS: $runs of $runs runs closed with exit status 0"
