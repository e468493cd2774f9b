#!/usr/bin/env bash
# Checks of scripts/run-demo.sh on the programs of a build (BEAM_DEMO_BIN, so
# nothing is installed or built), one case a run:
#   no-window        the demo never opens its window: the script gives up
#                    within its time limit, ends the demo, says so, fails
#   stopped-display  DISPLAY names an X server that is stopped (SIGSTOP): the
#                    display probe gives up within 5 s and the demo runs under
#                    Xvfb instead
#   two-at-once      two runs at once, through paths that hold a space: each
#                    ends with 0 and keeps its own screenshots and captions
#
# usage: tests/e2e/run-demo-test.sh BIN CASE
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
PW_NAME="run-demo $case_name"
pw_init "$bin" || exit 2
failures=()
fail() { failures+=("$*"); }

# run_demo LOG BIN [VAR=VALUE...]: runs the script with the settings given;
# sets rc and took (seconds). It runs in this script's process group, so that
# an interrupt reaches it too, and is waited for with the wait builtin, which
# an interrupt ends at once (a command in the foreground would be waited for
# before the trap runs).
run_demo()
{
	local log=$1 b=$2 start=$SECONDS pid
	shift 2
	rc=0
	env BEAM_DEMO_BIN="$b" BEAM_DEMO_SECONDS=1 BEAM_DEMO_OUT="$PW_TMP/out dir" "$@" \
		timeout --foreground -k 5 120 "$here/scripts/run-demo.sh" >"$log" 2>&1 &
	pid=$!
	wait "$pid" || rc=$?
	took=$((SECONDS - start))
}

case $case_name in
no-window)
	# A demo that starts and opens nothing; it notes its pid for the check.
	fake=$PW_TMP/fake-bin
	mkdir -p "$fake"
	ln -s "$bin/beam_wm_close" "$fake/beam_wm_close"
	printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 60\n' "$PW_TMP/fake.pid" >"$fake/beam_demo"
	chmod +x "$fake/beam_demo"
	run_demo "$PW_TMP/log" "$fake" BEAM_DEMO_XVFB=1 BEAM_DEMO_WINDOW_SECONDS=2
	case $rc in
	0) fail "exit status 0" ;;
	124 | 137) fail "still waiting after 120 s" ;;
	esac
	((took <= 15)) || fail "gave up after $took s (window limit 2 s)"
	grep -q 'opened no window within 2 s' "$PW_TMP/log" || fail "did not say that the demo opened no window"
	pid=$(cat "$PW_TMP/fake.pid" 2>/dev/null)
	[ -n "$pid" ] || fail "the fake demo did not run"
	[ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null || {
		fail "the demo (pid $pid) still runs"
		kill "$pid"
	}
	;;
stopped-display)
	pw_start_xvfb || exit 2
	stopped=$DISPLAY
	kill -STOP "$PW_XVFB_PID"
	run_demo "$PW_TMP/log" "$bin" DISPLAY="$stopped"
	kill -CONT "$PW_XVFB_PID"
	[ "$rc" = 0 ] || fail "exit status $rc"
	((took <= 60)) || fail "took $took s"
	grep -q "Display $stopped does not answer within 5 s" "$PW_TMP/log" || fail "did not say that $stopped does not answer"
	grep -q 'beam_demo exited with status 0' "$PW_TMP/log" || fail "the demo did not run under Xvfb"
	;;
two-at-once)
	spaced="$PW_TMP/bin with space"
	ln -s "$bin" "$spaced"
	(
		run_demo "$PW_TMP/log-1" "$spaced" BEAM_DEMO_XVFB=1
		exit "$rc"
	) &
	first=$!
	run_demo "$PW_TMP/log-2" "$spaced" BEAM_DEMO_XVFB=1
	second=$rc
	wait "$first"
	first=$?
	[ "$first" = 0 ] || fail "run 1: exit status $first"
	[ "$second" = 0 ] || fail "run 2: exit status $second"
	folders=()
	for n in 1 2; do
		grep -q 'beam_demo exited with status 0' "$PW_TMP/log-$n" || fail "run $n: the demo did not end with status 0"
		folder=$(sed -n 's/.*; files in \(.*\)\/$/\1/p' "$PW_TMP/log-$n")
		[ -n "$folder" ] || {
			fail "run $n named no folder"
			continue
		}
		folders+=("$folder")
		[ -s "$folder/captions.txt" ] || fail "run $n kept no captions in $folder"
		compgen -G "$folder/shot-*.png" >/dev/null || fail "run $n kept no screenshots in $folder"
	done
	[ ${#folders[@]} != 2 ] || [ "${folders[0]}" != "${folders[1]}" ] || fail "both runs used ${folders[0]}"
	;;
*)
	echo "$0: unknown case $case_name" >&2
	exit 2
	;;
esac

if [ ${#failures[@]} -gt 0 ]; then
	for f in "${failures[@]}"; do echo "FAIL: $f" >&2; done
	for log in "$PW_TMP"/log*; do
		echo "--- ${log##*/}" >&2
		tail -n 20 "$log" >&2
	done
	exit 1
fi
echo "PASS: $case_name"
