#pragma once
// Leads a line of an expanded shader source (a stage after its includes are spliced in) back to the
// file and line it came from, and rewrites a driver's compile log so that each message names that
// file and line ("data/shaders/post/blit.fs:12: error: ..."). Reads the files again; main thread only.
#include <string>
#include <vector>

namespace greyfern {

struct SourceLine {
    std::string file;
    int line = 0;
};

class ShaderSourceMap {
public:
    // path: the stage's file; includes are read from includeDirectory + name, as the loader does.
    ShaderSourceMap(const std::string& path, const std::string& includeDirectory);

    // Where expanded line (1 first) came from; the stage file itself for a line past the end.
    SourceLine origin(int expandedLine) const;
    // Each log line that starts with a source and line number ("0:12(5): ..." or "0(12) : ...") is
    // given the file and line instead; other lines are prefixed with the stage file.
    std::string annotate(const std::string& log) const;

private:
    void walk(const std::string& text, const std::string& file, int depth);

    std::string stageFile;
    std::string includeFolder;
    // Origin of expanded line i + 1.
    std::vector<SourceLine> lines;
};

}  // namespace greyfern
