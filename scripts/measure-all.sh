#!/usr/bin/env bash
# Builds the measuring programs and runs every measurement of the beam and
# the demo, then prints one table: measure | ours | reference | ratio | goal | met?
#   render() time:   scripts/bench-render.sh (Google Benchmark, null driver, random interleaving)
#   instructions:    scripts/measure-callgrind.sh (callgrind, null driver)
#   frame rate and start-up: scripts/measure-demo.sh (Xvfb, llvmpipe)
#   allocations:     scripts/measure-alloc.sh (preloaded allocation counter, Xvfb)
#
# Usage: scripts/measure-all.sh [build-dir]   (default build-perf)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-perf}
cd "$here"

echo "== build ($build)" >&2
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEAM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target beam_demo beam_render_bench beam_render_loop \
	beam_empty_scene beam_empty_window beam_first_frame beam_alloc_counter beam_wm_close >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "== render() benchmark" >&2
scripts/bench-render.sh "$build" >>"$results"
echo "== callgrind" >&2
scripts/measure-callgrind.sh "$build" >>"$results"
echo "== demo frame rate and start-up (Xvfb)" >&2
scripts/measure-demo.sh "$build" >>"$results"
echo "== allocations (Xvfb)" >&2
scripts/measure-alloc.sh "$build" >>"$results"

get() { awk -v g="$1" -v k="$2" '$1 == g && $2 == k { print $3 }' "$results"; }

# row <measure> <ours> <reference> <ratio> <goal> <met>
row() { printf '| %-44s | %10s | %10s | %7s | %-14s | %-4s |\n' "$@"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# check <value> <le|ge> <limit>
check() { awk -v v="$1" -v op="$2" -v l="$3" 'BEGIN { ok = (op == "le") ? v <= l : v >= l; print ok ? "yes" : "no" }'; }

beam=$(get bench beam)
billboard=$(get bench billboard)
r=$(get bench ratio)
ib=$(get callgrind beam)
ibb=$(get callgrind billboard)
fd=$(get demo fps-demo)
fe=$(get demo fps-empty)
fr=$(get demo fps-ratio)
sd=$(get demo startup-demo)
se=$(get demo startup-empty)
sr=$(get demo startup-ratio)
fb=$(get demo fps-billboard)
fbr=$(get demo fps-billboard-ratio)
sb=$(get demo startup-billboard)
sbr=$(get demo startup-billboard-ratio)
ssd=$(get demo softpipe-startup-demo)
sse=$(get demo softpipe-startup-empty)
ssr=$(get demo softpipe-startup-ratio)
other=$(get alloc ours-other-frames-total)
frames=$(get alloc frames)
cframes=$(get alloc ours-caption-frames)
incaption=$(get alloc ours-in-caption-frames)
all=$(get alloc all-per-frame)
eall=$(get alloc empty-all-per-frame)

echo
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg), on $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(nproc) cores"
row "measure" "ours" "reference" "ratio" "goal" "met?"
row "--------------------------------------------" "----------" "----------" "-------" "--------------" "----"
row "render() ns, beam / engine billboard" "$beam" "$billboard" "$r" "<= 1.5" "$(check "$r" le 1.5)"
row "render() ns, beam / engine billboard" "$beam" "$billboard" "$r" "<= 1.0" "$(check "$r" le 1.0)"
row "instructions per render(), callgrind" "$ib" "$ibb" "$(ratio "$ib" "$ibb")" "(information)" "-"
row "demo FPS / empty scene FPS (llvmpipe)" "$fd" "$fe" "$fr" ">= 0.95" "$(check "$fr" ge 0.95)"
row "engine billboard scene FPS / empty scene" "$fb" "$fe" "$fbr" "(information)" "-"
row "ms to first frame, demo / empty window" "$sd" "$se" "$sr" "<= 1.1" "$(check "$sr" le 1.1)"
row "the same under softpipe (no shader JIT)" "$ssd" "$sse" "$ssr" "(information)" "-"
row "ms to first frame, billboard scene / empty" "$sb" "$se" "$sbr" "(information)" "-"
row "our allocations, $frames frames w/o caption" "$other" "0" "-" "0" "$(check "$other" le 0)"
row "our allocations per caption frame" "$(ratio "$incaption" "$cframes")" "-" "-" "(caption only)" "-"
row "all allocations per frame, whole process" "$all" "$eall" "$(ratio "$all" "$eall")" "(information)" "-"
