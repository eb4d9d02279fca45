/*
 * Checks how shader text is assembled from a file and its includes. Most tests write small files
 * into a temporary directory, load a main file through a real loader and compare the expanded
 * source, or expect no shader at all. Compile errors are simulated by setting log text on a loaded
 * shader, so no driver takes part. The last test calls the expansion directly with an in-memory
 * reader instead of files.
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
        // Paths are joined by plain concatenation, so the include directory has to carry its own
        // trailing slash.
        loader->includeDirectory = directory + "include/";
    }

    // Each call overwrites the same main.fs, so a test can run many sources in turn against the
    // includes it wrote beforehand.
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
    // The include texts have no final newline, so every line break in the results comes from the
    // including file. Text on either side of a directive stays, a repeated include is inserted
    // again, and a name without angle brackets is left as ordinary text rather than refused.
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
        EXPECT_EQ(shader->name, 0u);
    }
}

TEST_F(ShaderLoaderTest, NestedIncludesExpandDepthFirst) {
    writeFile(directory + "include/outer.glsl", "[#include <inner.glsl>]");
    writeFile(directory + "include/inner.glsl", "i");
    // The first ">" closes the directive and the second is plain text: outer gives "[i]", the
    // direct include gives "i", and the outer brackets remain.
    Ref<Shader> shader = loadSource("<#include <outer.glsl>#include <inner.glsl>>");
    ASSERT_TRUE(shader);
    EXPECT_EQ(shader->source, "<[i]i>");
}

// A compile error is laid at the include whose text holds the line the driver's log names, in each
// of the forms drivers write it; an error in the file's own lines names no include.
TEST_F(ShaderLoaderTest, ACompileErrorIsLaidAtTheIncludeHoldingItsLine) {
    writeFile(directory + "include/a.glsl", "a1\na2\n#include <b.glsl>\na4\n");
    writeFile(directory + "include/b.glsl", "b1\nb2\n");
    // Expanded (each directive's line ending stays): 1 m1, 2 a1, 3 a2, 4 b1, 5 b2, 6 -, 7 a4, 8 -, 9 m3.
    Ref<Shader> shader = loadSource("m1\n#include <a.glsl>\nm3\n");
    ASSERT_TRUE(shader);
    const struct {
        const char* log;
        const char* include;
    } cases[] = {
        {"0:1(3): error: syntax error", ""},          {"0:2(1): error: x", "a.glsl"},
        {"0(5) : error C0000: x", "b.glsl"},         {"ERROR: 0:7: 'a4' : undeclared", "a.glsl"},
        {"0:9(2): error: x", ""},                     {"error without a line", ""},
    };
    for (const auto& c : cases) {
        shader->log = c.log;
        EXPECT_EQ(shader->faultyInclude(), c.include) << c.log;
    }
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
    for (const char* source : sources) EXPECT_FALSE(loadSource(source)) << source;
    EXPECT_FALSE(loader->load(directory + "absent.vs", ShaderStage::Vertex));
}

TEST(ShaderIncludeTest, RepeatedFanOutStopsInsteadOfGrowingWithoutEnd) {
    // Every level includes the next twice: 2^40 copies if nothing stopped it.
    std::map<std::string, std::string> files;
    for (int level = 0; level < 40; ++level)
        files["l" + std::to_string(level)] =
            "#include <l" + std::to_string(level + 1) + ">#include <l" + std::to_string(level + 1) + ">";
    // The chain ends in a real leaf and no file includes itself, so a check for cycles alone would
    // not stop this expansion.
    files["l40"] = "leaf";
    std::string text = "#include <l0>";
    // An unknown name reads as empty text.
    auto read = [&](const std::string& name) {
        auto found = files.find(name);
        return found == files.end() ? std::string() : found->second;
    };
    EXPECT_FALSE(ShaderLoader::expandIncludes(text, read));
    // A failed expansion must leave the caller's text as it was, with nothing half replaced.
    EXPECT_EQ(text, "#include <l0>");
}

}  // namespace
