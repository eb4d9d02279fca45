#include "engine/sound/Song.h"

#include <SDL2/SDL.h>

#include <cstdio>

namespace greyfern {

namespace {

// One MPEG frame at most is 1152 samples per channel; a few frames per decode step.
constexpr size_t DecodeBytes = 4 * 1152 * 2 * sizeof(int16_t);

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
    song->decoded.resize(DecodeBytes);
    // Rate conversion can at most grow a block by the ratio of the rates and the channel counts.
    const size_t growth = (static_cast<size_t>(out.freq) / static_cast<size_t>(rate) + 2) * (out.channels + 1);
    song->converted.resize(DecodeBytes * growth);
    return song;
}

Song::~Song() {
    if (device && device->initialized() && playing) SDL_ClearQueuedAudio(device->id());
    if (converter) SDL_FreeAudioStream(converter);
    closeDecoder(handle);
    handle = nullptr;
}

void Song::play() {
    SDL_ClearQueuedAudio(device->id());
    SDL_AudioStreamClear(converter);
    mpg123_seek(handle, 0, SEEK_SET);
    queuedBytes = 0;
    endOfStream = false;
    playing = true;
    update(StartAheadMs);
}

void Song::update(int aheadMs) {
    if (!playing) return;
    const SDL_AudioSpec& out = device->format();
    const uint64_t bytesPerFrame = static_cast<uint64_t>(SDL_AUDIO_BITSIZE(out.format) / 8) * out.channels;
    const uint64_t wanted = static_cast<uint64_t>(aheadMs) * static_cast<uint64_t>(out.freq) / 1000 * bytesPerFrame;
    while (!endOfStream && SDL_GetQueuedAudioSize(device->id()) < wanted) decodeSome();
}

void Song::decodeSome() {
    size_t done = 0;
    const int result = mpg123_read(handle, decoded.data(), decoded.size(), &done);
    if (done > 0) SDL_AudioStreamPut(converter, decoded.data(), static_cast<int>(done));
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
        // End of the stream or a broken tail: whatever is still held in the converter is played out.
        endOfStream = true;
        SDL_AudioStreamFlush(converter);
    }
    int available = 0;
    while ((available = SDL_AudioStreamGet(converter, converted.data(), static_cast<int>(converted.size()))) > 0) {
        SDL_QueueAudio(device->id(), converted.data(), static_cast<Uint32>(available));
        queuedBytes += static_cast<uint64_t>(available);
    }
}

void Song::setTempo(int32_t bpm, float perMs) {
    beatsPerMinute = bpm;
    beatsPerMs = perMs;
}

double Song::positionSeconds() const {
    if (!playing) return 0.0;
    const SDL_AudioSpec& out = device->format();
    const uint64_t waiting = SDL_GetQueuedAudioSize(device->id());
    const uint64_t handed = queuedBytes > waiting ? queuedBytes - waiting : 0;
    const double bytesPerSecond = static_cast<double>(out.freq) * out.channels * (SDL_AUDIO_BITSIZE(out.format) / 8);
    return static_cast<double>(handed) / bytesPerSecond;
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
