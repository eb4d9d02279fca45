// selvara-capture: renders chosen beats of the show to PNG files, or a beat range to a video with the
// soundtrack. `selvara-capture --help` lists the options.
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "Capture.h"
#include "engine/core/HeapRetention.h"

int main(int argc, char** argv) {
    greyfern::retainFreedHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    const int code = selvara::runCapture(args);
    SDL_Quit();
    return code;
}
