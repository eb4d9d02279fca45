/*
 * Turns positions in a driver's compile log into file names and lines. The constructor counts the
 * expanded source's lines, origin maps one line through the shader's recorded origins, and
 * annotate applies origin to each log line in which Shader::logPosition finds a position. The
 * shader is held by reference, so it must outlive the map.
 */
#include "engine/resources/ShaderSourceMap.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace greyfern {

// An unterminated last line counts too: "a\nb" and "a\nb\n" both give 2.
ShaderSourceMap::ShaderSourceMap(const Shader& shader, const std::string& includeDirectory)
    : stage(shader),
      includeFolder(includeDirectory),
      lines(int64_t(std::count(shader.source.begin(), shader.source.end(), '\n')) +
            (!shader.source.empty() && shader.source.back() != '\n' ? 1 : 0)) {}

SourceLine ShaderSourceMap::origin(int expandedLine) const {
    // A line past the end is no line of any include: the driver's count, in the stage file.
    const bool inside = expandedLine >= 1 && expandedLine <= lines;
    const Shader::Origin* from = inside ? stage.originOf(expandedLine - 1) : nullptr;
    if (!from) return {stage.fileName, expandedLine};
    return {from->include.empty() ? stage.fileName : includeFolder + from->include,
            from->fileLine + (expandedLine - 1 - from->line)};
}

std::string ShaderSourceMap::annotate(const std::string& log) const {
    std::istringstream in(log);
    std::string out;
    for (std::string text; std::getline(in, text);) {
        if (text.empty()) continue;
        size_t begin = 0, end = 0;
        if (const int32_t line = Shader::logPosition(text, begin, end); line > 0) {
            const SourceLine from = origin(line);
            out += from.file + ":" + std::to_string(from.line) + ": " + text.substr(0, begin) + text.substr(end) + "\n";
        } else {
            out += stage.fileName + ": " + text + "\n";
        }
    }
    return out;
}

}  // namespace greyfern
