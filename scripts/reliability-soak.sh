#!/usr/bin/env bash
# Soak run of the demo: draws frames under a private Xvfb, with the window
# focused, until FRAMES frames have been drawn or MAX-SECONDS have passed
# (defaults: 200000 frames, 600 s), then closes the window as a window
# manager does and requires exit status 0.
#
# usage: scripts/reliability-soak.sh [--build DIR] [FRAMES] [MAX-SECONDS]
#
# Every second it samples the caption and the demo's resident memory (VmRSS).
# Drawn frames are counted from the caption's renewals (one every 100 drawn
# frames, each seen as a WM_NAME change). It fails when
# - the window does not show the frame-rate caption soon after the focus,
# - the caption is not renewed for REL_STALL seconds (default 5) or its text
#   stays the same for 4 x REL_STALL seconds,
# - the demo ends by itself, or does not exit with status 0 after the close,
# - resident memory varies by more than REL_RSS_LIMIT KiB (default 1024)
#   after the first 1000 frames.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=reliability-common.sh
. "$(dirname "$0")/reliability-common.sh"
rel_args "$@"
set -- "${REL_ARGS[@]}"
frames_wanted=${1:-200000}
max_seconds=${2:-600}
stall=${REL_STALL:-5}
rss_limit=${REL_RSS_LIMIT:-1024}
warmup_frames=1000
[[ $frames_wanted =~ ^[0-9]+$ && $max_seconds =~ ^[0-9]+$ ]] ||
	rel_die "usage: $0 [--build DIR] [FRAMES] [MAX-SECONDS]"

pw_start_xvfb || exit 2
rel_start_demo "$REL_BIN" "$PW_TMP/demo.log"
pid=$PW_PID
pw_find_window 30 || {
	cat "$PW_TMP/demo.log"
	rel_die "the demo (pid $pid) showed no window"
}
win=$PW_WINDOW
pw_spy "$PW_TMP/captions"
rel_say "display $DISPLAY, demo pid $pid, window $win; aim: $frames_wanted frames or $max_seconds s"
rss_start=$(rel_rss)
pw_focus 10 || rel_die "cannot focus window $win"
first=$(pw_wait_fps_caption 15) || {
	cat "$PW_TMP/demo.log"
	rel_die "no frame-rate caption within 15 s of the focus (caption: $(pw_caption))"
}
rel_say "first frame-rate caption: \"$first\""

failures=()
samples="$PW_TMP/samples" # seconds frames fps rss
: >"$samples"
start=$SECONDS
last_text=
last_text_change=$start
last_renewals=0
last_renewal_change=$start
rss_warm=
rss_min=
rss_max=
while :; do
	sleep 1
	now=$SECONDS
	t=$((now - start))
	if ! pw_alive; then
		failures+=("the demo ended by itself after $t s")
		break
	fi
	caption=$(pw_caption)
	rss=$(rel_rss)
	renewals=$(pw_renewals "$PW_TMP/captions")
	renewals=${renewals:-0}
	frames=$((renewals * 100))
	fps=
	[[ $caption =~ FPS:\ ([0-9]+)$ ]] && fps=${BASH_REMATCH[1]}
	echo "$t $frames ${fps:-0} ${rss:-0}" >>"$samples"

	if ((renewals != last_renewals)); then
		last_renewals=$renewals
		last_renewal_change=$now
	elif ((now - last_renewal_change >= stall)); then
		failures+=("caption not renewed for $stall s at $t s (frames $frames, caption \"$caption\")")
		break
	fi
	if [ "$caption" != "$last_text" ]; then
		last_text=$caption
		last_text_change=$now
	elif ((now - last_text_change >= 4 * stall)); then
		failures+=("caption text unchanged for $((4 * stall)) s at $t s: \"$caption\"")
		break
	fi
	if [[ ! $caption =~ $PW_FPS_CAPTION ]]; then
		failures+=("unexpected caption at $t s: \"$caption\"")
		break
	fi

	if ((frames >= warmup_frames)) && [ -n "$rss" ]; then
		if [ -z "$rss_warm" ]; then
			rss_warm=$rss
			warm_t=$t
			warm_frames=$frames
			rss_min=$rss
			rss_max=$rss
		fi
		((rss < rss_min)) && rss_min=$rss
		((rss > rss_max)) && rss_max=$rss
	fi
	((frames >= frames_wanted || t >= max_seconds)) && break
done
pw_stop_spy

end_t=$t
end_frames=$(($(pw_renewals "$PW_TMP/captions") * 100))
end_rss=$(rel_rss)
pw_close || failures+=("could not send the close message to window $win")
pw_wait_exit 20

# The memory curve: at the start, after the warm-up, then about ten points
# (one a minute on long runs), and the end.
step=60
((end_t < 600)) && step=$(((end_t + 9) / 10))
((step < 1)) && step=1
rel_say "memory curve (VmRSS, KiB):"
printf '  %8s %10s %8s %10s\n' "seconds" "frames" "FPS" "VmRSS"
printf '  %8s %10s %8s %10s  start (before the first frame)\n' 0 0 - "${rss_start:-?}"
[ -n "$rss_warm" ] && printf '  %8s %10s %8s %10s  after the warm-up\n' "$warm_t" "$warm_frames" - "$rss_warm"
awk -v step="$step" '
	$1 > 0 && $1 % step == 0 { printf "  %8d %10d %8d %10d\n", $1, $2, $3, $4 }
' "$samples"
printf '  %8s %10s %8s %10s  at the close\n' "$end_t" "$end_frames" - "${end_rss:-?}"

avg_fps=$(awk '{ s += $3; n++ } END { if (n) printf "%d", s / n; else print 0 }' "$samples")
rel_say "frames drawn: $end_frames in $end_t s (counted from caption renewals; mean FPS in the caption $avg_fps)"
if [ -z "$rss_warm" ]; then
	failures+=("fewer than $warmup_frames frames drawn: memory after the warm-up not measured")
else
	spread=$((rss_max - rss_min))
	rel_say "VmRSS after the warm-up: min $rss_min, max $rss_max, max-min $spread KiB (limit $rss_limit)"
	((spread > rss_limit)) && failures+=("resident memory varied by $spread KiB after the warm-up")
fi
((end_frames < frames_wanted && end_t < max_seconds)) &&
	failures+=("stopped after $end_frames frames and $end_t s")
rel_say "close: exit status $PW_RC after $PW_EXIT_SECONDS s"
[ "$PW_RC" = 0 ] || failures+=("exit status after the close: $PW_RC")

if [ ${#failures[@]} -gt 0 ]; then
	for f in "${failures[@]}"; do echo "[$REL_NAME] FAIL: $f" >&2; done
	echo "--- demo output" >&2
	tail -n 20 "$PW_TMP/demo.log" >&2
	exit 1
fi
rel_say "PASS"
