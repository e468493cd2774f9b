#!/usr/bin/env bash
# Two builds of the project taking turns on the 10,000-beam scenes, so that a
# change in the machine's load hits both: the way to measure what a change
# to the library costs or gains in a whole frame.
#
# Each round runs, for build A then build B:
#   - bench/beam_set_bench side_by_side/10000 on one core (the null driver):
#     ns per beam of the set, the sorted set, one beam node per beam, one
#     billboard per beam and the particle system;
#   - bench/beam_set_bench moving_set/10000: the set with every beam moved
#     before each frame, and the same set standing still;
#   - bench/beam_render_bench: one beam node's render() and the engine's
#     billboard's;
#   - bench/beam_set_window set 10000 in a private Xvfb (Mesa llvmpipe).
# It prints each figure as the median over the rounds and B over A as the
# median of the ratios within a round.
#
# Usage: scripts/compare-builds.sh BUILD_A BUILD_B [rounds] [seconds]
# A build lacking a program (an older tree) leaves its figures out.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: $0 BUILD_A BUILD_B [rounds] [seconds]" >&2; exit 2; }
builds=("$1" "$2")
rounds=${3:-5}
seconds=${4:-2}
for b in "${builds[@]}"; do
	[ -x "$b/bin/beam_set_bench" ] || { echo "compare-builds: $b/bin/beam_set_bench not built" >&2; exit 1; }
done

pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c "$(($(nproc) - 1))")
min_time=$(awk -v s="$seconds" 'BEGIN { printf "%.2f", s / 4 }')
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# shellcheck source-path=SCRIPTDIR source=private-window.sh
. "$here/scripts/private-window.sh"
pw_init "${builds[1]}/bin" || exit 1
pw_start_xvfb || exit 1
results=$PW_TMP/results
: >"$results"

# counters <binary> <filter>: "<counter> <value>" for each counter of the one benchmark.
counters() {
	"${pin[@]}" "$1" --benchmark_filter="$2" --benchmark_min_time="$min_time" \
		--benchmark_format=csv 2>/dev/null |
		awk -F, '/^name,/ { for (i = 1; i <= NF; ++i) { col[i] = $i; gsub(/"/, "", col[i]) } next }
			/^"/ { for (i = 1; i <= NF; ++i) if (col[i] ~ /_ns$|\//) print col[i], $i }'
}
# renders <binary>: "beam_render_ns <t>" and "billboard_render_ns <t>".
renders() {
	"${pin[@]}" "$1" --benchmark_min_time="$min_time" --benchmark_format=csv 2>/dev/null |
		awk -F, '$1 == "\"BM_BeamRender\"" { print "beam_render_ns", $4 }
			$1 == "\"BM_BillboardRender\"" { print "billboard_render_ns", $4 }'
}

for round in $(seq "$rounds"); do
	for i in 0 1; do
		bin=${builds[$i]}/bin
		{
			counters "$bin/beam_set_bench" '^side_by_side/10000$'
			counters "$bin/beam_set_bench" '^moving_set/10000$'
			if [ -x "$bin/beam_render_bench" ]; then
				renders "$bin/beam_render_bench"
			fi
			if [ -x "$bin/beam_set_window" ]; then
				fps=$( (cd "$bin" && ./beam_set_window set 10000 "$seconds" 2>/dev/null) |
					awk '$1 == "fps" { print $2 }') || fps=
				if [ -n "$fps" ]; then
					echo "window_fps $fps"
				fi
			fi
		} | sed "s|^|$round $i |" >>"$results"
	done
	echo "compare-builds: round $round of $rounds done" >&2
done

keys=$(awk '{ print $3 }' "$results" | sort -u)
printf '%-22s %12s %12s %8s\n' figure A B B/A
for k in $keys; do
	a=$(awk -v k="$k" '$2 == 0 && $3 == k { print $4 }' "$results" | median)
	b=$(awk -v k="$k" '$2 == 1 && $3 == k { print $4 }' "$results" | median)
	r=$(awk -v k="$k" '$3 == k { v[$1 " " $2] = $4 } END { for (key in v) { split(key, p, " "); if (p[2] == 0 && (p[1] " 1") in v && v[key] != 0) printf "%.4f\n", v[p[1] " 1"] / v[key] } }' "$results" | median)
	printf '%-22s %12s %12s %8s\n' "$k" "${a:--}" "${b:--}" "${r:--}"
done
