#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzz targets (clang) and the
# benchmarks need, when missing. The library's and its plug-ins' own packages come from
# cmake/external-packages.txt (second column); the others below are tools, test and
# benchmark peers (zlib, OpenSSL, RE2, ISA-L; ripgrep and GNU time for the tool's
# benchmark script), the font and MIME data the tests read, Xvfb and xdotool, which
# drive the save dialog in its test, the print server (cupsd, lpadmin) of the printing
# tests, poppler's pdfinfo and pdftoppm, which read the PDF files of the Cairo canvas and
# of the print server, and the documentation and packaging tools (Doxygen, Graphviz,
# groff, dpkg-dev, lintian, bash-completion).
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev valgrind
  fonts-dejavu-core shared-mime-info
  libre2-dev zlib1g-dev libssl-dev libisal-dev
  ripgrep time
  xvfb xdotool x11-apps
  cups cups-client poppler-utils
  doxygen graphviz groff-base man-db dpkg-dev fakeroot file lintian bash-completion
)
while read -r _ debian _; do
  packages+=("$debian")
done < <(grep -v '^#' "$(dirname "$0")/../cmake/external-packages.txt" | grep -v '^[[:space:]]*$')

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
