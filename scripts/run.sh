#!/usr/bin/env bash
# Builds the kyr tool (release) and runs it with the given arguments: scripts/run.sh help
# On a terminal the build shows its progress (on standard error, so that it never mixes
# with the tool's output); piped or redirected, only the tool's own output appears.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" >&2

build="$root/build-release"
if [ -t 1 ]; then
  echo "run.sh: building kyr (release) in $build ..." >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kyr_tool >&2
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKYR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kyr_tool >/dev/null
fi
exec "$build/tools/kyr/kyr" "$@"
