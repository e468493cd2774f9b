#!/usr/bin/env bash
# Many beams drawn four ways: one beam set, one beam node per beam, one
# engine billboard per beam and the engine's particle system with one
# particle per beam (bench/beam_set_scene.h), plus the set drawing back to
# front. Prints one table.
#
# Null driver: bench/beam_set_bench.cpp's side_by_side/N, which times whole
# frames of every way in turn within each iteration (one process, one core),
# repeated ROUNDS times (at least two); the figures are the medians of the
# repetitions: nanoseconds per beam and per frame, and the ratios.
#
# Window: beam_set_window in a 640 x 480 OpenGL window on a private Xvfb
# (Mesa llvmpipe), at 1,000 and 10,000 beams. The ways of drawing run in
# turn, ROUNDS times each, so that a change in the machine's load hits them
# all; each run draws for SECONDS (and ten frames at least) after its warm-up
# and prints its frame rate.
# A ratio is the median over the rounds of the ratio within a round.
#
# Usage: scripts/measure-beam-set.sh [build-dir] [rounds] [seconds]
# Prints the table, then "beamset <measure> <value>" lines, the last
# "beamset window-ratio-single-10000 <r>".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-perf}
rounds=${2:-5}
seconds=${3:-3}
bin="$build/bin"
for p in beam_set_bench beam_set_window; do
	[ -x "$bin/$p" ] || { echo "measure-beam-set: $bin/$p not built" >&2; exit 1; }
done
if ! [[ $rounds =~ ^[0-9]+$ && $seconds =~ ^[0-9]+$ ]] || [ "$rounds" -lt 2 ] || [ "$seconds" -lt 1 ]; then
	echo "measure-beam-set: rounds must be 2 or more and seconds 1 or more" >&2
	exit 1
fi

counts=(1 10 100 1000 10000 100000)
window_counts=(1000 10000)
drawings=(set sorted single billboard particle)

# One core, when taskset is there, so that the process does not move.
pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c "$(($(nproc) - 1))")

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The benchmark's time per repetition follows the seconds asked for.
min_time=$(awk -v s="$seconds" 'BEGIN { printf "%.2f", s / 6 }')

# shellcheck source-path=SCRIPTDIR source=private-window.sh
. "$here/scripts/private-window.sh"
pw_init "$bin" || exit 1
work=$PW_TMP
results=$work/results
: >"$results"

