#!/usr/bin/env bash
# Fails when the shared library exports an internal symbol (a namespace named detail or
# internal), or exports nothing at all.
# Usage: check-exports.sh LIBRARY
set -euo pipefail
symbols=$(nm -D --defined-only -C "$1")
total=$(grep -c ' [TWDBRVu] ' <<<"$symbols" || true)
leaked=$(grep -E 'detail::|internal::' <<<"$symbols" || true)
if [ -n "$leaked" ]; then
  echo "internal symbols exported from $1:"
  echo "$leaked" | head -n 40
  exit 1
fi
[ "$total" -gt 100 ] || { echo "only $total symbols exported from $1"; exit 1; }
echo "exported symbols: $total, none internal"
