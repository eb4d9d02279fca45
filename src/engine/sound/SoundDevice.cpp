#include "engine/sound/SoundDevice.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace greyfern {

namespace {
// Small enough that the picture follows the sound closely; the song's own buffer covers busy frames.
constexpr Uint16 DeviceBufferFrames = 1024;
}  // namespace

SoundDevice::~SoundDevice() {
    if (!isInitialized) return;
    // Closing waits for the audio thread to end, so no callback outlives the device.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    isInitialized = false;
}

bool SoundDevice::initialize(int frequency) {
    if (isInitialized) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = frequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = DeviceBufferFrames;
    wanted.callback = &SoundDevice::feed;
    wanted.userdata = this;
    // No changes allowed: the callback always sees the format asked for, and a buffer it fills is
    // exactly what the device was handed.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    latency = static_cast<int32_t>(static_cast<int64_t>(obtained.samples) * 1000 / obtained.freq);
    SDL_PauseAudioDevice(device, 0);
    isInitialized = true;
    return true;
}

void SoundDevice::attach(Fill newFill, void* newSource) {
    if (!isInitialized) return;
    SDL_LockAudioDevice(device);
    fill = newFill;
    source = newSource;
    SDL_UnlockAudioDevice(device);
}

void SoundDevice::detach(const void* oldSource) {
    if (!isInitialized) return;
    SDL_LockAudioDevice(device);
    if (source == oldSource) {
        fill = nullptr;
        source = nullptr;
    }
    SDL_UnlockAudioDevice(device);
}

void SDLCALL SoundDevice::feed(void* self, Uint8* out, int bytes) {
    const SoundDevice& soundDevice = *static_cast<const SoundDevice*>(self);
    if (soundDevice.fill)
        soundDevice.fill(soundDevice.source, out, bytes);
    else
        std::memset(out, soundDevice.obtained.silence, static_cast<size_t>(bytes));
}

}  // namespace greyfern
