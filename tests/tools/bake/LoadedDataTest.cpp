// The baked data folder read back through the engine's own loaders, as the show reads it at start-up:
// every shared texture becomes a 2-D texture, the six cube faces agree in size and format, and every
// mesh loads with the ranges and vertex attributes its users draw.
#include <fstream>
#include <map>
#include <string>

#include "demo/SharedLists.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Texture.h"
#include "engine/resources/JPEGLoader.h"
#include "engine/resources/PNGLoader.h"
#include "engine/resources/RAWMeshLoader.h"
#include "support/GlTest.h"

namespace selvara::bake {
namespace {

using greyfern::DecodedImage;
using greyfern::TextureKind;

bool isPng(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0; }

class LoadedData : public test::GlTest {};

TEST_F(LoadedData, EverySharedTextureLoadsAsATwoDimensionalTexture) {
    greyfern::PNGLoader png;
    greyfern::JPEGLoader jpeg;
    png.premultiplyAlpha = true;
    for (const char* name : SharedTextureFiles) {
        std::string path = std::string(TextureFolder) + name;
        greyfern::Ref<greyfern::Texture> texture = isPng(name) ? png.load(path) : jpeg.load(path);
        ASSERT_TRUE(texture) << name;
        EXPECT_EQ(texture->kind, TextureKind::Texture2D) << name;
    }
    ASSERT_TRUE(jpeg.load(LoadingImage));
}

TEST_F(LoadedData, CubeFacesShareSizeAndFormat) {
    greyfern::PNGLoader png;
    png.premultiplyAlpha = true;
    DecodedImage first;
    ASSERT_TRUE(png.loadPixels(std::string(TextureFolder) + CubeFaceFiles[0], first));
    for (const char* face : CubeFaceFiles) {
        DecodedImage image;
        ASSERT_TRUE(png.loadPixels(std::string(TextureFolder) + face, image)) << face;
        EXPECT_EQ(image.width, first.width) << face;
        EXPECT_EQ(image.height, first.height) << face;
        EXPECT_EQ(image.width, image.height) << face;
        EXPECT_EQ(image.format, first.format) << face;
    }
}

TEST_F(LoadedData, EveryMeshLoadsWithTheRangesAndAttributesItsUsersNeed) {
    // Minimum range counts the parts draw; every mesh carries position, normal, tangent and texture
    // coordinate so that lit, bump-mapped and text programs all find their inputs.
    const std::map<std::string, int> ranges = {
        {"bell-1.rmsh", 6},  {"box-1.rmsh", 3},   {"cbells-1.rmsh", 2}, {"pincushion_box-1.rmsh", 4},
        {"proom-1.rmsh", 4}, {"robot-1.rmsh", 66}, {"text-1.rmsh", 30}, {"hexagon-1.rmsh", 2},
        {"virus-1.rmsh", 2}, {"pselvara1-1.rmsh", 7}};
    greyfern::RAWMeshLoader loader;
    for (const char* name : SharedMeshFiles) {
        std::string path = std::string(MeshFolder) + name;
        greyfern::Ref<greyfern::Mesh> mesh = loader.load(path);
        ASSERT_TRUE(mesh) << name;
        int expected = ranges.count(name) ? ranges.at(name) : 1;
        EXPECT_GE(mesh->rangeCount(), expected) << name;
        std::ifstream file(path, std::ios::binary);
        greyfern::RawMeshData raw;
        ASSERT_TRUE(greyfern::RAWMeshLoader::parse(file, raw)) << name;
        EXPECT_EQ(raw.flags, 0x0Fu) << name;
        EXPECT_EQ(raw.stride, 48) << name;
        for (const greyfern::MeshRange& r : raw.ranges) {
            EXPECT_GT(r.indexCount, 0) << name;
            EXPECT_LE(static_cast<uint32_t>(r.firstIndex + r.indexCount), raw.indexCount) << name;
            EXPECT_LT(static_cast<uint32_t>(r.maxVertex), raw.vertexCount) << name;
        }
    }
}

TEST_F(LoadedData, PlacementFilesHoldRecords) {
    for (const char* name : {HexagonField, TerrainHexagons}) {
        std::ifstream file(name, std::ios::binary);
        ASSERT_TRUE(file) << name;
        bool tagged = std::string(name) == TerrainHexagons;
        if (tagged) file.ignore(4);
        uint32_t count = 0;
        file.read(reinterpret_cast<char*>(&count), 4);
        file.seekg(0, std::ios::end);
        size_t size = static_cast<size_t>(file.tellg());
        size_t record = tagged ? 32 : 16;
        EXPECT_EQ(size, (tagged ? 8 : 4) + count * record) << name;
        EXPECT_GE(count, tagged ? 1u : 16384u) << name;
    }
}

}  // namespace
}  // namespace selvara::bake
