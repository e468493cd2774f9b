#!/usr/bin/env bash
# The demo under valgrind's memcheck, in a private Xvfb with the window
# focused: it draws for SECONDS (default 10; longer if needed for 300 frames,
# up to six times as long), is closed as a window manager does, and must exit
# with status 0 and without any memcheck error that the suppressions in
# tests/reliability/valgrind.supp do not explain: no invalid access, no use
# of uninitialised values, no definitely lost block. Errors whose stack
# passes through our own code (beamnode/, demo/, irr::scene::CBeamSceneNode, irr::demo)
# are listed on their own.
#
# usage: scripts/reliability-memcheck.sh [--build DIR] [SECONDS]
# REL_VG_OPTIONS adds valgrind options (e.g. --gen-suppressions=all);
# REL_KEEP=1 keeps the log.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=reliability-common.sh
. "$(dirname "$0")/reliability-common.sh"
rel_args "$@"
set -- "${REL_ARGS[@]}"
seconds=${1:-10}
[[ $seconds =~ ^[0-9]+$ ]] || rel_die "usage: $0 [--build DIR] [SECONDS]"
command -v valgrind >/dev/null || rel_die "valgrind is not installed"
supp=$REL_ROOT/tests/reliability/valgrind.supp
[ -r "$supp" ] || rel_die "no suppression file $supp"
min_frames=300
vglog=$PW_TMP/memcheck.log

pw_start_xvfb || exit 2
# --keep-debuginfo: the OpenGL driver is unloaded before the leak check;
# its frames keep their object's name so that the suppressions match.
# shellcheck disable=SC2086
rel_start_demo "$REL_BIN" "$PW_TMP/demo.log" env LIBGL_ALWAYS_SOFTWARE=1 \
	valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
	--errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=50 \
	--keep-debuginfo=yes --suppressions="$supp" --show-error-list=yes \
	--log-file="$vglog" ${REL_VG_OPTIONS:-}
pid=$PW_PID
rel_say "display $DISPLAY, demo pid $pid under valgrind; drawing for ${seconds} s (at least $min_frames frames)"
started=$SECONDS
pw_find_window 180 || {
	tail -n 30 "$vglog" "$PW_TMP/demo.log"
	rel_die "no window under valgrind within 180 s"
}
win=$PW_WINDOW
rel_say "window $win after $((SECONDS - started)) s"
pw_spy "$PW_TMP/captions"
pw_focus 30 || rel_die "cannot focus window $win"
focused=$SECONDS
while pw_alive; do
	sleep 1
	frames=$(($(pw_renewals "$PW_TMP/captions") * 100))
	elapsed=$((SECONDS - focused))
	((elapsed >= seconds && frames >= min_frames)) && break
	((elapsed >= 6 * seconds && elapsed >= 60)) && break
done
caption=$(pw_caption)
pw_close
closed=$SECONDS
pw_wait_exit 300
pw_stop_spy
frames=$(($(pw_renewals "$PW_TMP/captions") * 100))
rel_say "drew >= $frames frames in $((closed - focused)) s (last caption \"$caption\"); exit status $PW_RC, $PW_EXIT_SECONDS s after the close"

failures=()
((frames >= min_frames)) || failures+=("only $frames frames drawn")
case $PW_RC in
0) ;;
99) failures+=("memcheck found errors") ;;
*) failures+=("exit status $PW_RC") ;;
esac

# The summary, the suppressions used (with their counts) and the errors.
rel_say "memcheck summary:"
grep -E "^==[0-9]+== +(ERROR SUMMARY|definitely lost:|indirectly lost:|possibly lost:|still reachable:|suppressed:)" "$vglog" |
	sed 's/^==[0-9]*== */  /' | sort -u
used=$(awk '/used_suppression:/ { $1 = ""; print "  " $0 }' "$vglog")
if [ -n "$used" ]; then
	rel_say "suppressions used (count, name):"
	echo "$used"
fi
# Each error record, and which of them start in our code: the innermost
# frame outside valgrind's allocator and the C and C++ runtime libraries is
# one of our functions or source files (the one that made the bad access or
# the lost allocation).
records=$(awk '
	function flush() { if (head != "") print (mine ? "ours  " : "other ") head; head = "" }
	/^==[0-9]+== [^ ]/ && /(Invalid|uninitialised|definitely lost|Mismatched|overlap|Syscall param|Source and destination)/ {
		flush(); head = $0; sub(/^==[0-9]+== /, "", head); mine = 0; decided = 0; next }
	/^==[0-9]+== $/ { flush(); next }
	head != "" && !decided && /^==[0-9]+==    (at|by) / {
		if ($0 ~ /vgpreload|\/libc\.so|\/libstdc\+\+\.so|\/libm\.so|\(in \/usr\/libexec\/valgrind/) next
		decided = 1
		mine = ($0 ~ /(\/beamnode\/|\/demo\/|\(beamnode\/|\(demo\/|CBeamSceneNode|irr::demo|irr::scene::beam|main \(main\.cpp|BeamGeometry\.cpp|Demo\.cpp)/)
	}
	END { flush() }
' "$vglog")
if [ -n "$records" ]; then
	rel_say "errors memcheck reports (ours: the faulty access or lost allocation is made by our code):"
	while IFS= read -r line; do echo "  $line"; done <<<"$records"
	echo "$records" | grep -q '^ours' && failures+=("errors in our code")
fi
if [ "$PW_RC" != 0 ]; then
	echo "--- memcheck log (errors)" >&2
	sed -n '/^==[0-9]*== [A-Z]/,$p' "$vglog" | grep -v '^==[0-9]*== *$' | head -n 200 >&2
fi

if [ ${#failures[@]} -gt 0 ]; then
	for f in "${failures[@]}"; do echo "[$REL_NAME] FAIL: $f" >&2; done
	exit 1
fi
rel_say "PASS: no memcheck error outside the suppressions"
