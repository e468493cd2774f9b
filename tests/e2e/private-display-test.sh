#!/usr/bin/env bash
# The private X server of scripts/private-window.sh keeps every client's
# connection while other clients come and go, as the scripts' own xwininfo,
# xdotool and xprop calls do beside the program: 200 connections made while
# two other clients connect and leave over and over must all get through.
# Everything runs on one processor, where a server that drops connections
# shows it at once (a fifth of them, without -noreset).
#
# usage: tests/e2e/private-display-test.sh BIN   (BIN holds beam_wm_close)
set -uo pipefail
if [ -z "${BEAM_ONE_PROCESSOR:-}" ]; then
	cpu=$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')
	BEAM_ONE_PROCESSOR=$cpu exec taskset -c "$cpu" "$0" "$@"
fi
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source-path=SCRIPTDIR source=../../scripts/private-window.sh
. "$here/scripts/private-window.sh"
[ $# -eq 1 ] || {
	echo "usage: $0 BIN" >&2
	exit 2
}
PW_NAME=private-display
pw_init "$1" || exit 2
pw_start_xvfb || exit 2

# Two clients that connect and leave until the connections below are done.
stop=$PW_TMP/stop
pollers=()
for _ in 1 2; do
	(while [ ! -e "$stop" ]; do xwininfo -root >/dev/null 2>&1; done) &
	pollers+=("$!")
done

connections=200 failed=0
for ((i = 0; i < connections; i++)); do
	timeout -k 1 10 xdpyinfo >/dev/null 2>&1 || failed=$((failed + 1))
done
: >"$stop"
wait "${pollers[@]}"

if ((failed > 0)); then
	echo "FAIL: $failed of $connections connections to $DISPLAY failed while other clients came and went" >&2
	exit 1
fi
echo "PASS: $connections of $connections connections to $DISPLAY got through while other clients came and went"
