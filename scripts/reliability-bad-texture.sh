#!/usr/bin/env bash
# Bad input for the demo: each case puts a broken "beam.png" (made at run
# time from data/beam.png) in a folder of its own and runs the demo there
# under a private Xvfb. The demo must open its window, draw (the frame-rate
# caption appears after the focus and keeps being renewed) and exit with
# status 0 when the window is closed. (No beam.png at all, and no display,
# are end-to-end checks: tests/e2e/demo-e2e.sh untextured, no-display-*.)
#
# usage: scripts/reliability-bad-texture.sh [--build DIR] [CASE...]
# (default: every case; the names are printed by --list)
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=reliability-common.sh
. "$(dirname "$0")/reliability-common.sh"
if [ "${1:-}" = --list ]; then
	set -- --build "${BEAM_BUILD_DIR:-build}" --list
fi
rel_args "$@"
set -- "${REL_ARGS[@]}"

png=$REL_ROOT/data/beam.png
[ -r "$png" ] || rel_die "no $png"
all_cases=(truncated-half truncated-in-header garbage-after-signature garbage-image-data
	huge-dimensions not-a-png empty directory dangling-symlink)
if [ "${1:-}" = --list ]; then
	printf '%s\n' "${all_cases[@]}"
	exit 0
fi
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=("${all_cases[@]}")

# garbage N: N pseudo-random bytes, the same on every run.
garbage() { LC_ALL=C awk -v n="$1" 'BEGIN { srand(1234); for (i = 0; i < n; i++) printf "%c", int(rand() * 256) }'; }

# make_case NAME DIR: puts that case's beam.png into DIR.
make_case()
{
	local size
	size=$(stat -c %s "$png")
	case $1 in
	truncated-half) head -c $((size / 2)) "$png" >"$2/beam.png" ;;
	# the signature and part of the image header chunk
	truncated-in-header) head -c 20 "$png" >"$2/beam.png" ;;
	# a PNG signature followed by noise
	garbage-after-signature) { head -c 8 "$png" && garbage 4096; } >"$2/beam.png" ;;
	# a valid header chunk, then noise where the compressed image data was
	garbage-image-data) { head -c 41 "$png" && garbage $((size - 41)); } >"$2/beam.png" ;;
	# a valid header chunk (with its checksum) claiming 100000 x 100000 pixels,
	# followed by the original 64 x 64 image data
	huge-dimensions)
		{
			head -c 8 "$png"
			printf '\x00\x00\x00\x0dIHDR\x00\x01\x86\xa0\x00\x01\x86\xa0\x08\x06\x00\x00\x00\xa8\x52\x0b\xc8'
			tail -c +34 "$png"
		} >"$2/beam.png"
		;;
	not-a-png) printf 'This is not a PNG image.\n' >"$2/beam.png" ;;
	empty) : >"$2/beam.png" ;;
	directory) mkdir "$2/beam.png" ;;
	dangling-symlink) ln -s "$2/no-such-file.png" "$2/beam.png" ;;
	*) return 1 ;;
	esac
}

# run_case NAME: one broken texture; prints one line and returns non-zero on failure.
run_case()
{
	local name=$1 dir=$PW_TMP/$1 log first problem="" frames said
	mkdir -p "$dir"
	make_case "$name" "$dir" || rel_die "unknown case $name"
	log=$dir/demo.log
	rel_start_demo "$dir" "$log"
	if ! pw_find_window 30; then
		problem="no window"
	else
		pw_spy "$dir/captions"
		if ! pw_focus 10; then
			problem="cannot focus"
		elif ! first=$(pw_wait_fps_caption 15); then
			problem="no frame-rate caption within 15 s of the focus"
		else
			# The caption keeps being renewed: 5 more renewals (500 frames).
			local start=$SECONDS base
			base=$(pw_renewals "$dir/captions")
			while (($(pw_renewals "$dir/captions") < base + 5)); do
				if ((SECONDS - start > 10)) || ! pw_alive; then
					problem="caption not renewed after \"$first\""
					break
				fi
				sleep 0.1
			done
		fi
		pw_close || problem="${problem:+$problem; }close message not sent"
	fi
	pw_wait_exit 20
	pw_stop_spy
	frames=$(($(pw_renewals "$dir/captions") * 100))
	[ "$PW_RC" = 0 ] || problem="${problem:+$problem; }exit status $PW_RC"
	said=$(grep -m1 -E 'texture|PNG' "$log" | tr -d '\r')
	printf '[%s] %-24s drew >= %5d frames, exit %-7s engine: %s%s\n' "$REL_NAME" "$name" \
		"$frames" "$PW_RC" "${said:-(nothing about the texture)}" "${problem:+  FAIL: $problem}"
	if [ -n "$problem" ]; then
		sed 's/^/    /' "$log" | tail -n 15 >&2
		return 1
	fi
}

failed=()
for c in "${cases[@]}"; do
	[ -n "$PW_XVFB_PID" ] || {
		pw_start_xvfb || exit 2
		rel_say "display $DISPLAY"
	}
	run_case "$c" || failed+=("$c")
done
if [ ${#failed[@]} -gt 0 ]; then
	rel_say "FAIL: ${failed[*]}"
	exit 1
fi
rel_say "PASS: ${#cases[@]} cases"
