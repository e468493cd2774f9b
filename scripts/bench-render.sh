#!/usr/bin/env bash
# Time of one render() of the beam against the engine's billboard node, on
# the null driver in one process (bench/beam_render_bench.cpp).
#
# Google Benchmark runs REPETITIONS repetitions of each in random
# interleaving (--benchmark_enable_random_interleaving), so that a slow
# drift of the machine's speed falls on both alike, and reports their
# medians; the ratio is the beam's median over the billboard's.
#
# Usage: scripts/bench-render.sh [build-dir] [repetitions]
# Prints "bench beam <ns>", "bench billboard <ns>" and "bench ratio <r>",
# then "bench beam-in-view <ns>" and "bench ratio-in-view <r>": a beam wholly
# in view, which the clip leaves as it is (the demo's beam starts outside the
# picture).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-perf}
reps=${2:-15}
bench="$build/bin/beam_render_bench"
[ -x "$bench" ] || { echo "bench-render: $bench not built" >&2; exit 1; }
# Google Benchmark reports medians only over two or more repetitions.
if ! [[ $reps =~ ^[0-9]+$ ]] || [ "$reps" -lt 2 ]; then
	echo "bench-render: repetitions must be 2 or more" >&2
	exit 1
fi

# One core, when taskset is there, so that the process does not move.
pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c "$(($(nproc) - 1))")

if ! csv=$("${pin[@]}" "$bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
	--benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null); then
	echo "bench-render: $bench failed" >&2
	exit 1
fi

# median <benchmark>: the median row's real time (ns).
median() {
	echo "$csv" | awk -F, -v name="\"$1_median\"" '$1 == name { print $4 }'
}
beam=$(median BM_BeamRender)
billboard=$(median BM_BillboardRender)
inView=$(median BM_InViewBeamRender)
if [ -z "$beam" ] || [ -z "$billboard" ] || [ -z "$inView" ]; then
	echo "bench-render: no result from $bench" >&2
	exit 1
fi
echo "bench beam $beam"
echo "bench billboard $billboard"
awk -v a="$beam" -v b="$billboard" 'BEGIN { printf "bench ratio %.3f\n", a / b }'
echo "bench beam-in-view $inView"
awk -v a="$inView" -v b="$billboard" 'BEGIN { printf "bench ratio-in-view %.3f\n", a / b }'
