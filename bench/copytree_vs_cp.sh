#!/usr/bin/env bash
# Times `kyr copytree` against `cp -r` followed by `sync` (the copy on the device in both),
# as whole processes on generated trees: the median wall time of RUNS runs and the ratio
# kyr / peer. Each run copies into a fresh destination; the page cache is warm for both.
#
# usage: bench/copytree_vs_cp.sh [KYR_BINARY]   (default: build-tool-rel/tools/kyr/kyr)
# environment: RUNS (default 3), WORK (a directory on the file system to measure; default
# a fresh one under $TMPDIR)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
kyr=${1:-$here/build-tool-rel/tools/kyr/kyr}
runs=${RUNS:-3}
[[ -x $kyr ]] || { echo "no kyr binary at $kyr (build the kyr_tool target)" >&2; exit 2; }

work=$(mktemp -d "${WORK:-${TMPDIR:-/tmp}}/copytree-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_tree DIR DIRS FILES MAXBYTES: DIRS directories of FILES files of 0..MAXBYTES bytes.
make_tree() {
  local dir=$1 dirs=$2 files=$3 max=$4
  mkdir -p "$dir"
  awk -v root="$dir" -v d="$dirs" -v f="$files" -v max="$max" 'BEGIN {
    srand(11); line = sprintf("%0300d", 0)
    for (i = 0; i < d; i++) {
      sub_ = root "/d" i; system("mkdir -p " sub_)
      for (j = 0; j < f; j++) {
        n = max > 0 ? int(rand() * (max + 1)) : 0
        printf "%s", substr(line, 1, n) > (sub_ "/f" j); close(sub_ "/f" j)
      }
    }
  }'
}

# make_large DIR COUNT MIB: COUNT files of MIB MiB each.
make_large() {
  mkdir -p "$1"
  for ((i = 0; i < $2; i++)); do head -c "$(($3 << 20))" /dev/urandom > "$1/big$i"; done
}

# Median wall time (seconds) of RUNS runs of "$@" with DEST replaced by a fresh name.
timed() {
  local times=() r dest t0 t1
  for ((r = 0; r < runs; r++)); do
    dest="$work/dest.$r"
    rm -rf "$dest"; sync
    t0=$(date +%s.%N)
    "${@//DEST/$dest}" > /dev/null 2>&1
    sync
    t1=$(date +%s.%N)
    times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')")
    rm -rf "$dest"
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

compare() {
  local label=$1 src=$2 k c
  # One untimed copy first, so that neither side pays for bringing the source into the cache.
  cp -r "$src" "$work/warm" && rm -rf "$work/warm"
  k=$(timed "$kyr" copytree "$src" DEST)
  c=$(timed cp -r "$src" DEST)
  printf '%-44s kyr %7.3f s   cp -r + sync %7.3f s   ratio %5.2fx\n' "$label" "$k" "$c" \
    "$(awk -v k="$k" -v c="$c" 'BEGIN { print (c > 0 ? k / c : 0) }')"
}

make_tree "$work/empty" 100 500 0
compare "50,000 empty files in 100 directories" "$work/empty"
rm -rf "$work/empty"
make_tree "$work/small" 100 200 300
compare "20,000 files of 0-300 bytes" "$work/small"
rm -rf "$work/small"
make_large "$work/large" 4 256
compare "4 files of 256 MiB" "$work/large"
