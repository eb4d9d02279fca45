#!/usr/bin/env bash
# Renders the whole show as one storyboard sheet, one frame every 8 beats, from the release build.
#   scripts/storyboard.sh                      docs/storyboard.png, the small palette copy the README
#                                              shows (kept under 300 KB)
#   scripts/storyboard.sh FILE.png [OPTIONS]   any other sheet; OPTIONS go to selvara-capture, e.g.
#                                              --size 320x200 or --from 224 --to 354 --every 2
# Without a display it runs under xvfb-run with the software renderer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
capture="$root/build/release/selvara-capture"
if [ ! -x "$capture" ]; then
  echo "storyboard: no $capture; run scripts/build.sh release first" >&2
  exit 1
fi

readmeCopy=0
if [ $# -eq 0 ]; then
  readmeCopy=1
  mkdir -p "$root/docs"
  out="$root/docs/storyboard.png"
  options=(--size 128x80 --colours 32)
else
  out=$1
  shift
  options=("$@")
fi

run=()
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a env LIBGL_ALWAYS_SOFTWARE=1)
fi
"${run[@]}" "$capture" --sheet "$out" "${options[@]}"

if [ "$readmeCopy" = 1 ]; then
  bytes=$(stat -c %s "$out")
  if [ "$bytes" -gt 300000 ]; then
    echo "storyboard: $out is $bytes bytes, more than the 300 KB the README copy may take" >&2
    exit 1
  fi
fi
