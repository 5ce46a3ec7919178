#!/usr/bin/env bash
# The test command: builds the API reference (Doxygen; a new warning fails), replays every
# fuzz corpus through its libFuzzer target (clang), runs
# the thread tests under ThreadSanitizer, then builds the library and all its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs them with ctest. Exits non-zero
# on any failure. Extra arguments go to the final ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/docs.sh" "$root/build-test"

"$root/scripts/fuzz-replay.sh"
tsan_log=$(mktemp)
trap 'rm -f "$tsan_log"' EXIT
"$root/scripts/tsan.sh" >"$tsan_log" 2>&1 ||
  { cat "$tsan_log" >&2; echo "test: thread tests under ThreadSanitizer failed" >&2; exit 1; }
echo "thread tests under ThreadSanitizer: passed"

build="$root/build-test"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYR_SANITIZE=ON \
  -DKYR_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
