#!/usr/bin/env bash
# Time of one render() of the beam against the engine's billboard node, on
# the null driver in one process (bench/beam_render_bench.cpp).
#
# Runs the benchmark with repetitions and takes the medians: the time of one
# beam render(), of one billboard render(), their ratio, and the median of
# the interleaved ratio (batches of both in turn within one iteration, which
# cancels slow drifts of the clock rate).
#
# Usage: scripts/bench-render.sh [build-dir] [repetitions]
# Prints "bench beam <ns>", "bench billboard <ns>", "bench ratio <r>" and
# "bench interleaved-ratio <r>".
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

# run <filter>: the median rows of the benchmarks matching filter. The
# interleaved one runs on its own: the CSV output cannot mix rows with and
# without its counter.
run() {
	"${pin[@]}" "$bench" --benchmark_filter="$1" --benchmark_repetitions="$reps" \
		--benchmark_report_aggregates_only=true --benchmark_min_time=0.2 --benchmark_format=csv \
		2>/dev/null | grep '_median"'
}
csv=$(run 'BM_(Beam|Billboard)Render$'; run BM_BeamOverBillboard)

# median <benchmark> <column>: the median row's value in that column.
median() {
	echo "$csv" | awk -F, -v name="\"$1_median\"" -v col="$2" '$1 == name { print $col }'
}
beam=$(median BM_BeamRender 4)
billboard=$(median BM_BillboardRender 4)
interleaved=$(median BM_BeamOverBillboard 11)
if [ -z "$beam" ] || [ -z "$billboard" ] || [ -z "$interleaved" ]; then
	echo "bench-render: no result from $bench" >&2
	exit 1
fi
echo "bench beam $beam"
echo "bench billboard $billboard"
awk -v a="$beam" -v b="$billboard" 'BEGIN { printf "bench ratio %.3f\n", a / b }'
echo "bench interleaved-ratio $interleaved"
