#!/usr/bin/env bash
# How long the headless whole-show render (scripts/play.sh without a display: 640x400, 30 frames per
# second, to video) takes on this machine, estimated from measured ranges: for every part, COUNT
# stretches of SPAN beats spread evenly over the part are captured to video
# through the same path as the full render, less the time of a one-frame capture at the same place
# (the show's load), and the part's time is its frame count times the mean time per frame measured.
# Prints one line per part and the total.
#
#   bench/show-render-time.sh [BUILD_DIR] [SPAN] [COUNT]      (default build/release, 1 beat, 6 stretches)
#
# A part's cost changes with what its cameras see (the Intro's cloud fills the screen at some beats
# and not at others), so more, shorter stretches estimate it better than a few long ones.
#
# Needs xvfb-run, ffmpeg and a release build with its data/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
span=${2:-1}
count=${3:-6}
fps=30
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
export LP_NUM_THREADS=${LP_NUM_THREADS:-$(nproc)}
total=0
printf '%-12s %8s %14s %12s\n' part frames "s per frame" "minutes"
# The part table: name, first beat, last beat.
while read -r name start end; do
  seconds=0 frames=0
  for at in $(awk -v n="$count" 'BEGIN { for (k = 0; k < n; ++k) printf "%.4f ", (k + 0.5) / n }'); do
    from=$(awk -v s="$start" -v e="$end" -v a="$at" 'BEGIN { printf "%.2f", s + (e - s) * a }')
    to=$(awk -v f="$from" -v n="$span" 'BEGIN { printf "%.2f", f + n }')
    one=$(awk -v f="$from" 'BEGIN { printf "%.2f", f + 0.05 }')
    for range in "$one" "$to"; do
      begin=$(date +%s.%N)
      count=$(cd "$build" && xvfb-run -a ./selvara-capture --from "$from" --to "$range" --fps $fps --size 640x400 \
        --out "$out/$name-$at.mp4" 2>&1 | sed -n 's/^\([0-9]*\) frames in.*/\1/p')
      elapsed=$(awk -v b="$begin" -v n="$(date +%s.%N)" 'BEGIN { print n - b }')
      if [ "$range" = "$one" ]; then
        seconds=$(awk -v s="$seconds" -v e="$elapsed" 'BEGIN { print s - e }')
        frames=$((frames - count))
      else
        seconds=$(awk -v s="$seconds" -v e="$elapsed" 'BEGIN { print s + e }')
        frames=$((frames + count))
      fi
    done
  done
  partFrames=$(awk -v s="$start" -v e="$end" -v f=$fps 'BEGIN { printf "%d", (e - s) * 60 / 140 * f }')
  perFrame=$(awk -v s="$seconds" -v f="$frames" 'BEGIN { print s / f }')
  minutes=$(awk -v p="$perFrame" -v n="$partFrames" 'BEGIN { printf "%.1f", p * n / 60 }')
  total=$(awk -v t="$total" -v m="$minutes" 'BEGIN { print t + m }')
  printf '%-12s %8d %14.3f %12s\n' "$name" "$partFrames" "$perFrame" "$minutes"
done < <(sed -n 's/^ *{"\([A-Za-z]*\)", \([0-9.]*\)f, \([0-9.]*\)f,.*/\1 \2 \3/p' "$root/src/demo/PartTable.h")
printf '%-12s %8s %14s %12.1f\n' total "" "" "$total"
