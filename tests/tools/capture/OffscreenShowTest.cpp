// A capture whose load fails says itself which file failed and why: nothing else prints it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "OffscreenShow.h"

namespace selvara {
namespace {

namespace fs = std::filesystem;

std::string buildFolder() {
    char executable[PATH_MAX] = {};
    // readlink adds no terminating zero, so the zeroed buffer and the byte held back supply it.
    if (readlink("/proc/self/exe", executable, sizeof(executable) - 1) <= 0) return ".";
    return fs::path(executable).parent_path().string();
}

TEST(OffscreenShowTest, AFailedLoadNamesTheFileInItsError) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/selvara-offscreen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    fs::copy(buildFolder() + "/data", folder / "data", fs::copy_options::recursive);
    // Removing one texture from the copy leaves the real data whole and gives the load a single
    // known file to fail on.
    fs::remove(folder / "data/textures/brick03.jpg");
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    Selvara::setDataFolderParent(folder.string());
    std::string error;
    {
        // The inner scope destroys the show before its folder is deleted, so the error is copied
        // out first.
        OffscreenShow show(160, 100);
        EXPECT_FALSE(show.open());
        error = show.error();
    }
    Selvara::setDataFolderParent("");
    fs::current_path(previous);
    fs::remove_all(folder);
    EXPECT_NE(error.find("the show did not load: data/textures/brick03.jpg: is missing"), std::string::npos) << error;
}

}  // namespace
}  // namespace selvara
