#pragma once
// A streamed MP3 whose playback position is the show's clock. The whole file is scanned when it is
// opened (exact length). While it plays, a decoder thread of its own keeps a ring of converted samples
// filled ahead of playback, and the device's audio thread takes its buffers from that ring, so the
// music plays on whatever the frame rate. The position counts the samples the device took from the
// ring, so position − latency is what is being heard. One song plays on a device at a time; all calls
// are made on the main thread, and none of those made per frame blocks.
#include <SDL2/SDL_audio.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/sound/SampleRing.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundDevice.h"

namespace greyfern {

class Song : public Sound {
public:
    // An empty reference when the device is not running or the file is missing, unreadable, empty or
    // not MP3; nothing stays open then.
    static Ref<Song> open(const char* path, const Ref<SoundDevice>& device);
    // Stops playback first (see stop).
    ~Song() override;

    // How much sound play() decodes before it returns, so the first device buffer already holds the song.
    static constexpr int StartAheadMs = 200;

    // Starts at startSeconds into the song (clamped to its length), discarding anything decoded
    // before; the position then counts from there. The first samples are decoded before it returns,
    // so the device never waits for the song's start. Seeking is exact to the sample (the scan at
    // open indexed every frame) and cheap enough to do while the show runs.
    void play(double startSeconds = 0.0);
    // Fades out over a few milliseconds and detaches from the device; returns once the device no
    // longer reads the song (bounded even when the device is stalled). The position stays where the
    // playback stopped. Nothing happens when the song is not playing.
    void stop();
    // Asks the decoder to keep at least aheadMs of samples waiting (it keeps a second in any case, and
    // never more than the ring holds). Never decodes or waits itself: once per frame is enough, and a
    // slow frame never starves the device.
    void update(int aheadMs);

    void setTempo(int32_t beatsPerMinute, float beatsPerMs);
    // Playback position in beats, corrected by the output latency: negative while the first samples
    // are still in the device buffer.
    float beatPosition() const;
    // The arithmetic of beatPosition for a position in seconds.
    static float beatPosition(float seconds, uint32_t latencyMs, float beatsPerMs);

    // Seconds of the song handed to the device since play(): exact to the sample, silence the device
    // played while waiting for data not counted.
    double positionSeconds() const;
    // Exact length of the stream from the scan at open.
    double lengthSeconds() const;

    uint32_t latencyMs = 0;
    int32_t beatsPerMinute = 60;
    float beatsPerMs = 0.0f;

private:
    Song() = default;

    // Audio thread.
    static void fill(void* song, Uint8* out, int bytes);
    void render(Uint8* out, int bytes);
    // Decoder thread (and play(), before the thread starts).
    void decodeLoop();
    void fillRing();
    bool decodeSome();

    size_t bytesFor(int milliseconds) const;

    Ref<SoundDevice> device;
    SDL_AudioStream* converter = nullptr;
    long fileRate = 0;
    int64_t lengthFrames = 0;
    size_t bytesPerFrame = 0;
    uint32_t fadeFrames = 0;
    bool playing = false;

    // Owned by the decoder: MPEG output, and converted samples that did not fit in the ring yet.
    std::vector<unsigned char> decoded;
    std::vector<unsigned char> converted;
    size_t pendingOffset = 0;
    size_t pendingSize = 0;
    bool endOfStream = false;
    // What is left to hand to the ring from the start point to the song's last sample, in device bytes:
    // the rate converter is fed silence past the end so its filter gives up every real sample, and this
    // cuts the silence off again.
    uint64_t songBytesLeft = 0;

    SampleRing ring;
    std::thread decoder;
    std::mutex wakeLock;
    std::condition_variable wake;
    std::atomic<bool> quit{false};
    std::atomic<size_t> targetBytes{0};

    // Written by the audio thread, read by the main thread.
    std::atomic<uint64_t> handedBytes{0};
    std::atomic<bool> faded{false};
    // Set by the main thread to end playback; the audio thread then fades the next frames to silence.
    std::atomic<bool> fadeRequested{false};
    // Audio thread only while attached.
    uint32_t fadeLeft = 0;
};

}  // namespace greyfern
