#pragma once
// The folder of the running test executable, where the build lays out the data folder and the
// show's executables beside it.
#include <SDL.h>

#include <string>

namespace selvara::test {

inline std::string executableDirectory() {
    char* base = SDL_GetBasePath();
    std::string directory = base ? base : "./";
    SDL_free(base);
    return directory;
}

}  // namespace selvara::test
