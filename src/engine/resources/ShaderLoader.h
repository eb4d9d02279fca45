#pragma once
// Reads one GLSL stage from a text file, expands "#include <name>" directives (name relative to
// includeDirectory, nested includes expanded too) and returns an uncompiled Shader. A missing or
// empty file or include, an include without its ">", an include cycle or an expansion that grows
// beyond any sane source ends in an empty reference, with the reason recorded in the load report.
// Short-lived; main thread only.
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "engine/gpu/Shader.h"
#include "engine/resources/Loader.h"
#include "engine/core/Ref.h"

namespace greyfern {

class ShaderLoader : public Loader {
public:
    // Upper bounds of an expanded source and of the directives expanded for it; far above any real
    // shader, they stop a file that includes another many times over at every level.
    static constexpr size_t MaxExpandedSize = 4 * 1024 * 1024;
    static constexpr size_t MaxIncludes = 4096;

    ShaderLoader();

    // Not supported: empty reference.
    virtual Ref<Shader> loadFromMemory(const void* data, size_t size, ShaderStage stage);
    // Not supported: empty reference.
    virtual Ref<Shader> loadFromStream(std::istream& stream, ShaderStage stage);
    virtual Ref<Shader> load(const std::string& path, ShaderStage stage);

    // The file's text, or empty when it cannot be opened.
    static std::string readTextFile(const std::string& path);
    // Replaces every include directive of text, in order and depth first, with what readInclude
    // returns for its name. False on an empty include, a missing ">", a cycle or an oversized result
    // (text is then unchanged, and why, when given, says which). origins, when given, says which
    // lines of the result came from which include and line.
    static bool expandIncludes(std::string& text, const std::function<std::string(const std::string&)>& readInclude,
                               std::string* why = nullptr, std::vector<Shader::Origin>* origins = nullptr);

    // Prepended to every include name; "data/shaders/" for the show's programs.
    std::string includeDirectory;
};

}  // namespace greyfern
