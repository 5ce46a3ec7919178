#!/usr/bin/env bash
# Fuzzes every libFuzzer target (or the named ones) for SECONDS (default 60), two at a
# time: scripts/fuzz.sh [SECONDS [NAME...]], e.g. scripts/fuzz.sh 600 streams grep
#
# Each target starts from its corpus fuzz/corpus/<name>/. New inputs are collected apart
# and merged into the corpus at the end (only those that add coverage, so the committed
# corpus stays small); a crash, leak, timeout or out-of-memory input is written into the
# corpus folder itself, where scripts/fuzz-replay.sh replays it from then on. Logs go to
# build-fuzz/logs/. Exits non-zero when a target found a failure.
set -euo pipefail
seconds=${1:-60}
(($#)) && shift
source "$(dirname "$0")/fuzz-common.sh"
fuzz_build "$@"

logs="$FUZZ_BUILD/logs"
mkdir -p "$logs"

# Fuzzes one target; the result is libFuzzer's exit code.
fuzz_one() {
  local name=$1 bin=$2 corpus work log rc
  corpus=$(fuzz_corpus "$name")
  work=$(mktemp -d)
  log="$logs/$name.log"
  mkdir -p "$corpus"
  rc=0
  "$bin" "${FUZZ_LIMITS[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$corpus/" "$work" "$corpus" >"$log" 2>&1 || rc=$?
  local found
  found=$(find "$work" -type f | wc -l)
  "$bin" "${FUZZ_LIMITS[@]}" -merge=1 "$corpus" "$work" >>"$log" 2>&1 || true
  rm -rf "$work"
  local execs
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "fuzz: $name: ${seconds}s, ${execs:-?} runs, $found new inputs, exit $rc (log $log)"
  return "$rc"
}

failed=0
running=0
for i in "${!FUZZ_NAMES[@]}"; do
  if ((running == 2)); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "${FUZZ_NAMES[$i]}" "${FUZZ_BINARIES[$i]}" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
if ((failed)); then
  echo "fuzz: a target failed; its input is in its corpus folder (see the logs)" >&2
  exit 1
fi
echo "fuzz: ${#FUZZ_NAMES[@]} targets fuzzed for ${seconds}s each, nothing found"
