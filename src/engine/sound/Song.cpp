#include "engine/sound/Song.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace greyfern {

namespace {

// One MPEG frame at most is 1152 samples per channel; two frames per decode step.
constexpr size_t DecodeBytes = 2 * 1152 * 2 * sizeof(int16_t);
// The longest the decoder may run ahead of the device, and the least it keeps ready whatever is asked:
// a second of lead rides out a machine too busy to run the decoder thread for a while.
constexpr int RingMs = 2000;
constexpr int MinimumAheadMs = 1000;
// How often the decoder tops the ring up when nobody wakes it: a small share of the time buffered.
constexpr std::chrono::milliseconds RefillPeriod(10);
// A stop ramps the output to silence over this long instead of cutting it.
constexpr int FadeMs = 5;

mpg123_handle* openDecoder(const char* path) {
    static const bool libraryReady = mpg123_init() == MPG123_OK;
    if (!libraryReady) return nullptr;
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return nullptr;
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every sample rate and channel count the format allows, always as signed 16-bit samples.
    mpg123_format_none(decoder);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(decoder, path) != MPG123_OK) {
        mpg123_delete(decoder);
        return nullptr;
    }
    return decoder;
}

void closeDecoder(mpg123_handle* decoder) {
    if (!decoder) return;
    mpg123_close(decoder);
    mpg123_delete(decoder);
}

}  // namespace

Ref<Song> Song::open(const char* path, const Ref<SoundDevice>& device) {
    if (!path || !*path || !device || !device->initialized()) return nullptr;
    mpg123_handle* decoder = openDecoder(path);
    if (!decoder) return nullptr;

    // The scan walks every frame: the exact length, and a file with no MPEG frame is refused here.
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_scan(decoder) != MPG123_OK || mpg123_getformat(decoder, &rate, &channels, &encoding) != MPG123_OK) {
        closeDecoder(decoder);
        return nullptr;
    }
    const off_t length = mpg123_length(decoder);
    if (length <= 0 || rate <= 0 || channels <= 0) {
        closeDecoder(decoder);
        return nullptr;
    }

    const SDL_AudioSpec& out = device->format();
    SDL_AudioStream* converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels),
                                                    static_cast<int>(rate), out.format, out.channels, out.freq);
    if (!converter) {
        closeDecoder(decoder);
        return nullptr;
    }

    Ref<Song> song(new Song());
    song->handle = decoder;
    song->device = device;
    song->converter = converter;
    song->fileRate = rate;
    song->lengthFrames = length;
    song->latencyMs = static_cast<uint32_t>(device->latencyMs());
    song->bytesPerFrame = static_cast<size_t>(SDL_AUDIO_BITSIZE(out.format) / 8) * out.channels;
    song->decoded.resize(DecodeBytes);
    // Rate conversion can at most grow a block by the ratio of the rates and the channel counts.
    const size_t growth = (static_cast<size_t>(out.freq) / static_cast<size_t>(rate) + 2) * (out.channels + 1);
    song->converted.resize(DecodeBytes * growth);
    song->ring.reset(song->bytesFor(RingMs));
    song->fadeFrames = static_cast<uint32_t>(out.freq * FadeMs / 1000);
    return song;
}

Song::~Song() {
    stop();
    if (converter) SDL_FreeAudioStream(converter);
    closeDecoder(handle);
    handle = nullptr;
}

void Song::play(double startSeconds) {
    stop();
    SDL_AudioStreamClear(converter);
    const double start = std::clamp(startSeconds, 0.0, lengthSeconds());
    const off_t startFrame = std::min(static_cast<off_t>(start * static_cast<double>(fileRate)), static_cast<off_t>(lengthFrames));
    mpg123_seek(handle, startFrame, SEEK_SET);
    ring.clear();
    pendingOffset = 0;
    pendingSize = 0;
    endOfStream = false;
    // The position counts in the device's frames from the start of the song.
    const auto deviceFrames = [&](off_t frames) {
        return static_cast<uint64_t>(static_cast<double>(frames) / static_cast<double>(fileRate) *
                                     device->format().freq);
    };
    handedBytes.store(deviceFrames(startFrame) * bytesPerFrame);
    songBytesLeft = (deviceFrames(static_cast<off_t>(lengthFrames)) - deviceFrames(startFrame)) * bytesPerFrame;
    faded.store(false);
    fadeRequested.store(false);
    fadeLeft = fadeFrames;
    quit.store(false);
    targetBytes.store(bytesFor(StartAheadMs));
    fillRing();
    targetBytes.store(bytesFor(MinimumAheadMs));
    decoder = std::thread(&Song::decodeLoop, this);
    device->attach(&Song::fill, this);
    playing = true;
}

void Song::stop() {
    if (!playing) return;
    playing = false;
    // Let the audio thread ramp down what it plays next; a device that is paused or stalled gets a
    // bounded wait, and the cut is then silent anyway.
    if (SDL_GetAudioDeviceStatus(device->id()) == SDL_AUDIO_PLAYING) {
        fadeRequested.store(true);
        const Uint64 deadline = SDL_GetTicks64() + 4 * static_cast<Uint64>(latencyMs) + 50;
        while (!faded.load() && SDL_GetTicks64() < deadline) SDL_Delay(1);
    }
    // The device first, so the callback is gone before the decoder and the ring it reads stop.
    device->detach(this);
    {
        std::lock_guard<std::mutex> lock(wakeLock);
        quit.store(true);
    }
    wake.notify_all();
    if (decoder.joinable()) decoder.join();
}

