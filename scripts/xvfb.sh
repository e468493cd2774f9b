# shellcheck shell=bash
# Sourced by the scripts that run the demo on an X server of their own.
#
# beam_start_xvfb LOG [OPTION...]: starts Xvfb (one 1024x768 screen, 24-bit,
# no TCP; OPTIONs are added to its command line) with its output in LOG,
# exports DISPLAY for it and sets BEAM_XVFB_PID. The server picks the
# display itself (-displayfd): it takes the lowest free one, from :0 up,
# with its lock file, so two scripts started at once get different ones
# (xvfb-run -a counts up from :99). It writes the number once it accepts
# connections; this function returns then. If it has not within 20 s, or
# Xvfb is missing or exits, the function says so on standard error, with
# the end of the server's output, and returns 1.
#
# beam_stop_xvfb: stops that server and waits for it; does nothing if none
# runs. Meant for the script's EXIT trap.

BEAM_XVFB_PID=

beam_start_xvfb()
{
	local log=$1 me=${0##*/} dir number=""
	shift
	if ! command -v Xvfb >/dev/null; then
		echo "$me: Xvfb is not installed (Debian package xvfb)" >&2
		return 1
	fi
	dir=$(mktemp -d "${TMPDIR:-/tmp}/beam-xvfb.XXXXXX") || return 1
	mkfifo "$dir/display" || {
		rm -rf "$dir"
		return 1
	}
	Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$dir/display" >"$log" 2>&1 &
	BEAM_XVFB_PID=$!
	# Ends with the number, or at end of file if the server exits first.
	read -r -t 20 number <"$dir/display" || true
	rm -rf "$dir"
	if ! [[ $number =~ ^[0-9]+$ ]]; then
		beam_stop_xvfb
		echo "$me: Xvfb did not start; its output ($log):" >&2
		tail -n 20 "$log" | sed 's/^/  /' >&2
		return 1
	fi
	export DISPLAY=:$number
}

beam_stop_xvfb()
{
	[ -n "${BEAM_XVFB_PID:-}" ] || return 0
	kill "$BEAM_XVFB_PID" 2>/dev/null || true
	wait "$BEAM_XVFB_PID" 2>/dev/null || true
	BEAM_XVFB_PID=
}
