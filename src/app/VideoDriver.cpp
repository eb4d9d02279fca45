/*
 * Steers SDL towards Wayland or X11 from two environment variables and a short-lived probe
 * connection of its own, which is closed again before SDL opens one.
 */
#include "app/VideoDriver.h"

#include <SDL2/SDL.h>
#include <wayland-client.h>

#include <cstdlib>
#include <cstring>

namespace greyfern {

bool waylandDisplayHasSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    bool seat = false;
    static const wl_registry_listener listener = {
        [](void* found, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(found) = true;
        },
        [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &seat);
    // Globals reach the listener only while events are dispatched; after this round trip the
    // announced ones have been seen, so seat is final.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return seat;
}

void chooseVideoDriver() {
    if (std::getenv("SDL_VIDEODRIVER") || !std::getenv("WAYLAND_DISPLAY")) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, waylandDisplayHasSeat() ? "wayland,x11" : "x11");
}

}  // namespace greyfern
