#!/usr/bin/env bash
# Renders a beat range of the show on several machines with GNU parallel and joins the pieces here.
#
#   scripts/render-farm.sh --sshlogin LOGIN [--sshlogin LOGIN ...] [--sshloginfile FILE]
#                          --from BEAT --to BEAT --out PATH [--fps N] [--size WxH]
#                          [--quality draft|share|master] [--path DIR] [--pieces N]
#
# Hosts are given in GNU parallel's own syntax (":" is this machine, "8/user@host" a host with 8
# processors); ssh is used as the person has configured it (keys, known hosts, ~/.ssh/config), and
# $PARALLEL_SSH, when set, as GNU parallel itself uses it. Every host needs the same release build of
# the same commit in the folder DIR (default: this checkout's build/release), ffmpeg, xvfb-run and
# glxinfo. Frames differ between Mesa versions, so every host must report the same software renderer
# and Mesa version, or nothing is rendered. Each piece is one capture process with one rasteriser
# thread; a host runs as many at once as it has processors. PATH ending in .mp4 is a video (the
# pieces are encoded on their hosts, joined here without re-encoding, the soundtrack added once);
# anything else a folder of PNG frames.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
die() { echo "render-farm: $*" >&2; exit 1; }
usage() { sed -n '4,7p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

logins=()
from= to= out= fps=30 size=640x400 quality= path="$here/build/release" pieces=
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    --sshlogin|-S) logins+=(--sshlogin "$2") ;;
    --sshloginfile|--slf) logins+=(--sshloginfile "$2") ;;
    --from) from=$2 ;;
    --to) to=$2 ;;
    --out) out=$2 ;;
    --fps) fps=$2 ;;
    --size) size=$2 ;;
    --quality) quality=$2 ;;
    --path) path=$2 ;;
    --pieces) pieces=$2 ;;
    *) usage ;;
  esac
  shift 2
done
[ ${#logins[@]} -gt 0 ] || die "give the hosts with --sshlogin or --sshloginfile (':' is this machine)"
[ -n "$from" ] && [ -n "$to" ] && [ -n "$out" ] || usage
number='^[0-9]+([.][0-9]+)?$'
[[ $from =~ $number && $to =~ $number ]] || die "--from and --to need beats, not '$from' and '$to'"
[[ $fps =~ ^[0-9]+$ && $size =~ ^[0-9]+x[0-9]+$ ]] || die "--fps needs a whole number and --size WxH"
[ -z "$pieces" ] || [[ $pieces =~ ^[1-9][0-9]*$ ]] || die "--pieces needs a whole number above 0"
case "$quality" in ''|draft|share|master) ;; *) die "--quality needs draft, share or master" ;; esac
command -v parallel >/dev/null || die "GNU parallel is needed (Debian package 'parallel')"
[ -x "$here/build/release/selvara-capture" ] || [ -x "$path/selvara-capture" ] ||
  die "no selvara-capture in $path on this machine"
video=false
case "$out" in *.[mM][pP]4) video=true ;; esac
if $video; then command -v ffmpeg >/dev/null || die "ffmpeg is needed to join the video"; fi

# The frames of [from, to) at fps, counted exactly as the capture counts them.
frames=$(awk -v f="$from" -v t="$to" -v r="$fps" 'BEGIN {
  if (!(t > f) || r <= 0) { print 0; exit }
  n = (t - f) * 60 * r / 140; c = int(n); if (c < n) c++
  while (c > 0 && f + (c - 1) * 140 / 60 / r >= t) c--
  while (f + c * 140 / 60 / r < t) c++
  print c }')
[ "$frames" -gt 0 ] || die "--from must come before --to"
[ -n "$pieces" ] || pieces=$(( frames / 60 > 0 ? frames / 60 : 1 ))
[ "$pieces" -le "$frames" ] || pieces=$frames

q() { printf '%q' "$1"; }
qpath=$(q "$path")
checklog=$(mktemp)
trap 'rm -f "$checklog"' EXIT

