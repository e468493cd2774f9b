#!/usr/bin/env bash
# Ctrl-C in a terminal sends SIGINT to every process of the foreground
# process group, and the script in the foreground has SIGINT at its default,
# so its trap runs. This test does the same to the case stopped-display of
# run-demo-test.sh, at each of these moments:
#   start   its temporary folder is made: it is starting its own server
#   probe   run-demo.sh probes the display, whose server is stopped (SIGSTOP),
#           for a second already
#   xvfb    run-demo.sh has given up on that display and starts a server
#   window  run-demo.sh waits for the demo's window
#   demo    the demo runs
# Each time the case must run its trap (say that it was interrupted and exit
# with 130) within 10 s and leave nothing behind: no process of its session
# nor any other with its environment (the servers, the stopped one included,
# the scripts, the demo), no X display lock of its servers and no temporary
# folder.
#
# The case runs in a session of its own (setsid), where its processes can be
# found, and starts with SIGINT at its default (env --default-signal): a
# program started in the background of a script, as this one starts the
# case, has SIGINT ignored, and a shell cannot trap a signal that was ignored
# when it started.
#
# usage: tests/e2e/interrupt-test.sh BIN [ROUNDS]   (ROUNDS: every moment
#        that many times, default 1)
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ] || ! [[ ${2:-1} =~ ^[1-9][0-9]*$ ]]; then
	echo "usage: $0 BIN [ROUNDS]" >&2
	exit 2
fi
bin=$(cd "$1" && pwd) || exit 2
rounds=${2:-1}
moments=(start probe xvfb window demo)
failures=()
fail() { failures+=("$*"); }
cases=()

# session_processes SID: what still runs in the session, one "PID STATE
# COMMAND" a line; a process that has ended and waits to be reaped (state Z)
# runs no more.
session_processes() { ps -e -o sid=,pid=,stat=,args= | awk -v s="$1" '$1 == s && $3 !~ /^Z/ { $1 = ""; sub(/^ /, ""); print }'; }

# end_cases: ends what is left of the cases (when this test is interrupted
# itself, or a case left something): an interrupt first, which the case
# takes as from a terminal (an interrupt of this test does not reach the
# cases, each in a session of its own), and what still runs after 10 s is
# killed, stopped or not.
end_cases()
{
	local sid p left start=$SECONDS
	for sid in "${cases[@]}"; do
		kill -INT -- "-$sid" 2>/dev/null
	done
	while ((SECONDS - start < 10)); do
		left=
		for sid in "${cases[@]}"; do
			left+=$(session_processes "$sid")
		done
		[ -n "$left" ] || break
		sleep 0.1
	done
	for sid in "${cases[@]}"; do
		for p in $(session_processes "$sid" | awk '{ print $1 }'); do
			kill -CONT "$p" 2>/dev/null
			kill -KILL "$p" 2>/dev/null
		done
	done
	cases=()
}
# Runs to its end: a second interrupt would cut it short.
finish()
{
	trap '' INT TERM HUP
	end_cases
	[ -z "$work" ] || rm -rf "$work"
}
# Set before the folder is made, so that an interrupt at any moment cleans up.
work=
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
work=$(mktemp -d "${TMPDIR:-/tmp}/beam-interrupt.XXXXXX") || exit 2

# reached MOMENT SID TMP: waits up to 30 s for the moment in the case whose
# session is SID and whose TMPDIR is TMP (run-demo.sh writes its log into
# the case's folder there).
reached()
{
	local moment=$1 sid=$2 tmp=$3 start=$SECONDS pattern=
	case $moment in
	xvfb) pattern='does not answer within' ;;
	window) pattern='^== running the demo under Xvfb' ;;
	demo) pattern='^window ' ;;
	esac
	while ((SECONDS - start < 30)); do
		case $moment in
		start) compgen -G "$tmp/beam-*" >/dev/null && return 0 ;;
		probe) pgrep -s "$sid" -x xdpyinfo >/dev/null && sleep 1 && return 0 ;;
		*) cat "$tmp"/beam-*/log 2>/dev/null | grep -q -- "$pattern" && return 0 ;;
		esac
		session_processes "$sid" | grep -q . || return 1
		sleep 0.01
	done
	return 1
}

