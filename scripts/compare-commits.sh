#!/usr/bin/env bash
# Two commits of the library, one benchmark program: builds the library of
# each commit (RelWithDebInfo, as the default preset), installs it, builds
# this checkout's bench/beam_set_floor_bench.cpp against each, and runs the
# two in turns, round after round, on one pinned core, so that a change in
# the machine's load hits both alike. Which build goes first alternates
# from round to round.
#
# It prints the processor's model name, then for each counter the median
# over the rounds of each build and B over A as the median of the ratios
# within a round.
#
# Usage: scripts/compare-commits.sh COMMIT_A COMMIT_B [rounds] [filter] [seconds]
#   filter   the benchmarks to run (--benchmark_filter), default
#            '^BM_(Floor/(10000|1000000)|Moving/10000|SetBeam/10000|AddRemove/10000)$'
#   seconds  --benchmark_min_time of each benchmark (default 0.5)
# Settings (environment):
#   BEAM_COMPARE_DIR  where the checkouts and builds go (default /tmp/beam-compare);
#                     a commit's build is reused on the next run
#   BEAM_COMPARE_CPU  the core both runs are pinned to (default the last one)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 2 ] || { echo "usage: $0 COMMIT_A COMMIT_B [rounds] [filter] [seconds]" >&2; exit 2; }
rounds=${3:-11}
filter=${4:-'^BM_(Floor/(10000|1000000)|Moving/10000|SetBeam/10000|AddRemove/10000)$'}
seconds=${5:-0.5}
work=${BEAM_COMPARE_DIR:-/tmp/beam-compare}
cpu=${BEAM_COMPARE_CPU:-$(($(nproc) - 1))}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
mkdir -p "$work"

# build <commit>: prints the benchmark program built against that commit's library.
build() {
	local sha dir
	sha=$(git -C "$here" rev-parse --short=10 "$1^{commit}")
	dir=$work/$sha
	if [ ! -d "$dir/src" ]; then
		mkdir -p "$dir/src.part"
		git -C "$here" archive "$sha" | tar -x -C "$dir/src.part"
		mv "$dir/src.part" "$dir/src"
	fi
	if [ ! -f "$dir/prefix/.installed" ]; then
		cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
			-DBUILD_SHARED_LIBS=OFF -DBEAM_BUILD_TESTS=OFF -DBEAM_BUILD_BENCHMARKS=OFF \
			-DBEAM_BUILD_DEMO=OFF -DBEAM_BUILD_EXAMPLES=OFF -DBEAM_SANITIZE=OFF \
			-DBEAM_BUILD_FUZZERS=OFF -DCMAKE_INSTALL_PREFIX="$dir/prefix" >&2
		cmake --build "$dir/build" -j "$jobs" >&2
		cmake --install "$dir/build" >&2
		touch "$dir/prefix/.installed"
	fi
	# The benchmark of this checkout, rebuilt whenever it changes.
	cmake -S "$here/bench/compare" -B "$dir/bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_PREFIX_PATH="$dir/prefix" >&2
	cmake --build "$dir/bench" -j "$jobs" >&2
	echo "$dir/bench/beam_set_floor_bench"
}

bins=("$(build "$1")" "$(build "$2")")
names=("$1" "$2")
results=$(mktemp)
trap 'rm -f "$results"' EXIT

processor=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo "processor: ${processor:-unknown}, both pinned to core $cpu (taskset)"

# counters <binary>: "<benchmark>:<counter> <value>" for each counter.
counters() {
	taskset -c "$cpu" "$1" --benchmark_filter="$filter" --benchmark_min_time="$seconds" \
		--benchmark_color=false 2>/dev/null |
		awk '/^BM_/ { for (i = 2; i <= NF; ++i) if (split($i, kv, "=") == 2) print $1 ":" kv[1], kv[2] }'
}

for round in $(seq "$rounds"); do
	order=(0 1)
	[ $((round % 2)) -eq 0 ] && order=(1 0)
	for i in "${order[@]}"; do
		counters "${bins[$i]}" | sed "s|^|$round $i |" >>"$results"
	done
	echo "compare-commits: round $round of $rounds done" >&2
done

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
printf '%-36s %12s %12s %8s\n' "figure (A = ${names[0]}, B = ${names[1]})" A B B/A
mapfile -t keys < <(awk '{ print $3 }' "$results" | sort -u)
for k in "${keys[@]}"; do
	a=$(awk -v k="$k" '$2 == 0 && $3 == k { print $4 }' "$results" | median)
	b=$(awk -v k="$k" '$2 == 1 && $3 == k { print $4 }' "$results" | median)
	r=$(awk -v k="$k" '$3 == k { v[$1 " " $2] = $4 } END { for (key in v) { split(key, p, " "); if (p[2] == 0 && (p[1] " 1") in v && v[key] != 0) printf "%.4f\n", v[p[1] " 1"] / v[key] } }' "$results" | median)
	printf '%-36s %12s %12s %8s\n' "$k" "${a:--}" "${b:--}" "${r:--}"
done
