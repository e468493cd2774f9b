#!/usr/bin/env bash
# Instructions per render() of the beam and of the engine's billboard node,
# counted by callgrind on the null driver.
#
# beam_render_loop renders one node N times. Callgrind collects only while
# the node's render() runs (--toggle-collect on that function, which
# includes everything it calls; the beam's is its base's, shared by every
# beam node), so the count divided by N is the cost of one render() with
# nothing of the set-up or the loop in it.
#
# Usage: scripts/measure-callgrind.sh [build-dir] [renders]
# Prints "callgrind beam <n>", "callgrind billboard <n>",
# "callgrind ratio <r>" (instructions per render, beam / billboard) and
# "callgrind beam-moving <n>": the beam with two cameras taking turns, so
# that no render() finds the camera's view of the one before, and
# "callgrind beam-in-view <n>": a beam wholly in view, which the clip leaves
# as it is (the demo's beam starts outside the picture).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-perf}
renders=${2:-20000}
loop="$build/bin/beam_render_loop"
[ -x "$loop" ] || { echo "measure-callgrind: $loop not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# instructions <beam|billboard> <function>: instructions per render().
instructions() {
	local out="$work/callgrind.$1"
	valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$2" \
		"$loop" "$1" "$renders" >"$work/$1.log" 2>&1
	local total
	total=$(sed -n 's/^summary: *//p' "$out")
	# A function name that matches nothing collects nothing: a count of 0.
	if [ -z "$total" ] || [ "$total" -eq 0 ]; then
		echo "measure-callgrind: no count for $1 in $2" >&2
		cat "$work/$1.log" >&2
		exit 1
	fi
	awk -v t="$total" -v n="$renders" 'BEGIN { printf "%.1f\n", t / n }'
}

beam=$(instructions beam 'irr::scene::CBeamSceneNodeBase::render()')
billboard=$(instructions billboard 'irr::scene::CBillboardSceneNode::render()')
moving=$(instructions beam-moving 'irr::scene::CBeamSceneNodeBase::render()')
inView=$(instructions beam-in-view 'irr::scene::CBeamSceneNodeBase::render()')
echo "callgrind beam $beam"
echo "callgrind billboard $billboard"
awk -v a="$beam" -v b="$billboard" 'BEGIN { printf "callgrind ratio %.3f\n", a / b }'
echo "callgrind beam-moving $moving"
echo "callgrind beam-in-view $inView"
