#pragma once
// Gives every input and focus notification an empty body, so that a concrete application overrides
// only the ones it reacts to.
#include "app/ApplicationSDL.h"

namespace greyfern {

class ApplicationAdapter : public ApplicationSDL {
public:
    void mouseMove(int x, int y) override {}
    void mouseDown(int x, int y, int button) override {}
    void mouseUp(int x, int y, int button) override {}
    void keyDown(int key, int repeat) override {}
    void keyUp(int key, int repeat) override {}
    void activate() override {}
    void deactivate() override {}
};

}  // namespace greyfern
