/*
 * Lays out a throwaway install tree on disk and checks which parent folder the lookup picks for
 * data/, and what the message says when neither place has one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "demo/DataFolder.h"

using namespace selvara;
namespace fs = std::filesystem;

namespace {

// A prefix with games/ for the executables; each case lays out data/ in some places of it.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's trees.
        prefix = fs::temp_directory_path() / ("selvara-data-folder-" + std::to_string(::getpid()));
        // Clears what a killed run with the same id may have left; a path that does not exist is
        // no error here.
        fs::remove_all(prefix);
        fs::create_directories(prefix / "games");
    }
    void TearDown() override { fs::remove_all(prefix); }
    std::string games() const { return (prefix / "games").string() + "/"; }
    // Ends in a slash like games(), since the tests compare results as exact strings.
    std::string installed() const { return (prefix / "share/games/selvara").string() + "/"; }
    fs::path prefix;
};

TEST_F(DataFolderTest, BesideTheExecutableComesBeforeTheInstalledTree) {
    fs::create_directories(prefix / "games/data");
    fs::create_directories(prefix / "share/games/selvara/data");
    EXPECT_EQ(findDataFolderParent(games()), games());
    // With the nearer folder gone, the same call must fall through to share/games/selvara.
    fs::remove_all(prefix / "games/data");
    EXPECT_EQ(findDataFolderParent(games()), installed());
    // Without the trailing slash the executable's directory means the same.
    EXPECT_EQ(findDataFolderParent((prefix / "games").string()), installed());
}

TEST_F(DataFolderTest, AFileNamedDataIsNoDataFolder) {
    std::ofstream(prefix / "games/data") << "not a folder";
    // An ofstream creates no parent folders, so this one has to exist first.
    fs::create_directories(prefix / "share/games/selvara");
    std::ofstream(prefix / "share/games/selvara/data") << "not a folder";
    EXPECT_EQ(findDataFolderParent(games()), "");
}

TEST_F(DataFolderTest, TheMissingFolderMessageNamesBothPlaces) {
    EXPECT_EQ(findDataFolderParent(games()), "");
    EXPECT_EQ(missingDataFolderMessage(games()),
              "no data folder at " + games() + "data or at " + installed() + "data");
}

}  // namespace
