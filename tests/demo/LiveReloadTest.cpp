// The reload of a texture file in process, on the tests' GL context: the registered texture object
// stays and takes over the new picture, and F5 finds a change the watch never reported.
#include "demo/LiveReload.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "demo/SharedResources.h"
#include "engine/resources/Registry.h"
#include "support/GlTest.h"
#include "support/ImageFixtures.h"

using namespace greyfern;

namespace {

namespace fs = std::filesystem;

class LiveReloadTest : public selvara::test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        char pattern[] = "/tmp/selvara-live-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directories(folder + "/data/textures");
    }
    void TearDown() override {
        TextureRegistry::remove(Name);
        fs::remove_all(folder);
        GlTest::TearDown();
    }
    void writePicture(int width, int height) {
        selvara::test::PngSpec spec;
        spec.width = width;
        spec.height = height;
        spec.colorType = 2;  // RGB
        spec.rows.assign(size_t(width) * size_t(height) * 3, 200);
        const selvara::test::Bytes bytes = selvara::test::writePng(spec);
        std::ofstream(path(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string path() const { return folder + "/data/textures/" + Name; }

    static constexpr const char* Name = "live-reload-test.png";
    std::string folder;
};

TEST_F(LiveReloadTest, ATextureTakesOverTheNewPictureInPlaceAndF5FindsWhatTheWatchMissed) {
    writePicture(4, 4);
    const Ref<Texture> registered = selvara::loadSharedTexture(folder + "/data/textures/", Name);
    ASSERT_TRUE(registered);
    TextureRegistry::add(Name, registered);
    auto& texture = dynamic_cast<Texture2D&>(*registered);
    // A sampling of its own, which a reload must keep.
    SamplerState clamped = texture.sampler;
    clamped.wrapS = clamped.wrapT = TextureWrap::ClampToEdge;
    texture.bind();
    texture.applySamplerState(clamped);
    texture.unbind();
    const GLuint before = texture.name;

    selvara::LiveReload live(folder + "/data");
    live.tell = false;
    ASSERT_TRUE(live.start());
    // With the watch gone, only F5 can notice the new picture.
    live.stop();
    writePicture(8, 2);
    EXPECT_EQ(live.applyWatched(), 0);
    EXPECT_EQ(live.applyEverythingChanged(), 1);
    EXPECT_FALSE(live.lastFailed()) << live.lastResult();
    EXPECT_EQ(live.lastResult(), std::string(Name) + " reloaded");
    EXPECT_EQ(TextureRegistry::get(Name).get(), registered.get());
    EXPECT_EQ(texture.width, 8);
    EXPECT_EQ(texture.height, 2);
    EXPECT_NE(texture.name, before);
    EXPECT_FALSE(glIsTexture(before));
    EXPECT_EQ(texture.sampler, clamped);
    GLint wrap = 0;
    texture.bind();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    texture.unbind();
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // Nothing changed since.
    EXPECT_EQ(live.applyEverythingChanged(), 0);

    // A damaged picture keeps the last good one and says which file.
    std::ofstream(path(), std::ios::binary | std::ios::trunc) << "not a picture";
    EXPECT_EQ(live.applyEverythingChanged(), 1);
    EXPECT_TRUE(live.lastFailed());
    EXPECT_NE(live.lastResult().find(path()), std::string::npos) << live.lastResult();
    EXPECT_EQ(texture.width, 8);
    EXPECT_TRUE(glIsTexture(texture.name));
}

}  // namespace
