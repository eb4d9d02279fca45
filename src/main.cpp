// Process entry: the show runs and the process exits with 0 whatever happened.
#include <SDL2/SDL.h>

#include <cstdio>

#include "demo/Selvara.h"

#include <unistd.h>

int main() {
    // The show reads every file as "data/..." beside its executable, wherever it is started from.
    if (char* base = SDL_GetBasePath()) {
        if (chdir(base) != 0) perror("selvara: cannot enter the executable's directory");
        SDL_free(base);
    }
    auto* show = new selvara::Selvara();
    show->run();
    delete show;
    SDL_Quit();
    return 0;
}
