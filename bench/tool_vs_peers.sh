#!/usr/bin/env bash
# Times `kyr grep` against GNU grep and ripgrep (one thread) and `kyr table --sort`
# against sort(1), as whole processes on generated files: the median wall time of RUNS
# runs and the peak memory (maximum resident set size) as /usr/bin/time reports them, and
# the ratios kyr / peer. The greps run on a log where few lines match and on one where
# half of them do; every tool prints file name and line number.
#
# usage: bench/tool_vs_peers.sh [KYR_BINARY]   (default: build-tool-rel/tools/kyr/kyr)
# environment: RUNS (default 3), LINES (default 2000000), ROWS (default 500000), WORK
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
kyr=${1:-$here/build-tool-rel/tools/kyr/kyr}
runs=${RUNS:-3}
lines=${LINES:-2000000}
rows=${ROWS:-500000}
[[ -x $kyr ]] || { echo "no kyr binary at $kyr (build the kyr_tool target)" >&2; exit 2; }
kyr=$(realpath "$kyr")  # the commands run in the work directory
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (scripts/setup.sh installs it)" >&2; exit 2; }
command -v rg > /dev/null || { echo "needs ripgrep (scripts/setup.sh installs it)" >&2; exit 2; }

# WORK=DIR keeps the generated files in DIR (made anew when missing).
if [[ -n ${WORK:-} ]]; then
  work=$WORK; mkdir -p "$work"
else
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fi

# A log of about 50 bytes a line: every line holds numbers, 5% start with "error" and
# hold "timeout", 5% have a user failing to log in.
[[ -s $work/log.txt ]] || awk -v n="$lines" 'BEGIN {
  srand(42); split("alice bob carol dave erin mallory", U, " ")
  for (i = 1; i <= n; i++) {
    r = rand(); u = U[int(rand() * 6) + 1]
    if (r < 0.05) printf "error: request %d timeout after %d ms on node%d\n", i, int(rand() * 5000), int(rand() * 64)
    else if (r < 0.10) printf "auth: user %s failed login from 10.0.%d.%d port %d\n", u, int(rand() * 255), int(rand() * 255), 1024 + int(rand() * 60000)
    else if (r < 0.45) printf "info: job %d finished in %d ms for %s on node%d\n", i, int(rand() * 900), u, int(rand() * 64)
    else printf "debug: cache hit ratio %d.%d%% on node%d of %d\n", int(rand() * 100), int(rand() * 10), int(rand() * 64), int(rand() * 100000)
  }
}' > "$work/log.txt"

# A log of the same size where every other line is an error that holds "timeout" and a
# user who "failed": each grep pattern below matches half of its lines ("[0-9]+" all).
[[ -s $work/half.txt ]] || awk -v n="$lines" 'BEGIN {
  srand(43); split("alice bob carol dave erin mallory", U, " ")
  for (i = 1; i <= n; i++) {
    u = U[int(rand() * 6) + 1]
    if (i % 2) printf "error: request %d timeout for user %s failed on node%d\n", i, u, int(rand() * 64)
    else printf "info: job %d finished in %d ms for %s on node%d\n", i, int(rand() * 900), u, int(rand() * 64)
  }
}' > "$work/half.txt"

# A CSV of about 30 bytes a row with a random key in column 1.
[[ -s $work/t.csv ]] || awk -v n="$rows" 'BEGIN {
  srand(7); split("Berlin Paris Rome Oslo Lima Quito Accra Hanoi", C, " ")
  for (i = 1; i <= n; i++)
    printf "k%08x,%s,%d,%d.%02d\n", int(rand() * 4294967295), C[int(rand() * 8) + 1], int(rand() * 1000), int(rand() * 500), int(rand() * 100)
}' > "$work/t.csv"

echo "log.txt and half.txt: $(wc -l < "$work/log.txt") lines," \
     "$(( $(stat -c %s "$work/log.txt") / 1000000 )) and $(( $(stat -c %s "$work/half.txt") / 1000000 )) MB;" \
     "t.csv: $(wc -l < "$work/t.csv") rows, $(( $(stat -c %s "$work/t.csv") / 1000000 )) MB"

# Prints "WALL CPU KIB": the median wall time, the median CPU time (user + system) and
# the largest peak memory of the runs. On a busy machine the CPU time is the steadier.
measure() {
  local walls=() cpus=() mem=0 e u s m
  for ((r = 0; r < runs; r++)); do
    /usr/bin/time -o "$work/time" -f "%e %U %S %M" "$@" > /dev/null 2> /dev/null || true
    read -r e u s m < "$work/time"
    walls+=("$e"); cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')")
    (( m > mem )) && mem=$m
  done
  median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
  printf '%s %s %s\n' "$(median "${walls[@]}")" "$(median "${cpus[@]}")" "$mem"
}

# Both sides write into a pipe: GNU grep stops at the first match when its output is
# /dev/null, and writing a file measures the disk rather than the tool.

printf '%-40s %7s %7s %6s %7s %7s %6s %8s %8s %6s\n' command "kyr s" "peer s" ratio \
  "kyr cpu" "peer" ratio "kyr MiB" "peer" ratio
# compare LABEL KYR_COMMAND PEER_NAME PEER_COMMAND [PEER_NAME PEER_COMMAND...]: kyr is
# measured once, and one line printed per peer.
compare() {
  local label=$1 kyr_cmd=$2 k p
  shift 2
  k=$(measure bash -c "$kyr_cmd | cat > /dev/null")
  while (($#)); do
    p=$(measure bash -c "$2 | cat > /dev/null")
    awk -v l="$label vs $1" -v k="$k" -v p="$p" 'function r(a, b) { return a / (b > 0 ? b : 0.01) }
    BEGIN {
      split(k, K, " "); split(p, P, " ")
      printf "%-40s %7.2f %7.2f %5.2fx %7.2f %7.2f %5.2fx %8.1f %8.1f %5.2fx\n", l, K[1], P[1],
             r(K[1], P[1]), K[2], P[2], r(K[2], P[2]), K[3] / 1024, P[3] / 1024, r(K[3], P[3])
    }'
    shift 2
  done
}

# kyr grep against GNU grep and ripgrep on one file (kyr prints START-END as well).
compare_grep() {
  local file=$1 pattern=$2 flags=${3:-} ere=${4:-}
  compare "grep $flags '$pattern' $file" "$kyr grep -H $flags '$pattern' $file" \
    grep "grep -Hn $ere $flags '$pattern' $file" rg "rg -Hn -j1 $flags '$pattern' $file"
}

cd "$work"
for file in log.txt half.txt; do
  compare_grep "$file" timeout
  compare_grep "$file" '[0-9]+' '' -E
  compare_grep "$file" '^error'
  compare_grep "$file" 'user.*failed'
  compare_grep "$file" TIMEOUT -i
done
compare "table t.csv --sort 1" "$kyr table t.csv --sort 1" sort "LC_ALL=C sort -t, -k1,1 -s t.csv"
compare "table t.csv --sort 3 --numeric" "$kyr table t.csv --sort 3 --numeric" \
  sort "LC_ALL=C sort -t, -k3,3n -s t.csv"
