#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz targets (clang) and the
# benchmarks need, when missing. zlib, OpenSSL, RE2 and ISA-L are only peers of tests and
# benchmarks; the library itself links libpng, FreeType, fontconfig and GIO. GTK 3 is
# needed by the save-dialog plug-in only; Xvfb and xdotool drive that dialog in its test.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind
  libpng-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libre2-dev zlib1g-dev libssl-dev libisal-dev
  libglib2.0-dev shared-mime-info libgtk-3-dev xvfb xdotool x11-apps
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