# side_by_side/N alone, so that the CSV has one set of counters: prints
# "<counter> <median>" for each of its counters, and "frame_ns <median>".
side_by_side() {
	"${pin[@]}" "$bin/beam_set_bench" --benchmark_filter="^side_by_side/$1\$" \
		--benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
		--benchmark_min_time="$min_time" --benchmark_format=csv 2>/dev/null |
		awk -F, -v name="\"side_by_side/$1_median\"" '
			/^name,/ { for (i = 1; i <= NF; ++i) { col[i] = $i; gsub(/"/, "", col[i]) } next }
			$1 == name { for (i = 1; i <= NF; ++i) if (col[i] ~ /_ns$|_allocs$|\//) print col[i], $i }'
}

echo "== null driver (beam_set_bench)" >&2
for n in "${counts[@]}"; do
	side_by_side "$n" | while read -r key value; do
		echo "beamset null-$key-$n $value"
	done >>"$results"
	grep -q "null-set_ns-$n " "$results" || { echo "measure-beam-set: no result at $n beams" >&2; exit 1; }
done

echo "== window (beam_set_window, Xvfb)" >&2
pw_start_xvfb || exit 1

# fps <drawing> <count>: one run's frame rate.
fps() {
	(cd "$bin" && ./beam_set_window "$1" "$2" "$seconds" 2>>"$work/window.log") |
		awk '$1 == "fps" { print $2 }'
}
for n in "${window_counts[@]}"; do
	: >"$work/fps-$n"
	for _ in $(seq "$rounds"); do
		line=()
		for d in "${drawings[@]}"; do
			v=$(fps "$d" "$n") || v=
			[[ $v =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "measure-beam-set: no frame rate from $d at $n, round left out" >&2; line=(); break; }
			line+=("$v")
		done
		[ ${#line[@]} -eq 0 ] || echo "${line[*]}" >>"$work/fps-$n"
	done
	[ -s "$work/fps-$n" ] || { echo "measure-beam-set: no round at $n beams gave figures" >&2; exit 1; }
	for i in "${!drawings[@]}"; do
		echo "beamset window-fps-${drawings[$i]}-$n $(awk -v c=$((i + 1)) '{ print $c }' "$work/fps-$n" | median)" >>"$results"
	done
	echo "beamset window-rounds-$n $(paste -sd/ "$work/fps-$n" | sed 's|/| / |g')" >>"$results"
	# Set over each other way, and the sorted set over the set, paired within a round.
	for i in 1 2 3 4; do
		if [ "$i" -eq 1 ]; then key=sorted/set; else key=set/${drawings[$i]}; fi
		awk -v i=$((i + 1)) '{ printf "%.4f\n", (i == 2) ? $2 / $1 : $1 / $i }' "$work/fps-$n" |
			median | sed "s|^|beamset window-ratio-${key//\//-over-}-$n |" >>"$results"
	done
done

get() { awk -v k="$1" '$1 == "beamset" && $2 == k { print $3 }' "$results"; }
# check <value> <le|ge> <limit>
check() { awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN { if (v == "") print "-"; else { ok = (op == "le") ? v <= l : v >= l; print ok ? "yes" : "no" } }'; }
fmt() { awk -v v="$1" -v p="${2:-2}" 'BEGIN { if (v == "") print "-"; else printf "%.*f", p, v }'; }

echo
echo "Null driver, ns per beam and frame (drawAll, transparent pass), medians of $rounds repetitions:"
printf '| %7s | %8s | %8s | %8s | %9s | %8s | %10s | %10s | %10s | %10s |\n' \
	beams set sorted single billboard particle set/single set/billb. set/part. sorted/set
for n in "${counts[@]}"; do
	printf '| %7s | %8s | %8s | %8s | %9s | %8s | %10s | %10s | %10s | %10s |\n' "$n" \
		"$(fmt "$(get "null-set_ns-$n")" 1)" "$(fmt "$(get "null-sorted_ns-$n")" 1)" \
		"$(fmt "$(get "null-single_ns-$n")" 1)" "$(fmt "$(get "null-billboard_ns-$n")" 1)" \
		"$(fmt "$(get "null-particle_ns-$n")" 1)" "$(fmt "$(get "null-set/single-$n")" 3)" \
		"$(fmt "$(get "null-set/billboard-$n")" 3)" "$(fmt "$(get "null-set/particle-$n")" 3)" \
		"$(fmt "$(get "null-sorted/set-$n")" 3)"
done
echo "Allocations per frame of the set: $(for n in "${counts[@]}"; do printf '%s at %s; ' "$(get "null-set_allocs-$n")" "$n"; done)"
echo
echo "Window (llvmpipe, 640x480), frames per second, medians of $rounds rounds; ratios paired within a round:"
printf '| %6s | %7s | %7s | %7s | %9s | %8s | %10s | %10s | %10s | %10s |\n' \
	beams set sorted single billboard particle set/single set/billb. set/part. sorted/set
for n in "${window_counts[@]}"; do
	printf '| %6s | %7s | %7s | %7s | %9s | %8s | %10s | %10s | %10s | %10s |\n' "$n" \
		"$(fmt "$(get "window-fps-set-$n")" 1)" "$(fmt "$(get "window-fps-sorted-$n")" 1)" \
		"$(fmt "$(get "window-fps-single-$n")" 1)" "$(fmt "$(get "window-fps-billboard-$n")" 1)" \
		"$(fmt "$(get "window-fps-particle-$n")" 1)" "$(fmt "$(get "window-ratio-set-over-single-$n")" 2)" \
		"$(fmt "$(get "window-ratio-set-over-billboard-$n")" 2)" "$(fmt "$(get "window-ratio-set-over-particle-$n")" 2)" \
		"$(fmt "$(get "window-ratio-sorted-over-set-$n")" 2)"
done

scale=$(awk -v a="$(get null-set_ns-100000)" -v b="$(get null-set_ns-1000)" 'BEGIN { if (a != "" && b > 0) printf "%.3f", a / b }')
echo
echo "Goals:"
printf '| %-64s | %7s | %-7s | %-4s |\n' goal value limit met
printf '| %-64s | %7s | %-7s | %-4s |\n' "null, 10,000 beams: set / single nodes" \
	"$(fmt "$(get null-set/single-10000)" 3)" "<= 0.15" "$(check "$(get null-set/single-10000)" le 0.15)"
printf '| %-64s | %7s | %-7s | %-4s |\n' "null, 10,000 beams: set per beam / particle system per particle" \
	"$(fmt "$(get null-set/particle-10000)" 3)" "<= 3" "$(check "$(get null-set/particle-10000)" le 3)"
printf '| %-64s | %7s | %-7s | %-4s |\n' "null: set per beam at 100,000 / at 1,000" \
	"$(fmt "$scale" 3)" "<= 1.5" "$(check "$scale" le 1.5)"
printf '| %-64s | %7s | %-7s | %-4s |\n' "llvmpipe, 1,000 beams: set FPS / single nodes FPS" \
	"$(fmt "$(get window-ratio-set-over-single-1000)" 2)" ">= 3" "$(check "$(get window-ratio-set-over-single-1000)" ge 3)"
printf '| %-64s | %7s | %-7s | %-4s |\n' "llvmpipe, 10,000 beams: set FPS / single nodes FPS" \
	"$(fmt "$(get window-ratio-set-over-single-10000)" 2)" ">= 5" "$(check "$(get window-ratio-set-over-single-10000)" ge 5)"
echo
cat "$results"
echo "beamset null-scale-100000-over-1000 ${scale:-0}"
echo "beamset window-ratio-single-10000 $(get window-ratio-set-over-single-10000)"
