#!/usr/bin/env bash
# Size and picture quality of each --quality choice: a stretch of every part captured as PNG frames
# and as a video at each choice, the video's frames compared with the PNG frames (PSNR over Y, U and
# V of the frames as the encoder sees them), the size scaled to the whole show.
#   bench/video-quality.sh [BEATS_PER_PART] [WxH] [FPS]     (defaults: 8, 640x400, 30)
# Needs the release build and ffmpeg; prints one line per choice.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
beats=${1:-8}
size=${2:-640x400}
fps=${3:-30}
capture="$root/build/release/selvara-capture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
run() { xvfb-run -a -s "-screen 0 1280x800x24" "$capture" "$@" 2>/dev/null; }
# A stretch from the middle of each part.
starts=(60 170 280 390 460 526 584)
for q in png draft share master; do
  for s in "${starts[@]}"; do
    to=$(awk -v s="$s" -v b="$beats" 'BEGIN { print s + b }')
    if [ "$q" = png ]; then
      run --from "$s" --to "$to" --fps "$fps" --size "$size" --out "$work/png-$s"
    else
      run --from "$s" --to "$to" --fps "$fps" --size "$size" --quality "$q" --out "$work/$q-$s.mp4"
    fi
  done
done
seconds=$(awk -v n="${#starts[@]}" -v b="$beats" 'BEGIN { print n * b * 60 / 140 }')
for q in draft share master; do
  bytes=0
  psnr_sum=0
  for s in "${starts[@]}"; do
    bytes=$((bytes + $(stat -c %s "$work/$q-$s.mp4")))
    # The PNG frames through the same conversion to 4:2:0 as the video, then compared.
    p=$(ffmpeg -hide_banner -nostats -framerate "$fps" -i "$work/png-$s/frame-%06d.png" -i "$work/$q-$s.mp4" \
          -lavfi "[0:v]format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]psnr" -f null - 2>&1 |
        sed -n 's/.* average:\([0-9.inf]*\).*/\1/p' | tail -1)
    psnr_sum=$(awk -v a="$psnr_sum" -v p="$p" 'BEGIN { print a + p }')
  done
  awk -v q="$q" -v b="$bytes" -v t="$seconds" -v p="$psnr_sum" -v n="${#starts[@]}" -v show=263.1 'BEGIN {
    printf "%-7s %6.2f Mbit/s  whole show about %5.1f MB  PSNR %.2f dB (mean of %d stretches)\n",
      q, b * 8 / t / 1e6, b / t * show / 1e6, p / n, n }'
done
