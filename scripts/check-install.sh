#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, then builds and runs a small program
# outside the tree against it: once through the CMake package, once through pkg-config.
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
echo "install consumer: CMake and pkg-config builds work"
