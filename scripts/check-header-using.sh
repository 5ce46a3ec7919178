#!/usr/bin/env bash
# Checks that no public header (a module's KYR_*.h, which applications include) holds a
# using-directive: headers bring in single names (using KYR_runtime::String;), so that an
# application's own names never collide with a whole namespace it did not ask for.
# Usage: check-header-using.sh SOURCE_DIR
set -euo pipefail
cd "$1"
found=$(grep -nE '^[[:space:]]*using[[:space:]]+namespace[[:space:]]' -- */KYR_*.h || true)
if [ -n "$found" ]; then
  echo "using-directives in public headers:"
  echo "$found"
  exit 1
fi
echo "no using-directive in the public headers"
