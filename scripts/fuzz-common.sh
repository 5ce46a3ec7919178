# Shared by fuzz.sh and fuzz-replay.sh (sourced): builds the libFuzzer targets with clang
# in build-fuzz and lists them.
#   fuzz_build [NAME...]  configures and builds every target (or the named ones); sets
#                     FUZZ_NAMES (the names of the fuzz/<name>_fuzz.cpp files) and
#                     FUZZ_BINARIES (their programs)
#   fuzz_corpus NAME  the seed corpus and regression inputs of a target: fuzz/corpus/NAME
# Every run uses the same limits, so that what one finds the other reproduces.
FUZZ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FUZZ_BUILD="$FUZZ_ROOT/build-fuzz"
FUZZ_LIMITS=(-rss_limit_mb=2048 -timeout=30 -malloc_limit_mb=2048)

fuzz_build() {
  "$FUZZ_ROOT/scripts/setup.sh" >&2
  CC=clang CXX=clang++ cmake -S "$FUZZ_ROOT" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKYR_BUILD_FUZZ=ON -DKYR_BUILD_TESTS=OFF >/dev/null
  local targets
  mapfile -t targets < <(cmake --build "$FUZZ_BUILD" --target help | sed -n 's/^\.\.\. \(.*_fuzz\)$/\1/p' | sort)
  if (($#)); then
    local wanted=" $* " t kept=()
    for t in "${targets[@]}"; do [[ $wanted == *" ${t%_fuzz} "* ]] && kept+=("$t"); done
    targets=("${kept[@]}")
  fi
  if ((${#targets[@]} == 0)); then
    echo "fuzz: no fuzz targets are declared" >&2
    return 1
  fi
  cmake --build "$FUZZ_BUILD" -j "$(nproc)" --target "${targets[@]}" >&2
  FUZZ_NAMES=()
  FUZZ_BINARIES=()
  local t bin
  for t in "${targets[@]}"; do
    bin=$(find "$FUZZ_BUILD" -name "$t" -type f -perm -u+x | head -n 1)
    [ -n "$bin" ] || { echo "fuzz: $t was not built" >&2; return 1; }
    FUZZ_NAMES+=("${t%_fuzz}")
    FUZZ_BINARIES+=("$bin")
  done
}

fuzz_corpus() {
  echo "$FUZZ_ROOT/fuzz/corpus/$1"
}
