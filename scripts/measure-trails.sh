#!/usr/bin/env bash
# A curved trail (64 points, eight keys, smoothing 4: 316 points drawn)
# against a plain trail of the same 64 points, and against a plain trail
# drawing as many points as the curve (bench/beam_trail_scene.h), each behind
# a node flying the same circle in front of the same camera.
#
# Null driver: bench/beam_chain_bench.cpp's BM_CurvedTrailVsPlain on one
# core, ROUNDS repetitions; the figures are the medians of the repetitions
# (whole frames of the three trails in turn within every timed iteration).
#
# Window: bench/beam_trail_window.cpp in the demo's 640 x 480 OpenGL window
# on a private Xvfb (Mesa llvmpipe), COUNT trails of each kind (default 1,
# then 100). The kinds run in turn, ROUNDS times, the order turned over every
# other round; each run draws for SECONDS (and ten frames at least) after its
# warm-up and prints its frame rate. A ratio is the median over the rounds
# of the ratio within a round: a frame's time with curved trails over its
# time with plain (or dense) ones, that is the plain trails' frame rate over
# the curved ones'.
#
# BEAM_CPU: the core of the null-driver runs (default the last one);
# BEAM_WINDOW_CPUS: a taskset list for the window runs (default none).
#
# Usage: scripts/measure-trails.sh [build-dir] [rounds] [seconds] [count...]
# Prints the tables, then "trails <measure> <value>" lines, the last
# "trails window-ratio-curved-over-plain-<last count> <r>".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
rounds=${2:-5}
seconds=${3:-3}
shift $(($# < 3 ? $# : 3))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 100)
bin="$build/bin"
for p in beam_chain_bench beam_trail_window; do
	[ -x "$bin/$p" ] || { echo "measure-trails: $bin/$p not built" >&2; exit 1; }
done
if ! [[ $rounds =~ ^[0-9]+$ && $seconds =~ ^[0-9]+$ ]] || [ "$rounds" -lt 2 ] || [ "$seconds" -lt 1 ]; then
	echo "measure-trails: rounds must be 2 or more and seconds 1 or more" >&2
	exit 1
fi
for n in "${counts[@]}"; do
	[[ $n =~ ^[1-9][0-9]*$ ]] || { echo "measure-trails: a count of trails must be a positive number" >&2; exit 1; }
done

kinds=(curved plain dense)
pin=()
window_pin=()
if command -v taskset >/dev/null 2>&1; then
	pin=(taskset -c "${BEAM_CPU:-$(($(nproc) - 1))}")
	[ -z "${BEAM_WINDOW_CPUS:-}" ] || window_pin=(taskset -c "$BEAM_WINDOW_CPUS")
fi

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fmt() { awk -v v="$1" -v p="${2:-2}" 'BEGIN { if (v == "") print "-"; else printf "%.*f", p, v }'; }

# shellcheck source-path=SCRIPTDIR source=private-window.sh
. "$here/scripts/private-window.sh"
pw_init "$bin" || exit 1
work=$PW_TMP
results=$work/results
: >"$results"

echo "== null driver (beam_chain_bench BM_CurvedTrailVsPlain)" >&2
"${pin[@]}" "$bin/beam_chain_bench" --benchmark_filter='^BM_CurvedTrailVsPlain$' \
	--benchmark_repetitions="$rounds" --benchmark_report_aggregates_only=true \
	--benchmark_min_time=1 --benchmark_format=csv 2>/dev/null |
	awk -F, '
		/^name,/ { for (i = 1; i <= NF; ++i) { col[i] = $i; gsub(/"/, "", col[i]) } next }
		$1 == "\"BM_CurvedTrailVsPlain_median\"" { for (i = 1; i <= NF; ++i) if (col[i] ~ /_ns$|_allocs$|\//) print "trails null-" col[i], $i }' |
	sed 's|/|-over-|' >>"$results"
grep -q '^trails null-curved_ns ' "$results" || { echo "measure-trails: no null-driver result" >&2; exit 1; }

echo "== window (beam_trail_window, Xvfb)" >&2
pw_start_xvfb || exit 1

# fps <kind> <count>: one run's frame rate.
fps() {
	(cd "$bin" && "${window_pin[@]}" ./beam_trail_window "$1" "$2" "$seconds" 2>>"$work/window.log") |
		awk '$1 == "fps" { print $2 }'
}
for n in "${counts[@]}"; do
	: >"$work/fps-$n"
	for round in $(seq "$rounds"); do
		order=(0 1 2)
		[ $((round % 2)) -eq 1 ] || order=(2 1 0)
		line=(0 0 0)
		for i in "${order[@]}"; do
			v=$(fps "${kinds[$i]}" "$n") || v=
			[[ $v =~ ^[0-9]+(\.[0-9]+)?$ ]] || { echo "measure-trails: no frame rate from ${kinds[$i]} at $n, round left out" >&2; line=(); break; }
			line[i]=$v
		done
		[ ${#line[@]} -eq 0 ] || echo "${line[*]}" >>"$work/fps-$n"
	done
	[ -s "$work/fps-$n" ] || { echo "measure-trails: no round at $n trails gave figures" >&2; exit 1; }
	{
		for i in "${!kinds[@]}"; do
			echo "trails window-fps-${kinds[$i]}-$n $(awk -v c=$((i + 1)) '{ print $c }' "$work/fps-$n" | median)"
		done
		echo "trails window-rounds-$n $(paste -sd/ "$work/fps-$n" | sed 's|/| / |g')"
		awk '{ printf "%.4f\n", $3 / $1 }' "$work/fps-$n" | median | sed "s|^|trails window-ratio-curved-over-dense-$n |"
		awk '{ printf "%.4f\n", $2 / $1 }' "$work/fps-$n" | median | sed "s|^|trails window-ratio-curved-over-plain-$n |"
	} >>"$results"
done

get() { awk -v k="$1" '$1 == "trails" && $2 == k { print $3 }' "$results"; }

echo
echo "Null driver, µs a frame, medians of $rounds repetitions:"
printf '| %8s | %8s | %8s | %12s | %12s | %13s |\n' curved plain dense curved/plain curved/dense "curved allocs"
printf '| %8s | %8s | %8s | %12s | %12s | %13s |\n' \
	"$(fmt "$(awk -v v="$(get null-curved_ns)" 'BEGIN { print v / 1000 }')" 2)" \
	"$(fmt "$(awk -v v="$(get null-plain_ns)" 'BEGIN { print v / 1000 }')" 2)" \
	"$(fmt "$(awk -v v="$(get null-dense_ns)" 'BEGIN { print v / 1000 }')" 2)" \
	"$(fmt "$(get null-curved-over-plain)" 3)" "$(fmt "$(get null-curved-over-dense)" 3)" \
	"$(get null-curved_allocs)"
echo
echo "Window (llvmpipe, 640x480), frames per second, medians of $rounds rounds; ratios of frame times paired within a round:"
printf '| %6s | %8s | %8s | %8s | %12s | %12s |\n' trails curved plain dense curved/plain curved/dense
for n in "${counts[@]}"; do
	printf '| %6s | %8s | %8s | %8s | %12s | %12s |\n' "$n" \
		"$(fmt "$(get "window-fps-curved-$n")" 1)" "$(fmt "$(get "window-fps-plain-$n")" 1)" \
		"$(fmt "$(get "window-fps-dense-$n")" 1)" "$(fmt "$(get "window-ratio-curved-over-plain-$n")" 3)" \
		"$(fmt "$(get "window-ratio-curved-over-dense-$n")" 3)"
done
echo
cat "$results"
echo "trails window-ratio-curved-over-plain-${counts[-1]} $(get "window-ratio-curved-over-plain-${counts[-1]}")"
