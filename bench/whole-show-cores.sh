#!/usr/bin/env bash
# The whole headless render as the play command runs it (640x400, 30 frames per second, to video,
# the capture's own defaults), timed for one or more builds, each held to CORES processors. Builds
# given together run at the same time, each on processors of its own, so the machine's drift
# weighs on all of them alike; prints one line per build: seconds, CPU share, peak memory, frames
# and the video's size.
#
#   bench/whole-show-cores.sh [--cores N] [--from A] [--to B] BUILD_DIR [BUILD_DIR ...]
#
# A build is held to its processors by a cpuset control group where this shell may make one (as
# root), which no thread of the capture can widen; elsewhere by taskset, which a capture that sets
# its own threads' processors can leave (then the figure is not a figure for N processors, and
# the script says so).
#
# Needs xvfb-run, ffmpeg, /usr/bin/time and release builds with their data/.
set -euo pipefail
cores=2 from=0 to=614
builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --from) from=$2; shift 2 ;;
    --to) to=$2; shift 2 ;;
    -*) echo "usage: $0 [--cores N] [--from A] [--to B] BUILD_DIR [BUILD_DIR ...]" >&2; exit 2 ;;
    *) builds+=("$(cd "$1" && pwd)"); shift ;;
  esac
done
[ ${#builds[@]} -gt 0 ] || { echo "$0: no build given" >&2; exit 2; }
available=($(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (c = $1; c <= $2; ++c) print c; else print $1 }'))
if [ $((cores * ${#builds[@]})) -gt ${#available[@]} ]; then
  echo "$0: ${#builds[@]} builds of $cores processors need $((cores * ${#builds[@]})), this shell has ${#available[@]}" >&2
  exit 2
fi

cpusetRoot=""
if [ -w /sys/fs/cgroup/cpuset ] && [ -f /sys/fs/cgroup/cpuset/cpuset.cpus ]; then
  cpusetRoot=/sys/fs/cgroup/cpuset
elif [ -w /sys/fs/cgroup ] && grep -qw cpuset /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
  echo +cpuset > /sys/fs/cgroup/cgroup.subtree_control 2>/dev/null && cpusetRoot=/sys/fs/cgroup
fi
[ -n "$cpusetRoot" ] || echo "$0: no cpuset to hold the builds; taskset is used, which a capture may widen" >&2

out=$(mktemp -d)
groups=()
cleanup() {
  for group in "${groups[@]}"; do rmdir "$group" 2>/dev/null || true; done
  rm -rf "$out"
}
trap cleanup EXIT
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy

# run INDEX BUILD PROCESSORS: the play command's capture of BUILD on PROCESSORS ("4,5").
run() {
  local index=$1 build=$2 processors=$3
  if [ -n "$cpusetRoot" ]; then
    local group="$cpusetRoot/selvara-bench-$$-$index"
    echo "$BASHPID" > "$group/cgroup.procs"
  fi
  cd "$build"
  LP_NUM_THREADS=$cores taskset -c "$processors" /usr/bin/time -f "%e %P %M" -o "$out/$index.time" \
    xvfb-run -a -s "-screen 0 1280x800x24" ./selvara-capture --from "$from" --to "$to" --fps 30 --size 640x400 \
    --out "$out/$index.mp4" > "$out/$index.log" 2>&1
}

pids=()
for index in "${!builds[@]}"; do
  processors=$(IFS=,; echo "${available[*]:$((index * cores)):$cores}")
  if [ -n "$cpusetRoot" ]; then
    group="$cpusetRoot/selvara-bench-$$-$index"
    mkdir "$group"
    groups+=("$group")
    echo "$processors" > "$group/cpuset.cpus"
    cat "$cpusetRoot/cpuset.mems" > "$group/cpuset.mems" 2>/dev/null || true
  fi
  run "$index" "${builds[$index]}" "$processors" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done

echo "whole show, beats $from to $to, 640x400 at 30 frames per second, $cores processors per build"
printf '%-40s %10s %8s %10s %8s %10s\n' build seconds CPU "peak MB" frames "video MB"
for index in "${!builds[@]}"; do
  # GNU time puts "Command exited with non-zero status N" above its figures when the capture fails.
  seconds=- cpu=- kilobytes=0
  read -r seconds cpu kilobytes < <(tail -n 1 "$out/$index.time" 2>/dev/null) || true
  [[ $kilobytes =~ ^[0-9]+$ ]] || kilobytes=0
  frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 \
    "$out/$index.mp4" 2>/dev/null || echo "-")
  size=$(stat -c %s "$out/$index.mp4" 2>/dev/null || echo 0)
  printf '%-40s %10s %8s %10d %8s %10.1f\n' "${builds[$index]}" "$seconds" "$cpu" $((kilobytes / 1024)) "$frames" \
    "$(awk -v s="$size" 'BEGIN { print s / 1048576 }')"
done
[ "$failed" -eq 0 ] || {
  for index in "${!builds[@]}"; do
    grep -q 'non-zero status' "$out/$index.time" 2>/dev/null || continue
    echo "$0: the capture of ${builds[$index]} failed; its log:" >&2
    tail -n 20 "$out/$index.log" >&2
  done
  exit 1
}
