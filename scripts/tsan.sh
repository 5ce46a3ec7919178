#!/usr/bin/env bash
# Builds the thread tests with ThreadSanitizer (in build-tsan) and runs them: every
# GoogleTest case whose name holds "Thread" (files tests/<folder>/*thread*_test.cpp).
# Exits non-zero on a failed test or a data race. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build-tsan"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYR_TSAN=ON \
  -DKYR_BUILD_TESTS=ON >/dev/null

# The test programs that hold thread tests: tests/<dir>/<name>_test.cpp is the target
# <dir>_<name>_test (slashes of the folder as "_").
targets=()
while IFS= read -r file; do
  rel=${file#"$root/tests/"}
  dir=$(dirname "$rel")
  targets+=("${dir//\//_}_$(basename "$rel" .cpp)")
done < <(find "$root/tests" -name '*thread*_test.cpp' | sort)
if ((${#targets[@]} == 0)); then
  echo "tsan: no thread tests found" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# The runtime's random generator is unsynchronised by design (see its header): races on
# RandSeed are expected where a test draws on two threads, and suppressed.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
cd "$build"
ctest --output-on-failure -R Thread "$@"
