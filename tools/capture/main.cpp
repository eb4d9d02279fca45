// selvara-capture: renders chosen beats of the show to PNG files, or a beat range to a video with the
// soundtrack. `selvara-capture --help` lists the options.
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Capture.h"
#include "engine/core/HeapRetention.h"

int main(int argc, char** argv) {
    greyfern::retainFreedHeap();
    // A capture reads no window events: left to SDL, Ctrl-C and SIGTERM would become a quit event
    // nobody reads and the capture would run on. Without SDL's handlers they end it as they end any
    // command (a capture of several processes catches them itself and stops every piece).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = selvara::runCapture(args);
    SDL_Quit();
    return code;
}
