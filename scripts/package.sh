#!/usr/bin/env bash
# Builds the Debian packages libkyr0, libkyr-dev and kyr (and libkyr-doc with --docs)
# with CPack, then checks them with lintian (errors fail; warnings are shown).
# Usage: package.sh [--docs] [--build BUILD_DIR] [OUT_DIR]
#   Without --build, a release tree for the prefix /usr is configured and built in
#   build-package/; with it, that already built tree is packaged as it is.
#   The packages land in OUT_DIR (default: build-package/packages).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
docs=0
build=
while (($#)); do
  case $1 in
    --docs) docs=1 ;;
    --build) build=$2; shift ;;
    *) break ;;
  esac
  shift
done
out=${1:-$root/build-package/packages}

if [ -z "$build" ]; then
  "$root/scripts/setup.sh"
  build=$root/build-package
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKYR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)"
fi
components="runtime;dev;tool"
if ((docs)); then
  "$root/scripts/docs.sh" "$build"
  components+=";doc"
fi

mkdir -p "$out"
rm -f "$out"/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$out/cpack" -D CPACK_COMPONENTS_ALL="$components" \
  >"$out/cpack.log" || { cat "$out/cpack.log" >&2; exit 1; }
mv "$out"/cpack/*.deb "$out/"
rm -rf "$out/cpack"
ls "$out"/*.deb

if command -v lintian >/dev/null; then
  # Errors fail the packaging; warnings and notes are listed for the record.
  report=$(lintian --no-tag-display-limit "$out"/*.deb 2>&1 || true)
  [ -z "$report" ] || echo "$report"
  if grep -q '^E: ' <<<"$report"; then
    echo "package: lintian reports errors" >&2
    exit 1
  fi
  echo "lintian: no errors"
fi
