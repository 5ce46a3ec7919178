#!/usr/bin/env bash
# Checks the shared library's surface: it exports no internal symbol (a namespace named
# detail or internal), it exports its interface, and it does not load GTK (GUI back-ends
# are plug-ins loaded on demand).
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
gui=$(ldd "$1" | grep -E 'lib(gtk|gdk)-' || true)
if [ -n "$gui" ]; then
  echo "$1 loads GTK:"
  echo "$gui"
  exit 1
fi
echo "exported symbols: $total, none internal; no GTK loaded"
