#pragma once
// The audio output: SDL's default playback device, opened once during loading at 44100 Hz, 16-bit
// stereo, and started at once (it plays silence until a song queues samples). Its latency is the
// duration of the device buffer: a sample handed to the device is heard that many milliseconds later.
// Main thread only; a song holds a reference to the device it plays on.
#include <SDL2/SDL_audio.h>

#include <cstdint>

#include "engine/core/Object.h"

namespace greyfern {

class SoundDevice : public Object {
public:
    ~SoundDevice() override;

    // Opens and starts the default output. False (and nothing left open) when there is no device.
    bool initialize(int frequency = 44100);

    bool initialized() const { return isInitialized; }
    int32_t latencyMs() const { return latency; }
    SDL_AudioDeviceID id() const { return device; }
    // The format the device really runs at: what songs convert their samples to.
    const SDL_AudioSpec& format() const { return obtained; }

private:
    int32_t latency = 0;
    bool isInitialized = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec obtained{};
};

}  // namespace greyfern
