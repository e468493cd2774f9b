#!/usr/bin/env bash
# An interrupt (SIGINT to the process group, as Ctrl-C sends it) of the case
# run_demo_stopped-display at several moments: as it starts, while the
# stopped display is probed, and while the demo runs under Xvfb. Each time the case must end
# within 10 s and leave nothing behind: no process of its session (its
# servers, the stopped one included, the script, the demo) and no temporary
# folder.
#
# usage: tests/e2e/interrupt-test.sh BIN
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -eq 1 ] || {
	echo "usage: $0 BIN" >&2
	exit 2
}
bin=$(cd "$1" && pwd) || exit 2
work=$(mktemp -d "${TMPDIR:-/tmp}/beam-interrupt.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
failures=()
fail() { failures+=("$*"); }

# session_processes SID: what still runs in the session, one "PID STATE COMMAND" a
# line; a process that has ended and waits to be reaped (state Z) runs no more.
session_processes() { ps -e -o sid=,pid=,stat=,args= | awk -v s="$1" '$1 == s && $3 !~ /^Z/ { $1 = ""; print }'; }

# reached MOMENT TMP: waits up to 30 s for the moment in the output of
# run-demo.sh, which the case keeps in its temporary folder.
reached()
{
	local moment=$1 tmp=$2 start=$SECONDS pattern
	case $moment in
	start) sleep 0.3 && return 0 ;;
	probe) pattern='' ;;
	demo) pattern='^window ' ;;
	esac
	while ((SECONDS - start < 30)); do
		for log in "$tmp"/*/log; do
			[ -e "$log" ] || continue
			if [ -z "$pattern" ]; then
				sleep 1 # within the probe's 5 s
				return 0
			fi
			grep -q "$pattern" "$log" && return 0
		done
		sleep 0.05
	done
	return 1
}

for moment in start probe demo; do
	tmp=$work/tmp-$moment
	mkdir -p "$tmp"
	# A session of its own: its id is the case's pid, and its processes can be found.
	TMPDIR=$tmp setsid "$here/tests/e2e/run-demo-test.sh" "$bin" stopped-display >"$work/log-$moment" 2>&1 &
	pid=$!
	reached "$moment" "$tmp" || fail "$moment: not reached within 30 s"
	if ! kill -0 "$pid" 2>/dev/null; then
		fail "$moment: the case had already ended"
		continue
	fi
	start=$EPOCHREALTIME
	kill -INT -- "-$pid"
	while kill -0 "$pid" 2>/dev/null &&
		awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { exit !(n - s < 15) }'; do
		sleep 0.05
	done
	took=$(awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { printf "%.1f", n - s }')
	wait "$pid" 2>/dev/null
	awk -v t="$took" 'BEGIN { exit !(t <= 10) }' || fail "interrupted at $moment: took $took s to end"
	# What it ended with a signal needs a moment to go.
	for _ in 1 2 3 4 5 6 7 8 9 10; do
		left=$(session_processes "$pid")
		[ -n "$left" ] || break
		sleep 0.2
	done
	if [ -n "$left" ]; then
		fail "interrupted at $moment: left running: $left"
		session_processes "$pid" | awk '{ print $1 }' | while read -r p; do
			kill -CONT "$p" 2>/dev/null
			kill -KILL "$p" 2>/dev/null
		done
	fi
	kept=$(find "$tmp" -mindepth 1 -maxdepth 1 2>/dev/null)
	[ -z "$kept" ] || fail "interrupted at $moment: left $kept"
	echo "interrupted at $moment: ended in $took s"
done

if [ ${#failures[@]} -gt 0 ]; then
	for f in "${failures[@]}"; do echo "FAIL: $f" >&2; done
	for log in "$work"/log-*; do
		echo "--- ${log##*/}" >&2
		tail -n 20 "$log" >&2
	done
	exit 1
fi
echo "PASS: interrupted"
