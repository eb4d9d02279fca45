#pragma once
// Which of SDL's video drivers the show asks for. In a Wayland session the show is a Wayland client,
// with X11 as the fallback; SDL_VIDEODRIVER in the environment still decides when it is set.
namespace greyfern {

// Sets SDL's video driver hint; call before SDL's video starts.
void chooseVideoDriver();

// True when the Wayland display the environment names answers and offers a seat. SDL 2.26 cannot start
// its Wayland driver on a compositor without a seat (it fails inside its own start-up), so such a
// display is left to X11.
bool waylandDisplayHasSeat();

}  // namespace greyfern
