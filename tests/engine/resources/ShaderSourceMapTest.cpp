#include "engine/resources/ShaderSourceMap.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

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

    std::string folder;
};

TEST_F(ShaderSourceMapTest, ExpandedLinesLeadBackToTheirFileAndLine) {
    // Expanded as the loader splices: "#version", "// main 2", "// a 1", "// b 1", "// b 2", "" (the
    // rest of a's line 2), "// a 3", " // main 3" (the rest of main's line 3), "// main 4", "bad;".
    const ShaderSourceMap map(folder + "main.fs", folder);
    struct Case {
        int expanded;
        const char* file;
        int line;
    };
    const Case cases[] = {
        {1, "main.fs", 1}, {2, "main.fs", 2}, {3, "include/a.glsl", 1}, {4, "include/b.glsl", 1},
        {5, "include/b.glsl", 2}, {6, "include/a.glsl", 2}, {7, "include/a.glsl", 3}, {8, "main.fs", 3},
        {9, "main.fs", 4}, {10, "main.fs", 5}, {40, "main.fs", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expanded);
        const SourceLine origin = map.origin(c.expanded);
        EXPECT_EQ(origin.file, folder + c.file);
        EXPECT_EQ(origin.line, c.line);
    }
}

TEST_F(ShaderSourceMapTest, DriverLogsNameTheFileAndLine) {
    const ShaderSourceMap map(folder + "main.fs", folder);
    EXPECT_EQ(map.annotate("0:10(1): error: syntax error, unexpected IDENTIFIER\n"),
              folder + "main.fs:5: error: syntax error, unexpected IDENTIFIER\n");
    EXPECT_EQ(map.annotate("0(4) : error C0000: syntax error\n"), folder + "include/b.glsl:1: error C0000: syntax error\n");
    EXPECT_EQ(map.annotate("error: linking failed\n\n"), folder + "main.fs: error: linking failed\n");
}

}  // namespace
