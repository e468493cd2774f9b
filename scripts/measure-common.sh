# shellcheck shell=bash
# Sourced by the measuring scripts that run programs in a window of their own.
#
# measure_start_display BIN: takes BIN as the folder of the programs
# (MEASURE_BIN), makes the work folder MEASURE_WORK, starts a private
# Xvfb (scripts/xvfb.sh) with its output in MEASURE_WORK/xvfb.log, and sets
# an EXIT trap that kills a program still running, stops the server and
# removes the folder. Exits with status 1 if the server does not start.
#
# measure_open LOG COMMAND...: runs COMMAND in the folder MEASURE_BIN with
# its output in LOG, waits for its window and gives it the focus; sets
# MEASURE_PID and MEASURE_WINDOW. MEASURE_BIN/beam_xwindow drives the window.
#
# measure_close: closes that window as a window manager does and waits up
# to 10 s for the program to end, then kills it if it has not.

# shellcheck source-path=SCRIPTDIR source=xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

MEASURE_BIN=
MEASURE_WORK=
MEASURE_PID=
MEASURE_WINDOW=

measure_cleanup()
{
	[ -z "$MEASURE_PID" ] || kill "$MEASURE_PID" 2>/dev/null || true
	beam_stop_xvfb
	[ -z "$MEASURE_WORK" ] || rm -rf "$MEASURE_WORK"
}

measure_start_display()
{
	MEASURE_BIN=$1
	MEASURE_WORK=$(mktemp -d)
	trap measure_cleanup EXIT
	beam_start_xvfb "$MEASURE_WORK/xvfb.log" || exit 1
}

measure_open()
{
	local log=$1
	shift
	(cd "$MEASURE_BIN" && exec "$@" >"$log" 2>&1) &
	MEASURE_PID=$!
	MEASURE_WINDOW=$("$MEASURE_BIN/beam_xwindow" wait --pid "$MEASURE_PID" --timeout 10)
	"$MEASURE_BIN/beam_xwindow" focus "$MEASURE_WINDOW" --timeout 5 >/dev/null
}

measure_close()
{
	"$MEASURE_BIN/beam_xwindow" close "$MEASURE_WINDOW" >/dev/null || true
	for _ in $(seq 100); do
		kill -0 "$MEASURE_PID" 2>/dev/null || break
		sleep 0.1
	done
	kill "$MEASURE_PID" 2>/dev/null || true
	wait "$MEASURE_PID" 2>/dev/null || true
	MEASURE_PID=
	MEASURE_WINDOW=
}
