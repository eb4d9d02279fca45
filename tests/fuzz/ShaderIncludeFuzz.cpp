// Include expansion over a set of in-memory files: the input is split at NUL bytes into the main
// source and files named "1", "2", ... Expansion must end, stay bounded and never over-read, and
// the origins it records must run forward through the expanded lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/resources/ShaderLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back().push_back(char(data[i]));
    }
    std::string text = pieces[0];
    const std::string original = text;
    auto read = [&](const std::string& name) -> std::string {
        if (name.empty() || name.size() > 3 || name.find_first_not_of("0123456789") != std::string::npos) return {};
        const size_t index = std::stoul(name);
        return index < pieces.size() ? pieces[index] : std::string();
    };
    std::vector<greyfern::Shader::Origin> origins;
    const bool expanded = greyfern::ShaderLoader::expandIncludes(text, read, nullptr, &origins);
    if (expanded && text.size() > greyfern::ShaderLoader::MaxExpandedSize) std::abort();
    if (!expanded && text != original) std::abort();
    if (expanded) {
        const auto lines = int32_t(std::count(text.begin(), text.end(), '\n'));
        for (size_t i = 0; i < origins.size(); ++i) {
            if (origins[i].fileLine < 1 || origins[i].line < 0 || origins[i].line > lines) std::abort();
            if (i > 0 && origins[i].line <= origins[i - 1].line) std::abort();
        }
    }
    return 0;
}
