#!/usr/bin/env bash
# Builds the Debian packages of a built tree (scripts/package.sh, lintian included), unpacks
# them with dpkg -x into a scratch root (the machine is not changed), and builds the
# example consumer against that root through its CMake package and through pkg-config.
# Usage: check-packages.sh BUILD_DIR [EXTRA_COMPILER_FLAGS]
set -euo pipefail
build=$1
flags=${2:-}
flags=${flags//;/ }
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/package.sh" --build "$build" "$work/packages" >"$work/package.log" 2>&1 ||
  { cat "$work/package.log"; exit 1; }
grep '^W: ' "$work/package.log" || true
for p in libkyr0 libkyr-dev kyr; do
  deb=$(compgen -G "$work/packages/${p}_*.deb") || { echo "no package $p"; exit 1; }
  dpkg -x "$deb" "$work/root"
done
usr=$work/root/usr

# The runtime package holds the versioned library and its link, the development package
# the unversioned link, the tool package the page and the completion.
libdir=$(dirname "$(find "$usr" -name 'libkyr.so.0' | head -1)")
[ -n "$libdir" ] && [ -L "$libdir/libkyr.so" ] || { echo "libkyr.so or libkyr.so.0 missing"; exit 1; }
for f in bin/kyr share/man/man1/kyr.1.gz share/bash-completion/completions/kyr; do
  [ -e "$usr/$f" ] || { echo "$f missing from the kyr package"; exit 1; }
done
dpkg-deb -f "$work/packages"/kyr_*.deb Depends | grep -q 'libkyr0 (= ' ||
  { echo "kyr does not depend on libkyr0"; exit 1; }
dpkg-deb -f "$work/packages"/libkyr0_*.deb Depends | grep -q 'libc6' ||
  { echo "libkyr0's dependencies were not computed"; exit 1; }
out=$("$usr/bin/kyr" call StripLTBlanks "  a b  ")
[ "$out" = "a b" ] || { echo "the packaged kyr printed '$out'"; exit 1; }

cp -r "$root/examples/consumer" "$work/consumer"
cmake -S "$work/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$usr" \
  -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
out=$(LD_LIBRARY_PATH="$libdir" "$work/cmake-build/consumer")
[ "$out" = "[a b]" ] || { echo "CMake consumer printed '$out'"; exit 1; }

export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046,SC2086
g++ $flags "$work/consumer/main.cpp" -o "$work/pc-consumer" $(pkg-config --cflags --libs kyr)
out=$(LD_LIBRARY_PATH="$libdir" "$work/pc-consumer")
[ "$out" = "[a b]" ] || { echo "pkg-config consumer printed '$out'"; exit 1; }
echo "packages: libkyr0, libkyr-dev and kyr unpack, lintian finds no error, the consumer builds"
