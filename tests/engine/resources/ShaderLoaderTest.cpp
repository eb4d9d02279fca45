/*
 * Checks that ShaderLoader expands "#include <name>" in shader text and gives no shader when that
 * cannot be done. The fixture writes small files below a temporary directory, points the loader at
 * its include folder and loads main.fs from disk. The last test calls expandIncludes directly with
 * a reader backed by a map, so it needs no files.
 */
#include "engine/resources/ShaderLoader.h"

#include <gtest/gtest.h>

#include <map>

#include "support/ImageFixtures.h"

using namespace greyfern;
using selvara::test::makeTemporaryDirectory;
using selvara::test::writeFile;

namespace {

class ShaderLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory = makeTemporaryDirectory();
        loader = new ShaderLoader;
        loader->includeDirectory = directory + "include/";
    }

    // Overwrites main.fs on each call, so a test can run through many sources. An empty Ref means
    // the load was refused.
    Ref<Shader> loadSource(const std::string& source) {
        writeFile(directory + "main.fs", source);
        return loader->load(directory + "main.fs", ShaderStage::Fragment);
    }

    std::string directory;
    Ref<ShaderLoader> loader;
};

TEST_F(ShaderLoaderTest, IncludesAreReplacedInPlace) {
    writeFile(directory + "include/common.glsl", "Y");
    writeFile(directory + "include/lib/noise.glsl", "N");
    struct Case {
        const char* source;
        const char* expanded;
    };
    // The directive is replaced where it stands and the text around it is kept, even on the same
    // line. Without angle brackets it is no include and stays as written.
    const Case cases[] = {
        {"X\n#include <common.glsl>\nZ\n", "X\nY\nZ\n"},
        {"#include <common.glsl> // rest\n", "Y // rest\n"},
        {"#include <common.glsl>#include <common.glsl>", "YY"},
        {"a #include <lib/noise.glsl> b", "a N b"},
        {"#include common.glsl\n", "#include common.glsl\n"},
    };
    for (const Case& c : cases) {
        Ref<Shader> shader = loadSource(c.source);
        ASSERT_TRUE(shader) << c.source;
        EXPECT_EQ(shader->source, c.expanded);
        EXPECT_EQ(shader->fileName, directory + "main.fs");
        EXPECT_EQ(shader->stage, ShaderStage::Fragment);
        // Loading fills in the source alone; the name is still 0, and the fixture sets up no GL
        // context.
        EXPECT_EQ(shader->name, 0u);
    }
}

TEST_F(ShaderLoaderTest, NestedIncludesExpandDepthFirst) {
    writeFile(directory + "include/outer.glsl", "[#include <inner.glsl>]");
    writeFile(directory + "include/inner.glsl", "i");
    // The outer include becomes "[i]" before the second directive is replaced by "i". Using
    // inner.glsl twice is allowed, since it never includes itself.
    Ref<Shader> shader = loadSource("<#include <outer.glsl>#include <inner.glsl>>");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->source, "<[i]i>");
}

TEST_F(ShaderLoaderTest, BadSourcesGiveNoShader) {
    writeFile(directory + "include/self.glsl", "x #include <self.glsl>");
    writeFile(directory + "include/a.glsl", "#include <b.glsl>");
    writeFile(directory + "include/b.glsl", "#include <a.glsl>");
    writeFile(directory + "include/empty.glsl", "");
    const char* const sources[] = {
        "",                                    // empty shader file
        "#include <missing.glsl>\n",           // missing include
        "#include <empty.glsl>\n",             // empty include
        "#include <common.glsl\nvoid main(){}", // no closing ">"
        "#include <self.glsl>",                // include of itself
        "#include <a.glsl>",                   // cycle through two files
    };
    // All of these must return without a shader; the two cycles would otherwise expand forever.
    for (const char* source : sources) EXPECT_FALSE(loadSource(source)) << source;
    EXPECT_FALSE(loader->load(directory + "absent.vs", ShaderStage::Vertex));
}

TEST(ShaderIncludeTest, RepeatedFanOutStopsInsteadOfGrowingWithoutEnd) {
    // Every level includes the next twice: 2^40 copies if nothing stopped it.
    std::map<std::string, std::string> files;
    // Each file includes just the next higher level, so there is no cycle to detect and the
    // expansion has to be stopped by some other bound.
    for (int level = 0; level < 40; ++level)
        files["l" + std::to_string(level)] =
            "#include <l" + std::to_string(level + 1) + ">#include <l" + std::to_string(level + 1) + ">";
    files["l40"] = "leaf";
    std::string text = "#include <l0>";
    auto read = [&](const std::string& name) {
        auto found = files.find(name);
        return found == files.end() ? std::string() : found->second;
    };
    EXPECT_FALSE(ShaderLoader::expandIncludes(text, read));
    // A refused expansion leaves the caller's text as it was, not half expanded.
    EXPECT_EQ(text, "#include <l0>");
}

}  // namespace
