#!/usr/bin/env bash
# Builds the show and plays it. Without a display it renders the whole show to a video instead:
# build/release/selvara.mp4 at 640x400 and 30 frames per second, with the soundtrack.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release
cd "$root/build/release"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./selvara
fi
echo "No display: rendering the show to a video instead."
export LIBGL_ALWAYS_SOFTWARE=1
# The capture runs one process per processor, each with its own rasteriser thread and encoder;
# with --jobs 1 this is the one process's rasteriser thread count.
export LP_NUM_THREADS=${LP_NUM_THREADS:-$(nproc)}
xvfb-run -a -s "-screen 0 1280x800x24" ./selvara-capture --from 0 --to 614 --fps 30 --size 640x400 --out selvara.mp4
echo "The show is in $root/build/release/selvara.mp4"
