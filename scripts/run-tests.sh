#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the style
# checks, the whole ctest suite (workflow preset "default", GCC), the unit
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer with leak
# checking (workflow preset "asan"), the tests of the beam set's worker threads
# under ThreadSanitizer (workflow preset "tsan"), everything built again with Clang, whose
# unit and package tests run (workflow preset "clang"), so that code that only
# one compiler takes cannot rot unbuilt, and each fuzzing harness for 30 s with
# Clang's libFuzzer (workflow preset "fuzz"). The presets in CMakePresets.json
# give every option the run depends on, so a build folder left by another
# configuration cannot change what is built or tested.
#
# One run at a time per checkout: a second one waits for the first to end.
# An interrupt (Ctrl-C) ends the run and every program it started, and
# leaves the lock free.
#
# Settings (environment):
#   BEAM_LOCK_WAIT             seconds to wait for another run (default 3600;
#                              0 gives up at once)
#   CMAKE_BUILD_PARALLEL_LEVEL parallel build jobs (default: the processors)
#   CTEST_PARALLEL_LEVEL       parallel tests (default: the processors)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

# The build folders and out/ live here: two runs at once would race in them.
# The lock file names the process that holds it.
lock="$here/.run-tests.lock"
wait_for=${BEAM_LOCK_WAIT:-3600}

# flock(1): the lock dies with the descriptor, which no program of the run
# inherits (below), so it is free the moment the run ends, however it ends.
exec 9<>"$lock"
if ! flock -n 9; then
	holder=$(cat "$lock" 2>/dev/null || true)
	echo "Another scripts/run-tests.sh (${holder:-process unknown}) is running in this checkout; it holds $lock." >&2
	if [ "$wait_for" -le 0 ]; then
		echo "Not waiting (BEAM_LOCK_WAIT=$wait_for): run this again when it has ended." >&2
		exit 1
	fi
	echo "Waiting up to $wait_for s for it to end (BEAM_LOCK_WAIT sets how long)..." >&2
	if ! flock -w "$wait_for" 9; then
		echo "It still runs after $wait_for s: giving up." >&2
		exit 1
	fi
	echo "The other run has ended: starting." >&2
fi
echo "pid $$, started $(date '+%F %T')" >"$lock"

# Everything below runs with descriptor 9 closed (bash keeps its own copy,
# closed on exec, while the function runs), so that no program of this run
# holds the lock: it is free the moment this script ends, however it ends.
run_all()
{
	# shellcheck source-path=SCRIPTDIR source=packages.sh
	. scripts/packages.sh
	beam_install_packages

	jobs=$(nproc)
	export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
	export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

	echo "== style: clang-format"
	mapfile -t sources < <(git ls-files 'beamnode/*.cpp' 'beamnode/*.h' 'demo/*.cpp' 'demo/*.h' 'examples/*.cpp' 'examples/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' 2>/dev/null || true)
	if [ "${#sources[@]}" -eq 0 ]; then
		echo "git lists no sources here: run this from a git checkout of the project." >&2
		exit 1
	fi
	clang-format --dry-run --Werror "${sources[@]}"

	echo "== style: shellcheck"
	shellcheck -x scripts/*.sh tests/e2e/*.sh .ci/run

	echo "== style: clang-tidy"
	# The compile commands come from configuring the default preset.
	cmake --preset default >/dev/null
	git ls-files 'beamnode/*.cpp' 'demo/*.cpp' 'examples/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' ':!tests/fuzz/*' |
		xargs -P "$CMAKE_BUILD_PARALLEL_LEVEL" -n 1 clang-tidy -p build --quiet 2>/dev/null
	# The fuzzing harnesses build with Clang alone, in their own folder.
	cmake --preset fuzz >/dev/null
	git ls-files 'tests/fuzz/*.cpp' |
		xargs -P "$CMAKE_BUILD_PARALLEL_LEVEL" -n 1 clang-tidy -p build-fuzz --quiet 2>/dev/null

	echo "== build and every test (cmake --workflow --preset default)"
	cmake --workflow --preset default

	echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (cmake --workflow --preset asan)"
	cmake --workflow --preset asan

	echo "== the tests of the library's threads under ThreadSanitizer (cmake --workflow --preset tsan)"
	cmake --workflow --preset tsan

	echo "== everything built with Clang, its unit and package tests (cmake --workflow --preset clang)"
	cmake --workflow --preset clang

	echo "== fuzzing harnesses, 30 s each (cmake --workflow --preset fuzz)"
	cmake --workflow --preset fuzz

	echo "== all tests passed"
}
run_all 9>&-
