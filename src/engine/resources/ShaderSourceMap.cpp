#include "engine/resources/ShaderSourceMap.h"

#include <cctype>
#include <sstream>
#include <string_view>

#include "engine/resources/ShaderLoader.h"

namespace greyfern {

namespace {
constexpr std::string_view Directive = "#include <";
constexpr int MaxDepth = 64;

// The line number a driver puts at the head of a message, and where the message proper starts.
bool leadingLine(const std::string& text, int& line, size_t& rest) {
    size_t at = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == 0 || at >= text.size() || (text[at] != ':' && text[at] != '(')) return false;
    const size_t digits = ++at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == digits) return false;
    line = std::stoi(text.substr(digits, at - digits));
    // Skip the column or closing bracket up to the colon that ends the position.
    const size_t colon = text.find(':', at);
    if (colon == std::string::npos || colon > at + 8) return false;
    rest = colon + 1;
    while (rest < text.size() && text[rest] == ' ') ++rest;
    return true;
}
}  // namespace

ShaderSourceMap::ShaderSourceMap(const std::string& path, const std::string& includeDirectory)
    : stageFile(path), includeFolder(includeDirectory) {
    lines.push_back({path, 1});
    walk(ShaderLoader::readTextFile(path), path, 0);
}

// Follows the loader's splicing: the text before a directive is the file's own, the include's text
// comes in its place, and what follows the directive's ">" continues the file's line.
void ShaderSourceMap::walk(const std::string& text, const std::string& file, int depth) {
    int local = 1;
    size_t position = 0;
    for (;;) {
        const size_t directive = text.find(Directive, position);
        const size_t end = directive == std::string::npos ? text.size() : directive;
        for (size_t i = position; i < end; ++i)
            if (text[i] == '\n') lines.push_back({file, ++local});
        if (directive == std::string::npos) return;
        const size_t nameStart = directive + Directive.size();
        const size_t close = text.find('>', nameStart);
        if (close == std::string::npos || depth >= MaxDepth) return;
        const std::string name = text.substr(nameStart, close - nameStart);
        const std::string included = ShaderLoader::readTextFile(includeFolder + name);
        // A directive alone on its line gives that line to the include's first line; the include's
        // last newline hands the rest of the directive's line back to this file.
        const size_t lineStart = text.rfind('\n', directive);
        const size_t before = lineStart == std::string::npos ? 0 : lineStart + 1;
        if (text.find_first_not_of(" \t", before) == directive) lines.back() = {includeFolder + name, 1};
        walk(included, includeFolder + name, depth + 1);
        if (!included.empty() && included.back() == '\n') lines.back() = {file, local};
        position = close + 1;
    }
}

SourceLine ShaderSourceMap::origin(int expandedLine) const {
    if (expandedLine < 1 || size_t(expandedLine) > lines.size()) return {stageFile, expandedLine};
    return lines[size_t(expandedLine) - 1];
}

std::string ShaderSourceMap::annotate(const std::string& log) const {
    std::istringstream in(log);
    std::string out;
    for (std::string text; std::getline(in, text);) {
        if (text.empty()) continue;
        int line = 0;
        size_t rest = 0;
        if (leadingLine(text, line, rest)) {
            const SourceLine from = origin(line);
            out += from.file + ":" + std::to_string(from.line) + ": " + text.substr(rest) + "\n";
        } else {
            out += stageFile + ": " + text + "\n";
        }
    }
    return out;
}

}  // namespace greyfern
