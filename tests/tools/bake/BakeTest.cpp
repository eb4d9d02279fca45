// The content tool as a whole: every file of the shared lists is produced, and baking is repeatable.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Bake.h"
#include "common/DataPaths.h"
#include "demo/SharedLists.h"
#include "meshes/Meshes.h"
#include "placements/Placements.h"
#include "textures/Textures.h"

namespace selvara::bake {
namespace {

namespace fs = std::filesystem;

// Bakes the whole content twice, once for the suite, into two sibling directories under the
// system's temporary folder, and lets the fixture's tests inspect the files. One test walks the
// expected names through the first directory, the other pairs each file there with its twin in the
// second. The dialog bitmap tests stand apart from the fixture: one writes the include file and
// reads it back as text, the other looks at the pixels in memory. File contents are read as raw
// bytes.
std::vector<char> readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class BakedData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs going on at the same time out of each other's directory.
        root = fs::temp_directory_path() / ("selvara-bake-test-" + std::to_string(::getpid()));
        // An earlier run that had the same id may have left files behind, and those could hide a
        // file that is no longer baked.
        fs::remove_all(root);
        for (const char* run : {"first", "second"}) {
            std::string dir = (root / run).string();
            ASSERT_TRUE(bakeTextures(dir));
            ASSERT_TRUE(bakeMeshes(dir));
            ASSERT_TRUE(bakePlacements(dir));
        }
    }
    static void TearDownTestSuite() { fs::remove_all(root); }
    static fs::path root;
};
// Static because the suite's set-up and tear-down are static and all tests of the fixture share
// one bake.
fs::path BakedData::root;

TEST_F(BakedData, EveryFileOfTheSharedListsIsProduced) {
    std::vector<std::string> expected;
    for (const char* name : SharedTextureFiles) expected.push_back(std::string(TextureFolder) + name);
    for (const char* name : CubeFaceFiles) expected.push_back(std::string(TextureFolder) + name);
    for (const char* name : SharedMeshFiles) expected.push_back(std::string(MeshFolder) + name);
    // These three are added as they stand, without a folder prefix.
    expected.insert(expected.end(), {LoadingImage, HexagonField, TerrainHexagons});
    for (const std::string& name : expected) {
        fs::path path = bakedPath((root / "first").string(), name);
        // Fatal, because file_size throws when the path does not exist.
        ASSERT_TRUE(fs::exists(path)) << name;
        EXPECT_GT(fs::file_size(path), 16u) << name;
    }
}

TEST_F(BakedData, BakingTwiceGivesByteIdenticalFiles) {
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "first")) {
        if (!entry.is_regular_file()) continue;
        fs::path other = root / "second" / fs::relative(entry.path(), root / "first");
        ASSERT_TRUE(fs::exists(other)) << other;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files byte by byte.
        EXPECT_TRUE(readAll(entry.path()) == readAll(other)) << entry.path();
        ++compared;
    }
    // At least 63 files must have been compared, so an empty or half-filled directory cannot pass
    // by giving the loop nothing to do.
    EXPECT_GE(compared, 37 + 5 + 18 + 3);
}

TEST(DialogBitmap, IncludeDefinesTheFullRgbArray) {
    fs::path path = fs::temp_directory_path() / ("selvara-dialog-" + std::to_string(::getpid()) + ".inc");
    ASSERT_TRUE(writeDialogBitmap(path.string()));
    std::vector<char> bytes = readAll(path);
    std::string text(bytes.begin(), bytes.end());
    fs::remove(path);
    EXPECT_NE(text.find("static const int DialogBitmapWidth = 256;"), std::string::npos);
    EXPECT_NE(text.find("static const int DialogBitmapHeight = 142;"), std::string::npos);
    EXPECT_NE(text.find("static const unsigned char DialogBitmapRgb[256*142*3] = {"), std::string::npos);
    size_t values = 0;
    // Counting starts at the opening brace to skip commas in the text before it. The expected
    // 109056 equals the number of values, so the last value has a comma after it too.
    for (char c : text.substr(text.find('{'))) values += c == ',';
    EXPECT_EQ(values, 256u * 142u * 3u);
}

TEST(DialogBitmap, ShowsGoldLetteringOnDarkBlue) {
    Image image = dialogBitmap();
    ASSERT_EQ(image.width(), 256);
    ASSERT_EQ(image.height(), 142);
    const Colour& corner = image.at(2, 2);
    EXPECT_GT(corner.b, corner.r);
    int gold = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Colour& c = image.at(x, y);
            // A colour of 0.8, 0.6, 0.3 counts, as 0.3 is below 0.48; white does not, as its blue
            // of 1 is above 0.8.
            gold += c.r > 0.6f && c.g > 0.35f && c.b < c.g * 0.8f;
        }
    EXPECT_GT(gold, 300);
}

}  // namespace
}  // namespace selvara::bake
