#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/<flavour>.
#   scripts/build.sh release   optimised, for playing and capturing the show
#   scripts/build.sh test      with AddressSanitizer and UndefinedBehaviorSanitizer, for the tests
#   scripts/build.sh fuzz      clang with libFuzzer, for the fuzz targets
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
dir="$root/build/$flavour"
case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=Release -DSELVARA_TESTS=OFF -DSELVARA_BENCH=ON) ;;
  test)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVARA_SANITIZE=ON -DSELVARA_BENCH=ON) ;;
  fuzz)    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVARA_FUZZ=ON -DSELVARA_TESTS=OFF -DSELVARA_BENCH=OFF
                 -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour: $flavour (release, test or fuzz)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
if [ "$flavour" = fuzz ]; then
  cmake --build "$dir" --parallel "$(nproc)" --target fuzzers
else
  cmake --build "$dir" --parallel "$(nproc)"
fi
