#pragma once
// Leads a line of an expanded shader source (a stage after its includes are spliced in) back to the
// file and line it came from, from the origins the loader recorded, and rewrites a driver's compile
// log so that each message names that file and line ("data/shaders/post/blit.fs:12: error: ...").
#include <cstdint>
#include <string>

#include "engine/gpu/Shader.h"

namespace greyfern {

struct SourceLine {
    std::string file;
    int line = 0;
};

class ShaderSourceMap {
public:
    // includeDirectory: what the loader put before every include's name.
    ShaderSourceMap(const Shader& shader, const std::string& includeDirectory);

    // Where expanded line (1 first) came from; a line outside the source is the stage file's own.
    SourceLine origin(int expandedLine) const;
    // Each log line that names a source position ("0:12(5): ...", "0(12) : ...", "ERROR: 0:12: ...")
    // is given the file and line instead; other lines are prefixed with the stage file.
    std::string annotate(const std::string& log) const;

private:
    const Shader& stage;
    std::string includeFolder;
    // Lines of the expanded source.
    int64_t lines = 0;
};

}  // namespace greyfern
