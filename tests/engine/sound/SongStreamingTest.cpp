// The song plays on at any frame rate: SDL's disk driver consumes the device's buffers at about real
// time and writes them to a file, so the test can compare what the device was handed with the song.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/Song.h"
#include "engine/sound/SoundDevice.h"

using namespace greyfern;

namespace {

constexpr int DeviceRate = 44100;
constexpr int Channels = 2;
// The show asks for this much buffered audio once per frame.
constexpr int ShowBufferMs = 200;
constexpr double WallSeconds = 10.0;

std::filesystem::path soundtrackPath() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "data" / "Selvara-Skaldmere.mp3";
}

// The first `frames` stereo frames of an MP3 decoded independently of Song; empty unless the file is
// 44100 Hz stereo (the device format, so the song reaches the device unconverted).
std::vector<int16_t> decodeReference(const std::string& path, size_t frames) {
    mpg123_init();
    int error = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &error);
    if (!decoder) return {};
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(decoder);
    mpg123_format(decoder, DeviceRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<int16_t> samples(frames * Channels);
    size_t filled = 0;
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK) {
        while (filled < samples.size() * sizeof(int16_t)) {
            size_t done = 0;
            const int result = mpg123_read(decoder, reinterpret_cast<unsigned char*>(samples.data()) + filled,
                                           samples.size() * sizeof(int16_t) - filled, &done);
            filled += done;
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    samples.resize(filled / sizeof(int16_t));
    return samples;
}

std::vector<int16_t> readSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * sizeof(int16_t)),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

bool silentFrame(const std::vector<int16_t>& samples, size_t frame) {
    return samples[frame * Channels] == 0 && samples[frame * Channels + 1] == 0;
}

std::optional<size_t> firstSoundingFrame(const std::vector<int16_t>& samples) {
    for (size_t frame = 0; frame < samples.size() / Channels; ++frame)
        if (!silentFrame(samples, frame)) return frame;
    return std::nullopt;
}

// Longest run of digital silence, in frames, over frames [begin, end).
size_t longestSilence(const std::vector<int16_t>& samples, size_t begin, size_t end) {
    size_t longest = 0, run = 0;
    for (size_t frame = begin; frame < end; ++frame) {
        run = silentFrame(samples, frame) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

std::string restoreValue(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

class SongStreamingTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // The driver is chosen when the audio subsystem starts: nothing else may be holding it.
        ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        char pattern[] = "/tmp/selvara-stream-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        output = folder + "/device.raw";
        previousDriver = restoreValue("SDL_AUDIODRIVER");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        device = new SoundDevice();
        ASSERT_TRUE(device->initialize(DeviceRate));
    }
    void TearDown() override {
        device = nullptr;
        setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove_all(folder);
    }

    std::string folder, output, previousDriver;
    Ref<SoundDevice> device;
};

TEST_P(SongStreamingTest, TheDeviceIsHandedTheWholeSongInRealTimeWhateverTheFrameTime) {
    const int frameMs = GetParam();
    const std::string soundtrack = soundtrackPath().string();
    ASSERT_TRUE(std::filesystem::exists(soundtrack)) << soundtrack;
    Ref<Song> song = Song::open(soundtrack.c_str(), device);
    ASSERT_TRUE(song);
    const double latency = device->latencyMs() / 1000.0;

    // The frame loop of the show, with every frame taking frameMs.
    song->play();
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0, last = 0.0;
    while (elapsed < WallSeconds) {
        song->update(ShowBufferMs);
        const double position = song->positionSeconds();
        ASSERT_GE(position, last);
        last = position;
        std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double position = song->positionSeconds();
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const size_t writtenBytes = static_cast<size_t>(std::filesystem::file_size(output));

    song->stop();
    const size_t handed = static_cast<size_t>(std::llround(song->positionSeconds() * DeviceRate));
    EXPECT_GE(song->positionSeconds(), position);
    song = nullptr;
    device = nullptr;  // closes the device and its file

    const std::vector<int16_t> written = readSamples(output);
    const std::vector<int16_t> reference = decodeReference(soundtrack, handed + DeviceRate);
    ASSERT_GE(reference.size(), handed * Channels) << "the soundtrack is 44100 Hz stereo and long enough";
    const std::optional<size_t> writtenSound = firstSoundingFrame(written);
    const std::optional<size_t> songSound = firstSoundingFrame(reference);
    ASSERT_TRUE(writtenSound && songSound);
    ASSERT_GE(*writtenSound, *songSound);
    const size_t songStart = *writtenSound - *songSound;
    ASSERT_GE(written.size() / Channels, songStart + handed);

    // The position follows what the device consumed, one buffer ahead of the file at most (plus the
    // file's own write buffer).
    const double consumed = static_cast<double>(writtenBytes / (Channels * sizeof(int16_t)) - songStart) / DeviceRate;
    EXPECT_NEAR(position, consumed, 3 * latency);
    // What is heard is the position less the latency, and the device consumes in real time: a device
    // starved by slow frames would fall seconds behind. The disk driver paces itself by sleeping whole
    // milliseconds per buffer (23 for 23.2 ms of audio) and wakes late on a busy machine, so it runs a
    // few percent off the wall clock, and far behind it when the machine is too busy to wake it in time;
    // the file below then still shows whether the song kept the device fed.
    if (std::abs(consumed - elapsed) <= 0.03 * elapsed)
        EXPECT_NEAR(position - latency, elapsed, latency + 0.04 * elapsed) << frameMs << " ms frames";
    else
        std::printf("The disk driver consumed %.3f s in %.3f s of wall time: too busy a machine to compare "
                    "the position with the wall clock.\n", consumed, elapsed);

    // Everything the position counts was played, in order, without a gap; the stop fades the last
    // few milliseconds to silence instead of cutting them.
    const size_t fadeFrames = DeviceRate * 5 / 1000;
    ASSERT_GT(handed, fadeFrames);
    size_t same = 0;
    while (same < (handed - fadeFrames) * Channels && written[songStart * Channels + same] == reference[same]) ++same;
    EXPECT_EQ(same / Channels, handed - fadeFrames)
        << "the written audio departs from the song " << same / Channels / double(DeviceRate) << " s in";
    EXPECT_LE(longestSilence(written, songStart, songStart + handed), longestSilence(reference, 0, handed));
    for (size_t sample = (handed - fadeFrames) * Channels; sample < handed * Channels; ++sample)
        ASSERT_LE(std::abs(written[songStart * Channels + sample]), std::abs(reference[sample])) << sample;
    EXPECT_TRUE(silentFrame(written, songStart + handed - 1));
    // Nothing of the song reached the device beyond what the position counted.
    EXPECT_EQ(longestSilence(written, songStart + handed, written.size() / Channels),
              written.size() / Channels - songStart - handed);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, SongStreamingTest, ::testing::Values(500, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "msFrames";
                         });

}  // namespace
