#!/usr/bin/env bash
# The show as a native Wayland client: a compositor started here, with nothing but Mesa's software
# renderer, and the show run against it windowed and full screen for one beat each, with and without an
# X display beside it; when the Wayland display is not there or gives no OpenGL window, the show falls
# back to X11.
#   wayland-show.sh SELVARA
# weston runs nested in the test's X server (its X11 backend, pixman renderer): its headless backend
# offers no seat, and SDL 2.26 cannot start its Wayland driver on a compositor without one; the show
# leaves such a compositor to X11, which the last case checks.
# Exits with 77 (skipped) and the reason when this machine cannot run a compositor.
set -uo pipefail
show=$1
skip() { echo "SKIPPED: $*"; exit 77; }
command -v weston >/dev/null || skip "weston is not installed (scripts/install-deps.sh installs it)"
[ -n "${DISPLAY:-}" ] || skip "no X display to host the compositor (run under xvfb-run)"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/selvara-wayland.XXXXXX")
chmod 700 "$runtime"
socket=selvara-test
XDG_RUNTIME_DIR=$runtime weston --backend=x11-backend.so --use-pixman --width=1280 --height=800 \
    --socket=$socket --idle-time=0 --no-config --log="$runtime/weston.log" &
compositor=$!
cleanup() { kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null; rm -rf "$runtime"; }
trap cleanup EXIT
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$compositor" 2>/dev/null || break
    sleep 0.1
done
[ -S "$runtime/$socket" ] || skip "weston did not start: $(tail -n 3 "$runtime/weston.log" | tr '\n' ' ')"

failures=0
# play EXPECTED_DRIVER EXPECTED_MODE [-u VAR | VAR=VALUE]... -- [OPTION...]: one beat of the show.
play() {
    local driver=$1 mode=$2; shift 2
    local unset=() environment=()
    while [ "$1" != -- ]; do
        if [ "$1" = -u ]; then unset+=(-u "$2"); shift; else environment+=("$1"); fi
        shift
    done
    shift
    local log="$runtime/show.log"
    env "${unset[@]}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=$socket "${environment[@]}" \
        "$show" --no-dialog --mute --verbose --from 600 --to 601 "$@" >"$log" 2>&1
    local status=$?
    if [ $status -ne 0 ] || ! grep -q "^selvara: video driver $driver, $mode$" "$log" ||
       ! grep -q "^selvara: the show ends at beat" "$log"; then
        echo "FAILED: ${unset[*]} ${environment[*]} $* (exit $status; wanted $driver, $mode):"
        sed 's/^/    /' "$log"
        failures=$((failures + 1))
    else
        echo "ok: ${unset[*]} ${environment[*]} $* -> $driver, $mode"
    fi
}
play wayland "in a window" -u DISPLAY -- --window --size 320x200
play wayland "full screen" -u DISPLAY -- --fullscreen --size 1280x800
play wayland "in a window" -- --window --size 320x200
play x11 "in a window" WAYLAND_DISPLAY=selvara-absent -- --window --size 320x200
# A Wayland display that gives no OpenGL window (here: no EGL library to load) leaves the show to X11.
play x11 "in a window" SDL_VIDEO_EGL_DRIVER=/nonexistent/libEGL.so.1 -- --window --size 320x200

# A compositor without a seat (weston's headless backend) is left to X11.
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=$socket-seatless --idle-time=0 \
    --no-config --log="$runtime/weston-seatless.log" &
seatless=$!
for _ in $(seq 100); do
    [ -S "$runtime/$socket-seatless" ] && break
    kill -0 $seatless 2>/dev/null || break
    sleep 0.1
done
if [ -S "$runtime/$socket-seatless" ]; then
    play x11 "in a window" WAYLAND_DISPLAY=$socket-seatless -- --window --size 320x200
else
    echo "not checked: the headless weston did not start"
fi
kill $seatless 2>/dev/null; wait $seatless 2>/dev/null
exit $((failures > 0))