# Every host: the build is there and the software renderer is the same.
if ! check=$(parallel --will-cite --nonall --keep-order --tag "${logins[@]}" \
  "cd $qpath && test -x ./selvara-capture && LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -n \$((400 + \$\$ % 500)) glxinfo -B 2>/dev/null |
     grep -E 'OpenGL (renderer|core profile version) string'" 2>"$checklog"); then
  sed 's/^/  /' "$checklog" >&2
  die "a host has no selvara-capture in $path, no ssh login, or no display for glxinfo (above); refusing to render"
fi
reference= reference_host=
while IFS= read -r host; do
  [ -n "$host" ] || continue
  said=$(printf '%s\n' "$check" | awk -F'\t' -v h="$host" '$1 == h { $1 = ""; sub(/^ /, ""); print }')
  [ -n "$said" ] || die "host '$host' has no selvara-capture in $path, or no display for glxinfo; refusing to render"
  if [ -z "$reference_host" ]; then
    reference=$said reference_host=$host
  elif [ "$said" != "$reference" ]; then
    die "host '$host' reports $(printf '%s' "$said" | tr '\n' ';') but '$reference_host' reports $(printf '%s' "$reference" | tr '\n' ';'); frames differ between renderers and Mesa versions, so nothing was rendered"
  fi
done < <(printf '%s\n' "$check" | cut -f1 | awk '!seen[$0]++')
[ -n "$reference_host" ] || die "no host answered"
echo "render-farm: every host reports $(printf '%s' "$reference" | tr '\n' ';')" >&2

work=$(mktemp -d "${TMPDIR:-/tmp}/selvara-farm-XXXXXX")
trap 'rm -rf "$work" "$checklog"' EXIT
qwork=$(q "$work")
ext=
$video && ext=.mp4

# One line a piece: its number, first frame and frame count.
for ((k = 0; k < pieces; k++)); do
  count=$(( frames / pieces + (k < frames % pieces ? 1 : 0) ))
  first=$(( k * (frames / pieces) + (k < frames % pieces ? k : frames % pieces) ))
  printf '%d %d %d\n' "$k" "$first" "$count"
done > "$work/pieces.txt"

options="--from $(q "$from") --to $(q "$to") --fps $(q "$fps") --size $(q "$size")"
[ -z "$quality" ] || options+=" --quality $(q "$quality")"
# Each piece on some host: one rasteriser thread, its own virtual display and work folder; what it
# made comes back as a tar stream on standard output (GNU parallel hands each job's output over whole)
# and the host's copy is removed.
remote='d=$(mktemp -d) && { cd '"$qpath"' && LP_NUM_THREADS=1 LIBGL_ALWAYS_SOFTWARE=1 '\
'xvfb-run -a -n $((300 + {1})) -s "-screen 0 640x480x24" ./selvara-capture '"$options"' --jobs 1 '\
'--piece {2},{3},1 --out "$d/piece-{1}'"$ext"'" >/dev/null && tar -C "$d" -cf - "piece-{1}'"$ext"'"; }; '\
's=$?; rm -rf "$d"; exit $s'
echo "render-farm: $frames frames in $pieces pieces" >&2
set +e
parallel --will-cite "${logins[@]}" --colsep ' ' --halt now,fail=1 "$remote" < "$work/pieces.txt" |
  tar -x -i -C "$work" -f -
status=("${PIPESTATUS[@]}")
set -e
[ "${status[0]}" -eq 0 ] || die "a piece failed (its message is above); nothing was written to $out"
[ "${status[1]}" -eq 0 ] || die "the pieces did not come back whole; nothing was written to $out"

if $video; then
  soundtrack="$path/data/Selvara-Skaldmere.mp3"
  [ -f "$soundtrack" ] || soundtrack="$here/build/release/data/Selvara-Skaldmere.mp3"
  while read -r k first count; do
    [ -f "$work/piece-$k.mp4" ] || die "piece $k did not come back"
    printf "file 'piece-%s.mp4'\nduration %s\n" "$k" "$(awk -v c="$count" -v r="$fps" 'BEGIN { printf "%.6f", c / r }')"
  done < "$work/pieces.txt" > "$work/list.txt"
  start=$(awk -v f="$from" 'BEGIN { printf "%.6f", f / (140 / 60) }')
  length=$(awk -v c="$frames" -v r="$fps" 'BEGIN { printf "%.6f", c / r }')
  ffmpeg -hide_banner -nostdin -loglevel error -y -f concat -i "file:$work/list.txt" \
    -ss "$start" -t "$length" -i "file:$soundtrack" -map 0:v:0 -map 1:a:0 -c:v copy -c:a aac -b:a 192k \
    -movflags +faststart "file:$work/joined.mp4" || die "joining the pieces failed"
  mv -f "$work/joined.mp4" "$out"
else
  mkdir -p "$out"
  for ((k = 0; k < pieces; k++)); do
    [ -d "$work/piece-$k" ] || die "piece $k did not come back"
    find "$work/piece-$k" -maxdepth 1 -name 'frame-*.png' -exec mv -f -t "$out" {} +
  done
fi
echo "render-farm: wrote $out" >&2
