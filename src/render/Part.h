#pragma once
// A timed section of the show. The timeline loads every part before the show starts, then hands each
// frame to the part whose beat range holds the current beat. unload() must tolerate running without
// a successful load(): a failed start-up still unloads every registered part.
#include "engine/core/Object.h"

namespace greyfern {
class Device;
}

namespace selvara {

class Part : public greyfern::Object {
public:
    virtual bool load() = 0;
    virtual void unload() = 0;
    virtual void update(float beat, float frameTime) = 0;
    virtual void render(greyfern::Device& device, float beat, float frameTime) = 0;
};

}  // namespace selvara
