#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for the given number of seconds each (default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shopt -s nullglob
targets=("$root"/build/fuzz/fuzz/*Fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz targets built."
  exit 0
fi
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  # Seed inputs kept in the tree (read only; new finds go to the build corpus).
  seeds=()
  [ -d "$root/tests/fuzz/corpus/$name" ] && seeds=("$root/tests/fuzz/corpus/$name")
  echo "Fuzzing $name for ${seconds}s"
  # A single allocation of a gigabyte is a count a loader took from its input unchecked.
  "$target" -max_total_time="$seconds" -malloc_limit_mb=1024 -print_final_stats=0 "$corpus" "${seeds[@]}" 2>"$root/build/fuzz/$name.log" ||
    { tail -n 60 "$root/build/fuzz/$name.log"; echo "$name found a fault" >&2; exit 1; }
done
