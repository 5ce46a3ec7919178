#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, then builds and runs a small program
# outside the tree against it: once through the CMake package, once through pkg-config;
# then builds the example programs (examples/*/) against it and runs each once.
# Usage: check-install.sh BUILD_DIR [EXTRA_COMPILER_FLAGS]
set -euo pipefail
build=$1
flags=${2:-}
flags=${flags//;/ }
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null

# Installed programs find the library of their own prefix through their RUNPATH, with no
# LD_LIBRARY_PATH: the tool ($ORIGIN/../lib) and the plug-ins ($ORIGIN/..).
for f in "$work/prefix/bin/kyr" "$work/prefix"/lib/kyr/*.so; do
  runpath=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case "$f" in
    */bin/*) want='$ORIGIN/../lib' ;;
    *) want='$ORIGIN/..' ;;
  esac
  [ "$runpath" = "$want" ] || { echo "$f has RUNPATH '$runpath', not '$want'"; exit 1; }
done
out=$(env -u LD_LIBRARY_PATH "$work/prefix/bin/kyr" call StripLTBlanks "  a b  ")
[ "$out" = "a b" ] || { echo "installed kyr printed '$out'"; exit 1; }

cp -r "$root/examples/consumer" "$work/consumer"

cmake -S "$work/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
out=$(env -u LD_LIBRARY_PATH "$work/cmake-build/consumer")
[ "$out" = "[a b]" ] || { echo "CMake consumer printed '$out'"; exit 1; }

export PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig"
# A program in a private prefix records where its library is (-Wl,-rpath), as the README
# says; the CMake build does so by itself in its build tree.
# shellcheck disable=SC2046,SC2086
g++ $flags "$work/consumer/main.cpp" -o "$work/pc-consumer" $(pkg-config --cflags --libs kyr) \
  -Wl,-rpath,"$(pkg-config --variable=libdir kyr)"
out=$(env -u LD_LIBRARY_PATH "$work/pc-consumer")
[ "$out" = "[a b]" ] || { echo "pkg-config consumer printed '$out'"; exit 1; }

# The examples: a CSV report, a legend as PNG, a backup (its trash in the scratch folder).
# Against a library built with the sanitizers, LeakSanitizer ignores the blocks fontconfig
# keeps to the end of the process (the examples carry no suppressions of their own).
printf 'leak:libfontconfig.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
for example in csv_report legend backup; do
  cmake -S "$root/examples/$example" -B "$work/$example" -DCMAKE_PREFIX_PATH="$work/prefix" \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
  cmake --build "$work/$example" >/dev/null
done
printf 'item,region,amount\nbolts,north,12.5\nnuts,south,7\n"washers, flat",east,30\n' >"$work/sales.csv"
"$work/csv_report/csv_report" "$work/sales.csv" "$work/report.html" >/dev/null
grep -q '<tr><td>washers, flat</td><td>east</td><td>30</td></tr>' "$work/report.html" ||
  { echo "csv_report did not put the largest amount first"; exit 1; }
"$work/legend/legend" "$work/legend.png" "Series" >/dev/null
[ "$(head -c 8 "$work/legend.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
  { echo "legend wrote no PNG"; exit 1; }
mkdir -p "$work/data/sub" "$work/backups"
echo one >"$work/data/a.txt"
echo two >"$work/data/sub/b.txt"
export XDG_DATA_HOME="$work/xdg"
"$work/backup/backup" "$work/data" "$work/backups" >/dev/null 2>&1
echo three >"$work/data/sub/b.txt"
"$work/backup/backup" "$work/data" "$work/backups" >/dev/null 2>&1
[ "$(cat "$work/backups/data/sub/b.txt")" = three ] || { echo "backup did not copy"; exit 1; }
[ ! -e "$work/backups/data.previous" ] && [ -e "$XDG_DATA_HOME/Trash/files/b.txt" ] ||
  { echo "backup did not move the last copy to the trash"; exit 1; }
echo "install consumer: CMake and pkg-config builds work, and so do the examples"
