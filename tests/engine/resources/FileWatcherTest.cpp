#include "engine/resources/FileWatcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace greyfern;

namespace {

namespace fs = std::filesystem;

class FileWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/selvara-watch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directories(folder + "/shaders/post");
    }
    void TearDown() override {
        watcher.stop();
        fs::remove_all(folder);
    }
    // What the watch reports within a few seconds, gathered until want paths are in.
    std::set<std::string> changed(size_t want) {
        std::set<std::string> seen;
        for (int i = 0; i < 500 && seen.size() < want; ++i) {
            seen.merge(watcher.takeChanged());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen;
    }

    std::string folder;
    FileWatcher watcher;
};

TEST_F(FileWatcherTest, ReportsFilesWrittenMovedIntoPlaceOrInNewFoldersOnceEach) {
    ASSERT_TRUE(watcher.start(folder));
    {
        std::ofstream file(folder + "/shaders/post/blit.fs");
        file << "one";
    }
    // A second write of the same file before anyone asks still counts once.
    std::ofstream(folder + "/shaders/post/blit.fs") << "two";
    // Editors that save through a temporary file and a rename.
    std::ofstream(folder + "/Intro.dat.tmp") << "data";
    std::rename((folder + "/Intro.dat.tmp").c_str(), (folder + "/Intro.dat").c_str());
    const std::set<std::string> first = changed(3);
    EXPECT_EQ(first, (std::set<std::string>{folder + "/Intro.dat", folder + "/Intro.dat.tmp",
                                            folder + "/shaders/post/blit.fs"}));

    fs::create_directories(folder + "/textures");
    // The new folder's watch is added on the watching thread: write until it reports.
    std::set<std::string> later;
    for (int attempt = 0; attempt < 50 && later.empty(); ++attempt) {
        std::ofstream(folder + "/textures/noise.png") << "png";
        later = changed(1);
    }
    EXPECT_EQ(later, std::set<std::string>{folder + "/textures/noise.png"});
    EXPECT_TRUE(watcher.takeChanged().empty());
}

TEST_F(FileWatcherTest, AFolderThatIsNotThereCannotBeWatched) {
    EXPECT_FALSE(watcher.start(folder + "/missing"));
    EXPECT_FALSE(watcher.watching());
    watcher.stop();
}

}  // namespace
