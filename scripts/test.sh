#!/usr/bin/env bash
# Builds the project and runs every test: unit, GL and end-to-end tests under a virtual display with
# Mesa's software renderer and SDL's dummy audio driver, the Debian package's checks, then each fuzz
# target for a short time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" test

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
# Mesa and the X libraries keep some allocations for the life of the process; they are not ours.
# One test, a whole-show capture, turns leak detection on with suppressions for just those libraries
# (tests/support/lsan.supp; its environment is set in tests/CMakeLists.txt).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cd "$root/build/test"
rm -f broken-data-shard-*.txt
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure --parallel "$(nproc)"
# The broken-data table runs in shards; each leaves "<cases> <detected> <undetectable>" behind.
cat broken-data-shard-*.txt 2>/dev/null | awk '{ c += $1; d += $2; u += $3 } END { if (NR) printf "broken data files: %d cases, %d failures detected, %d cases that cannot be detected\n", c, d, u }'

# The Debian package: built from the release build, checked, installed, run and removed.
"$root/scripts/package-test.sh"

"$root/scripts/build.sh" fuzz
"$root/scripts/fuzz.sh" "${SELVARA_FUZZ_SECONDS:-30}"
