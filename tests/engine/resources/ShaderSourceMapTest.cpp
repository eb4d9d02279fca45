#include "engine/resources/ShaderSourceMap.h"

#include "engine/resources/ShaderLoader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace greyfern;

namespace {

namespace fs = std::filesystem;

class ShaderSourceMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/selvara-source-map-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        fs::create_directories(folder + "include");
        write("include/a.glsl", "// a 1\n#include <include/b.glsl>\n// a 3\n");
        write("include/b.glsl", "// b 1\n// b 2\n");
        // Line 3 holds an include with text after it; the directive's line goes on after the include.
        write("main.fs", "#version 330 core\n// main 2\n#include <include/a.glsl> // main 3\n// main 4\nbad;\n");
    }
    void TearDown() override { fs::remove_all(folder); }
    void write(const std::string& name, const std::string& text) { std::ofstream(folder + name) << text; }
    // The stage as the show loads it: includes named from the folder.
    Ref<Shader> load(const std::string& name) {
        Ref<ShaderLoader> loader(new ShaderLoader);
        loader->includeDirectory = folder;
        return loader->load(folder + name, ShaderStage::Fragment);
    }

    std::string folder;
};

struct Case {
    int expanded;
    const char* file;
    int line;
};

void expectOrigins(const ShaderSourceMap& map, const std::string& folder, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expanded);
        const SourceLine origin = map.origin(c.expanded);
        EXPECT_EQ(origin.file, folder + c.file);
        EXPECT_EQ(origin.line, c.line);
    }
}

TEST_F(ShaderSourceMapTest, ExpandedLinesLeadBackToTheirFileAndLine) {
    // Expanded as the loader splices: "#version", "// main 2", "// a 1", "// b 1", "// b 2", "" (the
    // rest of a's line 2), "// a 3", " // main 3" (the rest of main's line 3), "// main 4", "bad;".
    const Ref<Shader> shader = load("main.fs");
    ASSERT_TRUE(shader);
    expectOrigins(ShaderSourceMap(*shader, folder), folder,
                  {{1, "main.fs", 1}, {2, "main.fs", 2}, {3, "include/a.glsl", 1}, {4, "include/b.glsl", 1},
                   {5, "include/b.glsl", 2}, {6, "include/a.glsl", 2}, {7, "include/a.glsl", 3}, {8, "main.fs", 3},
                   {9, "main.fs", 4}, {10, "main.fs", 5}, {40, "main.fs", 40}});
}

// The same include twice in a row starts over at its first line; a directive inside a line leaves
// that line to the file, and an include without a last newline hands its last line on.
TEST_F(ShaderSourceMapTest, RepeatedAndInlineIncludesKeepTheirLines) {
    write("include/c.glsl", "c1\nc2");
    write("edges.fs", "#include <include/b.glsl>#include <include/b.glsl>\nint x; #include <include/c.glsl>\nend\n");
    const Ref<Shader> shader = load("edges.fs");
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->source, "// b 1\n// b 2\n// b 1\n// b 2\n\nint x; c1\nc2\nend\n");
    expectOrigins(ShaderSourceMap(*shader, folder), folder,
                  {{1, "include/b.glsl", 1}, {2, "include/b.glsl", 2}, {3, "include/b.glsl", 1},
                   {4, "include/b.glsl", 2}, {5, "edges.fs", 1}, {6, "edges.fs", 2}, {7, "include/c.glsl", 2},
                   {8, "edges.fs", 3}});
}

TEST_F(ShaderSourceMapTest, DriverLogsNameTheFileAndLine) {
    const Ref<Shader> shader = load("main.fs");
    ASSERT_TRUE(shader);
    const ShaderSourceMap map(*shader, folder);
    EXPECT_EQ(map.annotate("0:10(1): error: syntax error, unexpected IDENTIFIER\n"),
              folder + "main.fs:5: error: syntax error, unexpected IDENTIFIER\n");
    EXPECT_EQ(map.annotate("0(4) : error C0000: syntax error\n"), folder + "include/b.glsl:1: error C0000: syntax error\n");
    EXPECT_EQ(map.annotate("ERROR: 0:7: 'a3' : undeclared\n"), folder + "include/a.glsl:3: ERROR: 'a3' : undeclared\n");
    EXPECT_EQ(map.annotate("error: linking failed\n\n"), folder + "main.fs: error: linking failed\n");
}

}  // namespace
