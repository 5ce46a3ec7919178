#!/usr/bin/env bash
# Builds the API reference with Doxygen: HTML in BUILD_DIR/docs/html (default build/),
# the README as the main page, a page per module. Doxygen's warnings (an undocumented
# public declaration, a comment it cannot read) go to BUILD_DIR/docs/warnings.log; any
# warning not listed in docs/known-warnings.txt fails the script, and so does a listed
# one that no longer occurs (remove it from the list then).
# Usage: docs.sh [--update-known] [BUILD_DIR]
#   --update-known rewrites docs/known-warnings.txt with the warnings of this run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
update=0
if [ "${1:-}" = --update-known ]; then
  update=1
  shift
fi
build=$(realpath -m "${1:-$root/build}")
command -v doxygen >/dev/null || "$root/scripts/setup.sh"

export KYR_SRC=$root
export KYR_DOCS_OUT=$build/docs
export KYR_VERSION
KYR_VERSION=$(sed -n 's/^project(kyr VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# Every module folder with public headers; the folder's internals are not searched.
KYR_DOCS_INPUT=$root/README.md
for dir in "$root"/*/; do
  compgen -G "$dir/KYR_*.h" >/dev/null && KYR_DOCS_INPUT+=" ${dir%/}"
done
export KYR_DOCS_INPUT
rm -rf "$KYR_DOCS_OUT"
mkdir -p "$KYR_DOCS_OUT"
(cd "$root" && doxygen docs/Doxyfile)

# Warnings compare without line numbers and the source path, which move with edits.
normalize() { sed -e "s|^$root/||" -e 's|^\([^:]*\):[0-9]*: |\1: |' "$@" | sort -u; }
known=$root/docs/known-warnings.txt
if ((update)); then
  { sed -n '/^#/p' "$known"; normalize "$KYR_DOCS_OUT/warnings.log"; } >"$known.new"
  mv "$known.new" "$known"
fi
new=$(comm -23 <(normalize "$KYR_DOCS_OUT/warnings.log") <(grep -v '^#' "$known" | sort -u))
gone=$(comm -13 <(normalize "$KYR_DOCS_OUT/warnings.log") <(grep -v '^#' "$known" | sort -u))
count=$(normalize "$KYR_DOCS_OUT/warnings.log" | grep -c . || true)
if [ -n "$new" ]; then
  echo "docs: Doxygen warnings (document these declarations):" >&2
  echo "$new" >&2
  exit 1
fi
if [ -n "$gone" ]; then
  echo "docs: these warnings are fixed; remove them from docs/known-warnings.txt:" >&2
  echo "$gone" >&2
  exit 1
fi
echo "docs: $KYR_DOCS_OUT/html/index.html ($count known warnings left)"
