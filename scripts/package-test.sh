#!/usr/bin/env bash
# Builds the Debian package from the release build and checks it as a user meets it: lintian finds no
# error, the desktop entry and the metainfo validate, the manual pages name every option of --help; then
# apt installs it (pulling what it depends on), the installed show checks its data and the installed
# capture renders one frame from another working directory, and once the package is removed nothing it
# installed is left. However the script ends, the package it installed is removed again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
"$root/scripts/build.sh" release
cmake --build "$build" --target package >/dev/null

version=$(sed -n 's/^project(Selvara VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$build/selvara_${version}_amd64.deb"
fail() { echo "package test: $*" >&2; exit 1; }
[ -f "$deb" ] || fail "no $deb after building the package target"
echo "package test: $(basename "$deb"), $(du -k "$deb" | cut -f1) KB"

lintian --fail-on error "$deb" || fail "lintian found errors in $deb"
desktop-file-validate "$build/packaging/selvara.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$build/packaging/org.selvara.Selvara.metainfo.xml" >/dev/null ||
    fail "the metainfo does not validate"
for program in selvara selvara-capture; do
    for option in $("$build/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qF -- "${option//-/\\-}" "$build/packaging/$program.6" || fail "$program.6 does not name $option"
    done
done

export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
work=$(mktemp -d)
installed=0
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
finish() {
    if [ "$installed" = 1 ]; then "${sudo_cmd[@]}" apt-get remove --purge -y -q selvara >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap finish EXIT

# Neither beside the executable nor in an installed tree: the message names both places.
mkdir -p "$work/moved/games"
cp "$build/selvara" "$work/moved/games/"
if xvfb-run -a "$work/moved/games/selvara" --check >"$work/missing.log" 2>&1; then
    fail "selvara --check passed without a data folder"
fi
grep -qF "$work/moved/games/data or at $work/moved/share/games/selvara/data" "$work/missing.log" ||
    fail "the missing data folder message does not name both places: $(cat "$work/missing.log")"

if dpkg-query -W -f='${Status}' selvara 2>/dev/null | grep -q 'install ok installed'; then
    echo "package test: SKIPPED installing, selvara is already installed on this machine"
    exit 0
fi
if [ ${#sudo_cmd[@]} -gt 0 ] && ! sudo -n true 2>/dev/null; then
    echo "package test: SKIPPED installing, it needs root (or sudo without a password)"
    exit 0
fi
installed=1
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "$deb" \
    >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt could not install $deb"; }
files=$(dpkg-query -L selvara)

cd "$work"
[ "$(/usr/games/selvara --version | head -n 1)" = "selvara (Selvara) $version" ] || fail "selvara --version"
[ "$(/usr/games/selvara-capture --version | head -n 1)" = "selvara-capture (Selvara) $version" ] ||
    fail "selvara-capture --version"
xvfb-run -a /usr/games/selvara --check >"$work/check.log" 2>&1 ||
    { cat "$work/check.log"; fail "the installed selvara --check failed"; }
xvfb-run -a /usr/games/selvara-capture --beats 600 --size 160x100 --out frames >"$work/capture.log" 2>&1 ||
    { cat "$work/capture.log"; fail "the installed selvara-capture failed"; }
[ "$(head -c 4 frames/beat-600.000.png | tail -c 3)" = PNG ] || fail "no frame from the installed capture"
cd "$root"

"${sudo_cmd[@]}" apt-get remove --purge -y -q selvara >/dev/null
installed=0
left=()
while IFS= read -r path; do
    [ -e "$path" ] || continue
    # Folders other packages own stay, as they should.
    if [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
    left+=("$path")
done <<<"$files"
[ ${#left[@]} -eq 0 ] || fail "left after removing the package: ${left[*]}"
echo "package test: built, checked, installed, ran from $work, removed cleanly"
