#!/usr/bin/env bash
# Installs what the demo needs, builds it (the "demo" preset, into build/)
# and runs it from the folder that holds beam.png.
#
# With a display ($DISPLAY set and answering within 5 s) the demo runs in
# the foreground until you close its window; the script reports its exit
# status.
#
# Without one it runs the demo on a private Xvfb (scripts/private-window.sh):
# gives the window the focus, lets it run for a while, saves screenshots and
# the captions the window showed into a folder of this run's own
# (out/run.XXXXXX), closes the window as a window manager does and exits
# with the demo's exit status. Every wait has a time limit; on giving up the
# script ends the demo, says what happened and exits non-zero.
#
# Settings (environment):
#   BEAM_DEMO_SECONDS         how long the demo runs under Xvfb (default 5)
#   BEAM_DEMO_SHOT_EVERY      seconds between screenshots (default 0.25)
#   BEAM_DEMO_WINDOW_SECONDS  how long to wait for the window (default 20)
#   BEAM_DEMO_OUT             where the run folders go (default out)
#   BEAM_DEMO_XVFB=1          use Xvfb even when there is a display
#   BEAM_DEMO_BIN             run the programs already built in this folder:
#                             no installing, no building
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# shellcheck source-path=SCRIPTDIR source=private-window.sh
. scripts/private-window.sh

seconds=${BEAM_DEMO_SECONDS:-5}
shot_every=${BEAM_DEMO_SHOT_EVERY:-0.25}
window_seconds=${BEAM_DEMO_WINDOW_SECONDS:-20}
out=${BEAM_DEMO_OUT:-out}

if [ -n "${BEAM_DEMO_BIN:-}" ]; then
	bin=$(cd "$BEAM_DEMO_BIN" && pwd)
else
	# shellcheck source-path=SCRIPTDIR source=packages.sh
	. scripts/packages.sh
	beam_install_packages "${BEAM_DEMO_PACKAGES[@]}"
	# One build at a time in build/: a second run waits for the first.
	mkdir -p build
	exec 9>build/.run-demo.lock
	if ! flock -n 9; then
		echo "Another run is building in build/; waiting for it (at most 10 minutes)."
		flock -w 600 9 || {
			echo "The other run still holds build/.run-demo.lock after 10 minutes; giving up." >&2
			exit 1
		}
	fi
	echo "== build (build/)"
	# The build runs without descriptor 9, so that no program it starts
	# holds the lock: it is free when this script ends, also on an interrupt.
	if cmake --list-presets 2>/dev/null 9>&- | grep -q '"demo"'; then
		cmake --preset demo >/dev/null 9>&-
	else
		cmake -S . -B build -DBEAM_BUILD_TESTS=OFF -DBEAM_BUILD_BENCHMARKS=OFF >/dev/null 9>&-
	fi
	cmake --build build -j "$(nproc)" --target beam_demo beam_wm_close >/dev/null 9>&-
	exec 9>&-
	bin=$here/build/bin
fi

if [ "${BEAM_DEMO_XVFB:-0}" != 1 ] && [ -n "${DISPLAY:-}" ]; then
	if pw_display_reachable; then
		echo "== running the demo on display $DISPLAY (close its window to end it)"
		status=0
		(cd "$bin" && ./beam_demo) || status=$?
		echo "beam_demo exited with status $status"
		exit "$status"
	fi
	echo "Display $DISPLAY does not answer within 5 s: running the demo under Xvfb."
fi

mkdir -p "$out"
run=$(mktemp -d "$out/run.XXXXXX")
run=$(cd "$run" && pwd)
pw_init "$bin" "$run"
pw_start_xvfb || exit 1
echo "== running the demo under Xvfb on display $DISPLAY for $seconds s; files in $run/"

pw_start "$bin" "$run/beam_demo.log" ./beam_demo
if ! pw_find_window "$window_seconds"; then
	if pw_alive; then
		echo "The demo opened no window within $window_seconds s; ending it. Its output ($run/beam_demo.log):" >&2
		sed 's/^/  /' "$run/beam_demo.log" >&2
		exit 1
	fi
	pw_wait_exit 1 || true
	echo "The demo ended with status $PW_RC without opening a window. Its output ($run/beam_demo.log):" >&2
	sed 's/^/  /' "$run/beam_demo.log" >&2
	[ "$PW_RC" != 0 ] || PW_RC=1
	exit "$PW_RC"
fi
echo "window $PW_WINDOW, $(pw_size)"

# Every caption write until the window goes.
pw_spy "$run/caption-writes.txt"
pw_focus 10 || echo "The window did not take the focus; it draws only with it." >&2

# Screenshots while it runs; the mouse is left alone (the camera follows it).
shots=$(awk -v s="$seconds" -v e="$shot_every" 'BEGIN { n = int(s / e); print (n < 1 ? 1 : n) }')
for i in $(seq -w 1 "$shots"); do
	pw_shot "$run/shot-$i.png" || true
	sleep "$shot_every"
done

# Close the window as a window manager does and collect the exit status.
pw_close || echo "The close message could not be sent." >&2
if ! pw_wait_exit 10; then
	echo "The demo did not end within 10 s after its window was closed; it was killed." >&2
	PW_RC=124
fi
sleep 0.1
pw_stop_spy
sed -n 's/^WM_NAME([A-Z_0-9]*) = "\(.*\)"$/\1/p' "$run/caption-writes.txt" | uniq >"$run/captions.txt"

# Among the screenshots that show both the clear colour and the beam, the
# one where the beam covers the most of the window: a frame without the
# clear colour (the black one before the first frame is drawn) shows no beam.
best=""
best_share=0
for f in "$run"/shot-*.png; do
	[ -e "$f" ] || continue
	read -r clear other _ < <(pw_colours "$f")
	if [ "${clear:-0}" -eq 0 ] || [ "${other:-0}" -eq 0 ]; then
		continue
	fi
	share=$(awk -v c="${clear:-0}" -v o="${other:-0}" 'BEGIN { printf "%.2f", c + o ? 100 * o / (c + o) : 0 }')
	if awk -v a="$share" -v b="$best_share" 'BEGIN { exit !(a > b) }'; then
		best=$f
		best_share=$share
	fi
done

echo "Screenshots in $run/:"
for f in "$run"/shot-*.png; do
	[ -e "$f" ] && echo "  ${f##*/}"
done
if [ -n "$best" ]; then
	printf 'Clearest view of the beam: %s (beam on %.1f%% of the window)\n' "$best" "$best_share"
else
	echo "No screenshot caught the beam (it swings out of view); try a longer BEAM_DEMO_SECONDS."
fi
echo "Captions seen:"
sed 's/^/  /' "$run/captions.txt"
echo "beam_demo exited with status $PW_RC"
exit "$PW_RC"
