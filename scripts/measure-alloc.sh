#!/usr/bin/env bash
# Heap allocations per drawn frame of the real demo, on a private Xvfb
# display, counted by tools/alloc_counter.cpp, preloaded (LD_PRELOAD).
#
# The demo (and, as a reference, the empty scene) runs focused for SECONDS
# (a few thousand frames under llvmpipe) and is closed with
# WM_DELETE_WINDOW, so that the shim reports at exit. The first 300 frames
# are not counted. "ours" are allocations whose caller lies in the program's
# own executable (the demo and the beam node, linked statically); the demo
# builds its caption every 100th frame, and those frames are counted apart.
#
# Usage: scripts/measure-alloc.sh [build-dir] [seconds]
# Prints "alloc <measure> <value>" lines.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-perf}
seconds=${2:-5}
# Absolute: the programs run from inside it.
[ ! -d "$build" ] || build=$(cd "$build" && pwd)
bin="$build/bin"
shim="$bin/libbeam_alloc_counter.so"
for p in "$bin/beam_demo" "$bin/beam_empty_scene" "$bin/beam_wm_close" "$shim"; do
	[ -e "$p" ] || { echo "measure-alloc: $p not built" >&2; exit 1; }
done

# A display of our own.
# shellcheck source-path=SCRIPTDIR source=private-window.sh
. "$here/scripts/private-window.sh"
pw_init "$bin" || exit 1
pw_start_xvfb || exit 1
work=$PW_TMP

# count <program>: runs it with the counter; the report lands in $work/<program>.txt.
# The dynamic loader splits LD_PRELOAD at spaces and colons, so the counter
# is named bare and found through LD_LIBRARY_PATH, which only colons split:
# a build folder whose path holds a space works.
count() {
	pw_start "$bin" "$work/$1.log" env ALLOC_COUNTER_OUT="$work/$1.txt" \
		LD_LIBRARY_PATH="$bin${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" LD_PRELOAD="${shim##*/}" "./$1"
	pw_find_window 15 && pw_focus 10 || exit 1
	sleep "$seconds"
	pw_close
	pw_wait_exit 10
	[ -s "$work/$1.txt" ] || { echo "measure-alloc: no report from $1" >&2; exit 1; }
}
value() { awk -v k="$2" '$1 == k { print $2 }' "$work/$1.txt"; }

count beam_demo
count beam_empty_scene
echo "alloc frames $(value beam_demo frames)"
echo "alloc ours-per-frame $(value beam_demo ours-per-frame)"
echo "alloc ours-caption-frames $(value beam_demo ours-caption-frames)"
echo "alloc ours-in-caption-frames $(value beam_demo ours-in-caption-frames)"
echo "alloc ours-other-frames-total $(value beam_demo ours-other-frames-total)"
echo "alloc all-per-frame $(value beam_demo all-per-frame)"
echo "alloc empty-all-per-frame $(value beam_empty_scene all-per-frame)"
echo "alloc empty-ours-per-frame $(value beam_empty_scene ours-per-frame)"
