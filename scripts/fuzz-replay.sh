#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs every input of their
# corpora (fuzz/corpus/<name>/: seeds, and everything fuzzing found) through its target
# once. Prints "fuzz-replay: N passed, M failed" (inputs) and exits non-zero on any
# failure, naming the inputs that failed; a target without a corpus counts as a failure.
# Arguments name the targets to replay (default: all): scripts/fuzz-replay.sh streams grep
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
fuzz_build "$@"

passed=0
failed=0
for i in "${!FUZZ_NAMES[@]}"; do
  name=${FUZZ_NAMES[$i]}
  bin=${FUZZ_BINARIES[$i]}
  mapfile -t inputs < <(find "$(fuzz_corpus "$name")" -type f 2>/dev/null | sort)
  # Every parser has seeds; without file arguments libFuzzer would start fuzzing instead.
  if ((${#inputs[@]} == 0)); then
    failed=$((failed + 1))
    echo "fuzz-replay: FAILED ${name}_fuzz has no seed corpus in $(fuzz_corpus "$name")" >&2
    continue
  fi
  if "$bin" "${FUZZ_LIMITS[@]}" "${inputs[@]}" >/dev/null 2>&1; then
    passed=$((passed + ${#inputs[@]}))
    continue
  fi
  # One input broke the run: replay them one by one to name every failing input.
  for input in "${inputs[@]}"; do
    if "$bin" "${FUZZ_LIMITS[@]}" "$input" >/dev/null 2>&1; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
      echo "fuzz-replay: FAILED ${name}_fuzz $input (rerun: $bin $input)" >&2
    fi
  done
done
echo "fuzz-replay: $passed passed, $failed failed"
((failed == 0))
