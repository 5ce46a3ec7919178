#!/usr/bin/env bash
# Builds the test suites without sanitizers (build-valgrind) and runs every test program
# under valgrind memcheck: any invalid access, use of uninitialised memory or leak fails.
# Arguments are patterns: only test programs whose name contains one of them run
# (scripts/valgrind.sh streams dstruct_stringarray). Prints "valgrind: N passed, M failed".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

build="$root/build-valgrind"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYR_SANITIZE=OFF \
  -DKYR_BUILD_TESTS=ON >/dev/null

# The test programs (targets named <folder>_<name>_test), those matching a pattern.
mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(.*_test\)$/\1/p' | sort)
selected=()
for target in "${targets[@]}"; do
  match=$((!$#))
  for pattern in "$@"; do [[ $target == *"$pattern"* ]] && match=1; done
  ((match)) && selected+=("$target")
done
if ((${#selected[@]} == 0)); then
  echo "valgrind: no test program matches" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${selected[@]}"

logs="$build/valgrind-logs"
mkdir -p "$logs"
# valgrind computes the x87 80-bit long double with 64-bit precision (its infinity even
# turns finite), so tests of extended-precision results fail under it for valgrind's
# reasons alone; they run in the sanitizer suite.
filter="-BinaryNumbers.Extended*:Str.ScientificLayout:Str.NonFiniteValues"
filter+=":SigDigStr.FixedWhenItFitsElseShortScientific:ScanFPText.RangeIsClampedAndLongTextsStayExact"
passed=0
failed=0
for name in "${selected[@]}"; do
  program=$(find "$build" -name "$name" -type f -perm -u+x -not -path '*/CMakeFiles/*' | head -n 1)
  log="$logs/$name.log"
  # Tests find their data and temporary folders as under ctest.
  if (cd "$(dirname "$program")" && KYR_TEST_DATA="$root/tests/data" \
      valgrind --tool=memcheck --error-exitcode=99 --leak-check=full \
        --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
        --num-callers=40 --suppressions="$root/scripts/valgrind.supp" --quiet \
        "$program" --gtest_brief=1 --gtest_filter="$filter" >"$log" 2>&1); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "valgrind: FAILED $name (log $log)" >&2
  fi
done
echo "valgrind: $passed passed, $failed failed"
((failed == 0))
