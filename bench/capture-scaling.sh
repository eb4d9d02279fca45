#!/usr/bin/env bash
# How the capture scales with its processes on this machine: the same stretch rendered to video at
# 640x400, 30 frames per second, with --jobs 1, 2, ... up to the processors this shell may use (or
# the counts given), one line each with frames per second; then the engine's own CPU time per frame
# in every part under Mesa's no-op driver (bench/PassCostBench with GALLIUM_NOOP=1).
#
#   bench/capture-scaling.sh [BUILD_DIR] [FROM] [TO] [JOBS ...]   (default build/release, beats 240 to 256)
#
# Run it under `taskset -c 0,1` to see a 2-core machine. Needs xvfb-run, ffmpeg and a release build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
from=${2:-240}
to=${3:-256}
shift $(( $# < 3 ? $# : 3 ))
cores=$(nproc)
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=($(seq 1 "$cores"))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
echo "capture of beats $from to $to, 640x400 at 30 frames per second, to video; $cores processors"
echo "(the seconds are the whole command: every process loads the show, then the pieces are joined)"
printf '%6s %8s %10s %14s %10s\n' jobs frames seconds "frames/s" speed-up
first=
for j in "${jobs[@]}"; do
  begin=$(date +%s.%N)
  # --jobs 1 is one process with every processor's rasteriser thread, as the capture runs it.
  if ! (cd "$build" && LP_NUM_THREADS=$cores xvfb-run -a ./selvara-capture --from "$from" --to "$to" --fps 30 \
      --size 640x400 --jobs "$j" --out "$out/jobs-$j.mp4") >"$out/jobs-$j.log" 2>&1; then
    echo "capture-scaling: the capture with --jobs $j failed:" >&2
    tail -5 "$out/jobs-$j.log" >&2
    exit 1
  fi
  seconds=$(awk -v b="$begin" -v n="$(date +%s.%N)" 'BEGIN { printf "%.2f", n - b }')
  frames=$(sed -n 's/^\([0-9]*\) frames in [0-9].*/\1/p' "$out/jobs-$j.log" | tail -1)
  rate=$(awk -v f="${frames:-0}" -v s="$seconds" 'BEGIN { printf "%.3f", f / s }')
  first=${first:-$rate}
  awk -v j="$j" -v f="${frames:-0}" -v s="$seconds" -v r="$rate" -v r1="$first" \
    'BEGIN { printf "%6d %8d %10.1f %14.2f %9.2fx\n", j, f, s, r, r / r1 }'
done
if [ -x "$build/bench/PassCostBench" ]; then
  echo
  (cd "$build" && GALLIUM_NOOP=1 xvfb-run -a ./bench/PassCostBench 2>/dev/null)
fi
