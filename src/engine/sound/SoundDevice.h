#pragma once
// The audio output: SDL's default playback device, opened once during loading at 44100 Hz, 16-bit
// stereo, and started at once. SDL's audio thread pulls every buffer through this device's callback,
// which hands it to the one source attached (a playing song) or fills it with silence. Its latency is
// the duration of the device buffer: a sample handed to the device is heard that many milliseconds
// later. Main thread only, apart from the callback; a song holds a reference to the device it plays on,
// so the device outlives every source attached to it.
#include <SDL2/SDL_audio.h>

#include <cstdint>

#include "engine/core/Object.h"

namespace greyfern {

class SoundDevice : public Object {
public:
    // Fills `bytes` bytes of device samples; runs on the audio thread, so it must neither block nor
    // allocate. Whatever it leaves unwritten is undefined.
    using Fill = void (*)(void* source, Uint8* out, int bytes);

    ~SoundDevice() override;

    // Opens and starts the default output. False (and nothing left open) when there is no device.
    bool initialize(int frequency = 44100);

    bool initialized() const { return isInitialized; }
    int32_t latencyMs() const { return latency; }
    SDL_AudioDeviceID id() const { return device; }
    // The format the device really runs at: what songs convert their samples to. Always signed 16-bit
    // stereo at the frequency asked for (SDL converts for the hardware when it must).
    const SDL_AudioSpec& format() const { return obtained; }

    // Makes fill(source, ...) the producer of every following buffer, replacing any other source.
    // Takes the device lock, so it waits at most for a callback in progress.
    void attach(Fill fill, void* source);
    // Stops calling the source if it is the one attached. Once this returns, the callback is not
    // running for it and never will again: the source may be freed.
    void detach(const void* source);

private:
    static void SDLCALL feed(void* self, Uint8* out, int bytes);

    int32_t latency = 0;
    bool isInitialized = false;
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec obtained{};
    // Read by the callback and changed by attach/detach, both only under SDL's device lock.
    Fill fill = nullptr;
    void* source = nullptr;
};

}  // namespace greyfern
