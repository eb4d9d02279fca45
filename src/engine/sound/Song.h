#pragma once
// A streamed MP3 whose playback position is the show's clock. The whole file is scanned when it is
// opened (exact length), then decoded a little ahead of playback by update(), which the owner calls
// once per frame. The position counts the samples handed to the device, so position − latency is what
// is being heard. One song plays on a device at a time; main thread only.
#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDevice.h"

namespace greyfern {

class Song : public Sound {
public:
    // An empty reference when the device is not running or the file is missing, unreadable, empty or
    // not MP3; nothing stays open then.
    static Ref<Song> open(const char* path, const Ref<SoundDevice>& device);
    ~Song() override;

    // How much sound play() decodes into the device's queue before it returns.
    static constexpr int StartAheadMs = 200;

    // Starts from the beginning, discarding anything still queued.
    void play();
    // Decodes until about aheadMs of samples wait in the device's queue.
    void update(int aheadMs);

    void setTempo(int32_t beatsPerMinute, float beatsPerMs);
    // Playback position in beats, corrected by the output latency: negative while the first samples
    // are still in the device buffer.
    float beatPosition() const;
    // The arithmetic of beatPosition for a position in seconds.
    static float beatPosition(float seconds, uint32_t latencyMs, float beatsPerMs);

    // Seconds of audio handed to the device since play().
    double positionSeconds() const;
    // Exact length of the stream from the scan at open.
    double lengthSeconds() const;

    uint32_t latencyMs = 0;
    int32_t beatsPerMinute = 60;
    float beatsPerMs = 0.0f;

private:
    Song() = default;
    void decodeSome();

    Ref<SoundDevice> device;
    SDL_AudioStream* converter = nullptr;
    std::vector<unsigned char> decoded;
    std::vector<unsigned char> converted;
    long fileRate = 0;
    int64_t lengthFrames = 0;
    uint64_t queuedBytes = 0;
    bool playing = false;
    bool endOfStream = false;
};

}  // namespace greyfern
