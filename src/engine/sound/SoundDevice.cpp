#include "engine/sound/SoundDevice.h"

#include <SDL2/SDL.h>

namespace greyfern {

namespace {
// Small enough that the picture follows the sound closely, large enough for a busy frame.
constexpr Uint16 DeviceBufferFrames = 1024;
}  // namespace

SoundDevice::~SoundDevice() {
    if (!isInitialized) return;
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
    // No callback: songs queue their samples, and what left the queue is what the device was handed.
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

}  // namespace greyfern
