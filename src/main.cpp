// Process entry: the show runs and the process exits with 0 whatever happened.
#include <SDL2/SDL.h>

#include "demo/Selvara.h"

int main() {
    auto* show = new selvara::Selvara();
    show->run();
    delete show;
    SDL_Quit();
    return 0;
}
