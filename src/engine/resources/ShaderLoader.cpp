#include "engine/resources/ShaderLoader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/LoadReport.h"

namespace greyfern {

namespace {

// Matched literally, with exactly one space and an angle bracket, wherever it stands, so a
// directive inside a GLSL comment is expanded too.
constexpr std::string_view Directive = "#include <";
// Deeper nesting than this is no real shader's: it can only be a runaway chain.
constexpr size_t MaxDepth = 64;

using IncludeReader = std::function<std::string(const std::string&)>;

// Copies text to out with every directive replaced, depth first, which gives the same text as
// expanding the first remaining directive over and over. `open` lists the includes being expanded.
struct Expansion {
    const IncludeReader& readInclude;
    std::vector<std::string> open;
    size_t includes = 0;
    std::string* why = nullptr;
    // Where each stretch of the output came from, when asked for.
    std::vector<Shader::Origin>* origins = nullptr;
    // Lines of the output so far, and the line each open file is on (the file itself first).
    int32_t lines = 0;
    std::vector<int32_t> fileLines{1};

    // Appends text[from, to) of the file being expanded.
    void copy(std::string& out, const std::string& text, size_t from, size_t to) {
        if (to <= from) return;
        const int32_t newlines =
            int32_t(std::count(text.begin() + std::ptrdiff_t(from), text.begin() + std::ptrdiff_t(to), '\n'));
        if (origins) {
            // A stretch that starts inside a line leaves that line to the text before it.
            const bool inLine = !out.empty() && out.back() != '\n';
            if (!inLine) mark(lines, fileLines.back());
            else if (newlines > 0) mark(lines + 1, fileLines.back() + 1);
        }
        lines += newlines;
        fileLines.back() += newlines;
        out.append(text, from, to - from);
    }

    // From output line `line` on, the text is the open file's, from its line fileLine.
    void mark(int32_t line, int32_t fileLine) {
        Shader::Origin origin{line, open.empty() ? std::string() : open.back(), fileLine};
        if (!origins->empty()) {
            Shader::Origin& last = origins->back();
            if (last.line == line) {
                last = std::move(origin);
                return;
            }
            if (last.include == origin.include && last.fileLine + (line - last.line) == fileLine) return;
        }
        origins->push_back(std::move(origin));
    }

    // The reason, with the include whose text holds the fault when it is not the file's own.
    bool fail(std::string reason) {
        // A failing level leaves its name in open, so back() is still the include whose text was
        // being expanded.
        if (why) *why = open.empty() ? std::move(reason) : reason + " (in <" + open.back() + ">)";
        return false;
    }
};

bool expandInto(const std::string& text, std::string& out, Expansion& expansion) {
    size_t position = 0;
    for (;;) {
        const size_t directive = text.find(Directive, position);
        if (directive == std::string::npos) {
            expansion.copy(out, text, position, text.size());
            return out.size() <= ShaderLoader::MaxExpandedSize || expansion.fail("grows too large as its includes expand");
        }
        expansion.copy(out, text, position, directive);
        const size_t nameStart = directive + Directive.size();
        const size_t close = text.find('>', nameStart);
        if (close == std::string::npos) return expansion.fail("has an include without its closing >");
        const std::string name = text.substr(nameStart, close - nameStart);
        std::vector<std::string>& open = expansion.open;
        if (std::find(open.begin(), open.end(), name) != open.end())
            return expansion.fail("includes <" + name + "> inside itself");
        if (open.size() >= MaxDepth || ++expansion.includes > ShaderLoader::MaxIncludes)
            return expansion.fail("nests or repeats its includes without end");
        const std::string included = expansion.readInclude(name);
        if (included.empty()) return expansion.fail("includes <" + name + ">, which is missing or empty");
        open.push_back(name);
        expansion.fileLines.push_back(1);
        if (!expandInto(included, out, expansion)) return false;
        expansion.fileLines.pop_back();
        open.pop_back();
        if (out.size() > ShaderLoader::MaxExpandedSize) return expansion.fail("grows too large as its includes expand");
        position = close + 1;
    }
}

}  // namespace

ShaderLoader::ShaderLoader() : Loader("glsl:GLSL:vs:VS:fs:FS:gs:GS") {}

Ref<Shader> ShaderLoader::loadFromMemory(const void*, size_t, ShaderStage) { return nullptr; }

Ref<Shader> ShaderLoader::loadFromStream(std::istream&, ShaderStage) { return nullptr; }

Ref<Shader> ShaderLoader::load(const std::string& path, ShaderStage stage) {
    std::string text = readTextFile(path);
    if (text.empty()) {
        std::error_code error;
        LoadReport::problem(path, std::filesystem::exists(path, error) ? "is empty or cannot be read" : "is missing");
        return nullptr;
    }
    std::string why;
    std::vector<std::string> includes;
    std::vector<Shader::Origin> origins;
    const bool expanded = expandIncludes(
        text,
        [&](const std::string& name) {
            if (std::find(includes.begin(), includes.end(), name) == includes.end()) includes.push_back(name);
            return readTextFile(includeDirectory + name);
        },
        &why, &origins);
    if (!expanded) {
        LoadReport::problem(path, why);
        return nullptr;
    }
    Ref<Shader> shader(new Shader(stage));
    shader->fileName = path;
    shader->source = std::move(text);
    shader->includes = std::move(includes);
    shader->origins = std::move(origins);
    return shader;
}

std::string ShaderLoader::readTextFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return {};
    std::string text;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // A directory or a file larger than any shader reads as nothing.
    if (size > 0 && size_t(size) <= MaxExpandedSize && std::fseek(file, 0, SEEK_SET) == 0) {
        text.resize(size_t(size));
        // Text mode may translate line ends, so fewer characters can arrive than ftell announced;
        // the second resize cuts the string to what was read.
        text.resize(std::fread(text.data(), 1, text.size(), file));
    }
    std::fclose(file);
    return text;
}

bool ShaderLoader::expandIncludes(std::string& text, const IncludeReader& readInclude, std::string* why,
                                  std::vector<Shader::Origin>* origins) {
    if (origins) origins->clear();
    if (text.find(Directive) == std::string::npos) return true;
    std::string out;
    Expansion expansion{readInclude, {}, 0, why, origins};
    if (!expandInto(text, out, expansion)) return false;
    text = std::move(out);
    return true;
}

}  // namespace greyfern
