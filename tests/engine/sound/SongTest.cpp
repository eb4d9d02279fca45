/*
 * Writes short MP3 tones to a temporary folder, plays them through an SDL audio device and checks
 * position, length, beat and clean-up of the songs. The device consumes audio on its own while a
 * test loop calls update() and sleeps, so positions are compared with tolerances instead of exact
 * values. A song is opened on an initialized device, then played and updated repeatedly. Leaks are
 * found by comparing the process's open files and threads before and after.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "engine/sound/Song.h"
#include "engine/sound/SoundDevice.h"
#include "support/Mp3Writer.h"

using namespace greyfern;

namespace {

// Beats per millisecond: 140 beats a minute / 60000 ms = 0.0023333.
constexpr float ShowTempo = 0.0023333333f;

// The iterator itself holds a descriptor while it counts, so the number is one too high each time.
// Compare two results rather than using one alone.
int openFileCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The kernel lists one entry per thread of the process here.
int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

class SongTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/selvara-song-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        device = new SoundDevice();
        ASSERT_TRUE(device->initialize(44100));
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Builds the path and creates nothing, which the test for a missing file depends on.
    std::string file(const char* name) const { return folder + "/" + name; }

    std::string folder;
    Ref<SoundDevice> device;
};

struct BeatCase {
    float seconds;
    uint32_t latencyMs;
    float beat;
};

TEST(SongBeatTest, PositionMinusLatencyInBeatsAtTheShowsTempo) {
    // The beat is (seconds * 1000 - latency) * tempo. At 0 s with 60 ms latency that is -60 *
    // 0.0023333 = -0.14: the result goes below zero before the first sound is heard and is not
    // clamped.
    const BeatCase cases[] = {
        {0.0f, 0, 0.0f},
        {0.0f, 60, -0.14f},
        {30.0f, 0, 70.0f},
        {0.06f, 60, 0.0f},
        {54.857143f, 0, 128.0f},
    };
    for (const BeatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, " << c.latencyMs << " ms");
        EXPECT_NEAR(Song::beatPosition(c.seconds, c.latencyMs, ShowTempo), c.beat, 1e-5f);
    }
    // Thirty seconds land exactly on beat 70: the timeline's boundaries are compared as floats.
    EXPECT_EQ(Song::beatPosition(30.0f, 0, ShowTempo), 70.0f);
}

TEST_F(SongTest, ReportsTheDeviceBufferAsLatency) {
    EXPECT_TRUE(device->initialized());
    EXPECT_GT(device->latencyMs(), 0);
    // The bound matches the 200 that the tests pass to update(), so one device buffer is shorter
    // than what a song is asked to keep ready.
    EXPECT_LT(device->latencyMs(), 200);
}

struct FormatCase {
    int sampleRate;
    int channels;
};

TEST_F(SongTest, DecodesARealMp3WithItsPositionAdvancingInRealTime) {
    // The second format differs from the device's 44100 Hz, so its samples must be converted while
    // length and position still count in seconds of the song.
    for (const FormatCase& format : {FormatCase{44100, 2}, FormatCase{22050, 1}}) {
        SCOPED_TRACE(testing::Message() << format.sampleRate << " Hz, " << format.channels << " channels");
        const std::string path = file("tone.mp3");
        ASSERT_TRUE(selvara::test::writeToneMp3(path, 3.0, format.sampleRate, format.channels));
        Ref<Song> song = Song::open(path.c_str(), device);
        ASSERT_TRUE(song);
        // The tolerance is slightly more than one MP3 frame, which lasts 1152 / 44100 or 576 /
        // 22050 s, about 26 ms.
        EXPECT_NEAR(song->lengthSeconds(), 3.0, 0.03);
        EXPECT_EQ(song->latencyMs, static_cast<uint32_t>(device->latencyMs()));
        EXPECT_EQ(song->beatsPerMinute, 60);
        // The same tempo in both forms, replacing the 60 beats per minute that a newly opened song
        // reports.
        song->setTempo(140, ShowTempo);
        EXPECT_EQ(song->positionSeconds(), 0.0);

        song->play();
        const auto start = std::chrono::steady_clock::now();
        double last = 0.0;
        // At least one second of polling, well inside the three-second tone, so the end of the
        // song normally plays no part.
        for (int i = 0; i < 100; ++i) {
            song->update(200);
            const double position = song->positionSeconds();
            // Equal values are allowed, because the device may not have taken a new buffer between
            // two polls.
            EXPECT_GE(position, last);
            last = position;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double position = song->positionSeconds();
        // The device consumes in real time: no faster than the clock (plus one buffer handed at once),
        // and not lagging far behind it.
        EXPECT_LE(position, elapsed + device->latencyMs() / 1000.0 + 0.05);
        EXPECT_GE(position, elapsed * 0.6);
        const float expectedBeat = Song::beatPosition(static_cast<float>(position), song->latencyMs, ShowTempo);
        // The song may advance between the two position reads. A tenth of a beat is 0.1 /
        // 0.0023333 = 43 ms.
        EXPECT_NEAR(song->beatPosition(), expectedBeat, 0.1f);
    }
}

TEST_F(SongTest, StopsAtTheEndOfTheStreamAndRestartsFromTheBeginning) {
    const std::string path = file("short.mp3");
    ASSERT_TRUE(selvara::test::writeToneMp3(path, 0.3));
    Ref<Song> song = Song::open(path.c_str(), device);
    ASSERT_TRUE(song);
    song->play();
    // At least 0.8 s for a 0.3 s tone, so the updates go on well past the end and the position
    // must not run on with them.
    for (int i = 0; i < 80; ++i) {
        song->update(200);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NEAR(song->positionSeconds(), 0.3, 0.02);
    song->play();
    // Less than 0.1 s rather than 0, since the device may already have taken a buffer by the time
    // the position is read.
    EXPECT_LT(song->positionSeconds(), 0.1);
}

TEST_F(SongTest, PlaysFromAnyPointAndCountsThePositionFromTheSongsStart) {
    const std::string path = file("tone.mp3");
    ASSERT_TRUE(selvara::test::writeToneMp3(path, 1.0, 22050, 1));
    Ref<Song> song = Song::open(path.c_str(), device);
    ASSERT_TRUE(song);
    // Before any sample is handed over the position is the start itself, to the device's sample.
    for (const auto& [start, expected] : {std::pair{0.6, 0.6}, std::pair{-2.0, 0.0}, std::pair{5.0, song->lengthSeconds()}}) {
        // Starts outside the song are clamped: -2.0 counts as 0.0, and 5.0 as the length of the
        // tone, about one second.
        SCOPED_TRACE(start);
        song->play(start);
        const double position = song->positionSeconds();
        // Stopped before the checks, so a failing one leaves no song running into the next start.
        song->stop();
        EXPECT_GE(position, expected - 0.001);
        EXPECT_LE(position, expected + device->latencyMs() / 1000.0 + 0.05);
    }
    // From 0.6 s the song plays its last 0.4 s and stops at its length.
    song->play(0.6);
    // Generous on a busy machine: the device may take a while to consume the last buffer.
    for (int i = 0; i < 500 && song->positionSeconds() < song->lengthSeconds() - 0.001; ++i) {
        // The loop allows at least 5 s for the remaining 0.4 s and leaves early once the position
        // is within a millisecond of the end.
        song->update(200);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NEAR(song->positionSeconds(), song->lengthSeconds(), 0.02);
}

TEST_F(SongTest, UnplayableFilesGiveNoSongAndLeaveNothingOpen) {
    const std::string missing = file("missing.mp3");
    const std::string empty = file("empty.mp3");
    std::ofstream(empty).close();
    const std::string text = file("text.mp3");
    std::ofstream(text) << "This is a text file and no audio at all.\n";
    const std::string noise = file("noise.mp3");
    {
        std::mt19937 random(7);
        std::ofstream out(noise, std::ios::binary);
        // Masking with 0x7F keeps each byte below 0x80. An MP3 frame header begins with a byte
        // 0xFF, so no frame can be found, and the fixed seed repeats the same noise on every run.
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(random() & 0x7F));
    }
    const std::string folderAsFile = file("folder.mp3");
    // A directory has a path that exists but no bytes to read, so it fails differently from a
    // missing file.
    std::filesystem::create_directory(folderAsFile);

    // Taken after the test files are written and closed, so any difference comes from the failed
    // opens.
    const int filesBefore = openFileCount();
    for (const std::string& path : {missing, empty, text, noise, folderAsFile, std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Song::open(path.c_str(), device));
    }
    EXPECT_FALSE(Song::open(nullptr, device));
    EXPECT_EQ(openFileCount(), filesBefore);
}

TEST_F(SongTest, NeedsARunningDevice) {
    const std::string path = file("tone.mp3");
    ASSERT_TRUE(selvara::test::writeToneMp3(path, 0.2));
    Ref<SoundDevice> unopened(new SoundDevice());
    EXPECT_FALSE(Song::open(path.c_str(), unopened));
    EXPECT_FALSE(Song::open(path.c_str(), nullptr));
    // The same file opens on the running device, which shows that the two refusals were due to the
    // device and not to the file.
    EXPECT_TRUE(Song::open(path.c_str(), device));
}

TEST_F(SongTest, ReleasingTheSongClosesItsFile) {
    const std::string path = file("tone.mp3");
    ASSERT_TRUE(selvara::test::writeToneMp3(path, 0.5));
    const int filesBefore = openFileCount();
    {
        Ref<Song> song = Song::open(path.c_str(), device);
        ASSERT_TRUE(song);
        song->play();
        // The song is still playing when the block ends, so releasing it has to close the file
        // without a stop() call first.
        song->update(200);
    }
    EXPECT_EQ(openFileCount(), filesBefore);
}

// How a song's life ends while the device keeps running.
struct LifeCase {
    const char* what;
    bool shortSong;
    // The least time spent updating before the song ends; the round number is added to it.
    int playMs;
    bool untilEnd;
    bool stopFirst;
    // Calls play() a second time after playMs, without a stop in between.
    bool restart;
    bool pausedDevice;
};

TEST_F(SongTest, OpensPlaysAndReleasesManyTimesWhileTheDeviceRuns) {
    const std::string shortPath = file("short.mp3");
    const std::string longPath = file("long.mp3");
    ASSERT_TRUE(selvara::test::writeToneMp3(shortPath, 0.05));
    ASSERT_TRUE(selvara::test::writeToneMp3(longPath, 1.0));
    const LifeCase cases[] = {
        {"released at once", false, 0, false, false, false, false},
        {"released mid-song", false, 15, false, false, false, false},
        {"stopped mid-song, then released", false, 15, false, true, false, false},
        {"restarted while playing", false, 10, false, false, true, false},
        {"released after its end", true, 0, true, false, false, false},
        {"stopped after its end", true, 0, true, true, false, false},
        {"stopped on a paused device", false, 10, false, true, false, true},
        {"released on a paused device", false, 10, false, false, false, true},
    };
    // The device is already running here, so its own files and threads are in both counts.
    const int filesBefore = openFileCount();
    const int threadsBefore = threadCount();
    for (int round = 0; round < 5; ++round) {
        for (const LifeCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", round " << round);
            // Paused before the song is opened and resumed after its release, so the whole life of
            // the song passes while the device takes no audio from it.
            if (c.pausedDevice) SDL_PauseAudioDevice(device->id(), 1);
            Ref<Song> song = Song::open((c.shortSong ? shortPath : longPath).c_str(), device);
            ASSERT_TRUE(song);
            song->play();
            if (c.restart) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.playMs));
                song->play();
            }
            // Adding the round shifts the moment of release. With playMs 0 the first round makes
            // no update and the later ones make one; with 15 it is three and then four.
            for (int waited = 0; waited < c.playMs + round; waited += 5) {
                song->update(200);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (c.untilEnd) {
                // The device plays the whole song and then silence: the position stops at the exact length.
                for (int i = 0; i < 300 && song->positionSeconds() < song->lengthSeconds(); ++i) {
                    song->update(200);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // Half a sample of tolerance: the position has to end on the exact last sample.
                EXPECT_NEAR(song->positionSeconds(), song->lengthSeconds(), 0.5 / 44100);
            }
            if (c.stopFirst) {
                song->stop();
                const double stopped = song->positionSeconds();
                // An update after stop() must neither resume the song nor move its position, even
                // after 30 ms in which a running device would have taken more audio.
                song->update(200);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                EXPECT_EQ(song->positionSeconds(), stopped);
                // Stopping twice is allowed; this repeats it just before the release.
                song->stop();
            }
            song = nullptr;
            if (c.pausedDevice) SDL_PauseAudioDevice(device->id(), 0);
        }
    }
    // Five rounds of eight cases make 40 songs, so even one file or thread left behind by a single
    // case shows up here.
    EXPECT_EQ(openFileCount(), filesBefore);
    EXPECT_EQ(threadCount(), threadsBefore);
}

}  // namespace