# leftovers SID TMP XVFB...: what the case left: processes of its session,
# processes anywhere with its TMPDIR, display locks that name one of its
# servers, files in TMP.
leftovers()
{
	local sid=$1 tmp=$2 e p
	shift 2
	session_processes "$sid" | sed 's/^/process /'
	grep -lzx "TMPDIR=$tmp" /proc/[0-9]*/environ 2>/dev/null | while read -r e; do
		p=${e#/proc/}
		p=${p%/environ}
		[ -n "$(session_processes "$sid" | awk -v p="$p" '$1 == p')" ] ||
			echo "process outside its session: $(ps -o pid=,stat=,args= -p "$p")"
	done
	for p in "$@"; do
		grep -lE "^ *$p\$" /tmp/.X*-lock 2>/dev/null | sed "s/^/lock of server $p: /"
	done
	find "$tmp" -mindepth 1 -maxdepth 1 | sed 's/^/folder /'
}

for ((round = 1; round <= rounds; round++)); do
	for moment in "${moments[@]}"; do
		name=$moment
		((rounds == 1)) || name="$moment (round $round)"
		tmp=$work/tmp-$round-$moment
		log=$work/log-$round-$moment
		mkdir -p "$tmp"
		TMPDIR=$tmp env --default-signal=INT setsid "$here/tests/e2e/run-demo-test.sh" "$bin" stopped-display >"$log" 2>&1 &
		pid=$!
		cases+=("$pid")
		if ! reached "$moment" "$pid" "$tmp"; then
			fail "$name: not reached within 30 s (or the case ended before)"
			end_cases
			wait "$pid" 2>/dev/null
			continue
		fi
		# setsid did not fork: the case leads its session and its process group.
		sid=$(ps -o sid= -p "$pid" | tr -d ' ')
		[ "$sid" = "$pid" ] || fail "$name: the case does not lead a session of its own (session '$sid')"
		ignored=$(awk '$1 == "SigIgn:" { print $2 }' "/proc/$pid/status" 2>/dev/null)
		((0x${ignored:-0} & 2)) && fail "$name: the case ignores SIGINT (SigIgn $ignored): its trap cannot run"
		mapfile -t servers < <(ps -s "$pid" -o pid=,comm= | awk '$2 == "Xvfb" { print $1 }')

		start=$EPOCHREALTIME
		kill -INT -- "-$pid"
		while kill -0 "$pid" 2>/dev/null &&
			awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { exit !(n - s < 15) }'; do
			sleep 0.02
		done
		took=$(awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { printf "%.1f", n - s }')
		if kill -0 "$pid" 2>/dev/null; then
			kill -CONT "$pid"
			kill -KILL "$pid"
			wait "$pid" 2>/dev/null
			rc="none: still running"
		else
			wait "$pid" 2>/dev/null
			rc=$?
		fi
		awk -v t="$took" 'BEGIN { exit !(t <= 10) }' || fail "$name: took $took s to end"
		[ "$rc" = 130 ] || fail "$name: exit status $rc, not 130"
		grep -q 'interrupted by SIGINT' "$log" || fail "$name: the case's trap did not run (it did not say that it was interrupted)"
		# What ends on a signal needs a moment to go.
		for _ in $(seq 20); do
			left=$(leftovers "$pid" "$tmp" "${servers[@]}")
			[ -n "$left" ] || break
			sleep 0.1
		done
		if [ -n "$left" ]; then
			fail "$name: left $(echo "$left" | sed '2,$s/^/  /')"
			end_cases
		fi
		cases=()
		echo "interrupted at $name: ended in $took s with status $rc"
	done
done

if [ ${#failures[@]} -gt 0 ]; then
	for f in "${failures[@]}"; do echo "FAIL: $f" >&2; done
	for log in "$work"/log-*; do
		grep -q . "$log" || continue
		echo "--- ${log##*/}" >&2
		tail -n 20 "$log" >&2
	done
	exit 1
fi
echo "PASS: interrupted at ${#moments[@]} moments, $rounds time(s) each"