void Song::update(int aheadMs) {
    if (!playing) return;
    const size_t target = std::min(bytesFor(std::max(aheadMs, MinimumAheadMs)), ring.capacity());
    targetBytes.store(target, std::memory_order_relaxed);
    if (ring.size() < target) wake.notify_one();
}

void Song::fill(void* song, Uint8* out, int bytes) { static_cast<Song*>(song)->render(out, bytes); }

void Song::render(Uint8* out, int bytes) {
    size_t copied = 0;
    if (!faded.load(std::memory_order_relaxed)) {
        const bool fading = fadeRequested.load(std::memory_order_acquire);
        size_t wanted = static_cast<size_t>(bytes);
        if (fading) wanted = std::min(wanted, static_cast<size_t>(fadeLeft) * bytesPerFrame);
        copied = ring.read(out, wanted);
        if (fading) {
            // Signed 16-bit samples, the device's fixed format; the last frame of the ramp is silent.
            const size_t frames = copied / bytesPerFrame;
            const size_t channels = bytesPerFrame / sizeof(int16_t);
            int16_t* samples = reinterpret_cast<int16_t*>(out);
            for (size_t frame = 0; frame < frames; ++frame) {
                const float gain = static_cast<float>(fadeLeft - frame - 1) / static_cast<float>(fadeFrames);
                for (size_t channel = 0; channel < channels; ++channel) {
                    int16_t& sample = samples[frame * channels + channel];
                    sample = static_cast<int16_t>(static_cast<float>(sample) * gain);
                }
            }
            fadeLeft -= static_cast<uint32_t>(frames);
            if (fadeLeft == 0 || copied < wanted) faded.store(true, std::memory_order_release);
        }
        handedBytes.fetch_add(copied, std::memory_order_release);
    }
    std::memset(out + copied, 0, static_cast<size_t>(bytes) - copied);
}

void Song::decodeLoop() {
    // Ahead of the frame loop when the system grants it; the lead in the ring covers it when not.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    for (;;) {
        fillRing();
        std::unique_lock<std::mutex> lock(wakeLock);
        if (quit.load()) return;
        wake.wait_for(lock, RefillPeriod);
    }
}

void Song::fillRing() {
    while (!quit.load(std::memory_order_relaxed) && ring.size() < targetBytes.load(std::memory_order_relaxed))
        if (!decodeSome()) return;
}

bool Song::decodeSome() {
    if (pendingSize > 0) {
        const size_t moved = ring.write(converted.data() + pendingOffset, pendingSize);
        pendingOffset += moved;
        pendingSize -= moved;
        if (pendingSize > 0) return false;
    }
    if (songBytesLeft == 0) return false;
    const int available = SDL_AudioStreamGet(converter, converted.data(), static_cast<int>(converted.size()));
    if (available > 0) {
        pendingOffset = 0;
        pendingSize = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(available), songBytesLeft));
        songBytesLeft -= pendingSize;
        return true;
    }
    if (endOfStream) return false;
    size_t done = 0;
    const int result = mpg123_read(handle, decoded.data(), decoded.size(), &done);
    if (done > 0) SDL_AudioStreamPut(converter, decoded.data(), static_cast<int>(done));
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
        // End of the stream or a broken tail: whatever is still held in the converter is played out.
        // A resampling converter keeps the last samples in its filter even through a flush, so a
        // little silence goes in behind them first.
        endOfStream = true;
        std::fill(decoded.begin(), decoded.end(), 0);
        for (int pad = 0; pad < 2; ++pad)
            SDL_AudioStreamPut(converter, decoded.data(), static_cast<int>(decoded.size()));
        SDL_AudioStreamFlush(converter);
    }
    return true;
}

size_t Song::bytesFor(int milliseconds) const {
    return static_cast<size_t>(milliseconds) * static_cast<size_t>(device->format().freq) / 1000 * bytesPerFrame;
}

void Song::setTempo(int32_t bpm, float perMs) {
    beatsPerMinute = bpm;
    beatsPerMs = perMs;
}

double Song::positionSeconds() const {
    const double bytesPerSecond = static_cast<double>(device->format().freq) * static_cast<double>(bytesPerFrame);
    return static_cast<double>(handedBytes.load(std::memory_order_acquire)) / bytesPerSecond;
}

double Song::lengthSeconds() const { return static_cast<double>(lengthFrames) / static_cast<double>(fileRate); }

float Song::beatPosition() const {
    return beatPosition(static_cast<float>(positionSeconds()), latencyMs, beatsPerMs);
}

float Song::beatPosition(float seconds, uint32_t latencyMs, float beatsPerMs) {
    const float corrected = seconds - static_cast<float>(latencyMs) / 1000.0f;
    return static_cast<float>(static_cast<double>(corrected) * 1000.0 * static_cast<double>(beatsPerMs));
}

}  // namespace greyfern
