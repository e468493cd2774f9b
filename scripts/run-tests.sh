#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the style checks, the whole ctest suite, and the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak checking.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
# shellcheck source-path=SCRIPTDIR source=packages.sh
. scripts/packages.sh
beam_install_packages

jobs=$(nproc)
build=${BEAM_BUILD_DIR:-build}
asan_build=${BEAM_ASAN_BUILD_DIR:-build-asan}

echo "== style: clang-format"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' 2>/dev/null || true)
clang-format --dry-run --Werror "${sources[@]}"

echo "== style: shellcheck"
shellcheck -x scripts/*.sh .ci/run

echo "== build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

echo "== style: clang-tidy"
git ls-files 'src/*.cpp' 'tools/*.cpp' 'tests/*.cpp' 'bench/*.cpp' |
	xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet 2>/dev/null

echo "== tests"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=Debug -DBEAM_SANITIZE=ON -DBEAM_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$asan_build" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir "$asan_build" --output-on-failure -j "$jobs" -L unit

echo "== all tests passed"
