#include "engine/resources/ShaderLoader.h"

namespace greyfern {

ShaderLoader::ShaderLoader() : Loader("glsl:GLSL:vs:VS:fs:FS:gs:GS") {}

Ref<Shader> ShaderLoader::loadFromMemory(const void*, size_t, ShaderStage) { return nullptr; }
Ref<Shader> ShaderLoader::loadFromStream(std::istream&, ShaderStage) { return nullptr; }
Ref<Shader> ShaderLoader::load(const std::string&, ShaderStage) { return nullptr; }
std::string ShaderLoader::readTextFile(const std::string&) { return {}; }
bool ShaderLoader::expandIncludes(std::string&, const std::function<std::string(const std::string&)>&) { return false; }

}  // namespace greyfern
