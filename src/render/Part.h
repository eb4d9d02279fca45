#pragma once
// A timed section of the show. The timeline loads every part before the show starts, then hands each
// frame to the part whose beat range holds the current beat. unload() must tolerate running without
// a successful load(): a failed start-up still unloads every registered part. The effect switches
// (render/EffectSwitches.h) are set before load and say which optional effects the part draws.
#include "engine/core/Object.h"
#include "render/EffectSwitches.h"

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

    // Which switchable effects this part draws; the show sets it before load and keeps it after.
    void setEffects(const EffectSwitches& chosen) { switches = chosen; }
    const EffectSwitches& effects() const { return switches; }

private:
    EffectSwitches switches;
};

}  // namespace selvara
