/*
 * Links shader stages into a GL program and reads back from the driver what the program declares:
 * samplers, uniforms, attributes and uniform blocks, each filed by name. Lookups and constant
 * uploads then work from those tables instead of asking GL for locations. A program can also be
 * replaced in place: a second one is linked with the first one's attribute locations and sampler
 * units, takes over its uniform values, and then swaps contents with it, so holders of the object
 * notice no change of identity. Code here that makes a program current puts the previous one back
 * before returning.
 */
#include "engine/gpu/Program.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Assert.h"

namespace greyfern {

namespace {

// Indexed by AttributeSemantic, so the order must follow the enum. These are also the exact input
// names a vertex shader has to use, since attributes are looked up by them.
const char* const semanticNames[] = {"POSITION", "NORMAL", "COLOR", "TANGENT", "TEXCOORD", "UNKNOWN"};

// Indexed by StandardMatrix, and the index is also the bit in standardMatrixMask. Moving an entry
// without moving its enum value would send a matrix to the wrong uniform.
const char* const matrixNames[StandardMatrixCount] = {
    "ProjectionMatrix", "ProjectionMatrixInverse", "ModelViewMatrix",  "ModelViewMatrixInverse",
    "ModelViewProjectionMatrix", "ModelViewProjectionMatrixInverse", "ViewMatrix", "ViewMatrixInverse",
    "TextureMatrix", "WorldMatrix", "NormalMatrix", "NormalMatrixInverse", "WorldNormalMatrix", "ViewNormalMatrix"};

bool isSamplerType(GLenum type) {
    if (type >= GL_SAMPLER_1D && type <= GL_SAMPLER_2D_RECT_SHADOW) return true;
    // The buffer-sampler range also holds the unsigned integer vectors, which are not samplers.
    if (type >= GL_UNSIGNED_INT_VEC2 && type <= GL_UNSIGNED_INT_VEC4) return false;
    return type >= GL_SAMPLER_BUFFER && type <= GL_UNSIGNED_INT_SAMPLER_BUFFER;
}

// GL numbers floats, float vectors, int and bool vectors, bools and the square float matrices
// between GL_FLOAT (0x1406) and GL_FLOAT_MAT4 (0x8B5C); scalar GL_INT (0x1404) lies below.
bool isReflectedUniformType(GLenum type) { return type >= GL_FLOAT && type <= GL_FLOAT_MAT4; }

bool unitTaken(const Program& program, int32_t unit) {
    for (const auto& [samplerName, info] : program.samplers)
        if (info.unit == unit) return true;
    return false;
}

// Grows the shared name buffer to the largest maximum reported so far.
void ensureCapacity(std::vector<GLchar>& buffer, GLint maximum) {
    // The extra byte is for the terminator. It also keeps the buffer from being empty when a
    // program declares nothing of a kind and the maximum is 0.
    if (maximum + 1 > GLint(buffer.size())) buffer.resize(size_t(maximum) + 1);
}

}  // namespace

const char* attributeSemanticName(AttributeSemantic semantic) {
    const auto index = static_cast<size_t>(semantic);
    GF_ASSERT(index < 6);
    return semanticNames[index];
}

const char* standardMatrixName(StandardMatrix matrix) {
    const auto index = static_cast<size_t>(matrix);
    GF_ASSERT(index < size_t(StandardMatrixCount));
    return matrixNames[index];
}

bool isStandardMatrix4(StandardMatrix matrix) { return int32_t(matrix) < StandardMatrix4Count; }

// Splits a GL type into its scalar type and the number of scalars in one element: GL_FLOAT_VEC3
// gives GL_FLOAT and 3, GL_FLOAT_MAT3 gives GL_FLOAT and 9. For the listed types the reported
// size, which is the array length, is dropped, so a vec4 array of 8 still gives 4. A type not
// listed is passed through with that size as its count.
void typeComponents(GLenum type, GLint reportedSize, GLenum& baseType, int32_t& components) {
    switch (type) {
        case GL_FLOAT: baseType = GL_FLOAT; components = 1; return;
        case GL_FLOAT_VEC2: baseType = GL_FLOAT; components = 2; return;
        case GL_FLOAT_VEC3: baseType = GL_FLOAT; components = 3; return;
        case GL_FLOAT_VEC4: baseType = GL_FLOAT; components = 4; return;
        case GL_FLOAT_MAT2: baseType = GL_FLOAT; components = 4; return;
        case GL_FLOAT_MAT3: baseType = GL_FLOAT; components = 9; return;
        case GL_FLOAT_MAT4: baseType = GL_FLOAT; components = 16; return;
        case GL_INT: baseType = GL_INT; components = 1; return;
        case GL_INT_VEC2: baseType = GL_INT; components = 2; return;
        case GL_INT_VEC3: baseType = GL_INT; components = 3; return;
        case GL_INT_VEC4: baseType = GL_INT; components = 4; return;
        case GL_BOOL: baseType = GL_BOOL; components = 1; return;
        case GL_BOOL_VEC2: baseType = GL_BOOL; components = 2; return;
        case GL_BOOL_VEC3: baseType = GL_BOOL; components = 3; return;
        case GL_BOOL_VEC4: baseType = GL_BOOL; components = 4; return;
        default: baseType = type; components = reportedSize; return;
    }
}

Program::~Program() {
    if (name != 0) discard();
}

bool Program::link() { return linkKeeping(nullptr); }

// Compiles the stages that need it, links, reflects and validates. With a program to keep, its
// attribute locations and sampler units carry over to this one. A missing vertex stage fails
// before any GL program is created; fragment and geometry stages may be null.
bool Program::linkKeeping(const Program* keep) {
    GF_ASSERT(name == 0);
    if (!vertexShader) return false;
    name = glCreateProgram();
    GF_ASSERT(name != 0);
    for (Shader* shader : {vertexShader.get(), fragmentShader.get(), geometryShader.get()}) {
        // A stage that already has a GL name was compiled earlier, perhaps for another program,
        // and is attached as it is.
        if (!shader) continue;
        // The created program stays: a failed stage leaves a program that cannot be linked again.
        if (shader->name == 0 && !shader->compile()) return false;
        glAttachShader(name, shader->name);
    }
    // Locations requested here take effect at the next link, so this must come before
    // glLinkProgram. Vertex arrays set up for the old program then still feed the same inputs. A
    // name the new shaders no longer declare does no harm.
    if (keep)
        for (const auto& [attributeName, info] : keep->attributes)
            glBindAttribLocation(name, GLuint(info.location), attributeName.c_str());
    glLinkProgram(name);
    GLint status = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        GLint logLength = 0;
        glGetProgramiv(name, GL_INFO_LOG_LENGTH, &logLength);
        // The reported length includes the terminator and is 0 when there is no log; at least one
        // byte keeps the buffer usable. The resize below cuts at the first zero, so a log of
        // "abc", reported as 4, ends up 3 characters long.
        linkLog.assign(size_t(std::max(logLength, 1)), '\0');
        glGetProgramInfoLog(name, GLsizei(linkLog.size()), nullptr, linkLog.data());
        linkLog.resize(linkLog.find('\0') == std::string::npos ? linkLog.size() : linkLog.find('\0'));
        discard();
        return false;
    }
    // Reflection has to precede validation because it hands out the sampler units. After a link
    // every sampler points at unit 0, and validation rejects samplers of different types sharing a
    // unit.
    reflect(keep);
    glValidateProgram(name);
    glGetProgramiv(name, GL_VALIDATE_STATUS, &status);
    if (status != GL_TRUE) {
        discard();
        return false;
    }
    return true;
}

// The tables hold locations that mean nothing without the GL program, so they go with it. The link
// log is left in place so that the caller can still read why a link failed.
void Program::discard() {
    glDeleteProgram(name);
    name = 0;
    samplers.clear();
    uniforms.clear();
    attributes.clear();
    uniformBlocks.clear();
    standardMatrixMask = 0;
}

// Builds the replacement in a separate object, so that on failure this program keeps its GL name,
// stages and tables, and the half-built one is deleted with its object. A fragment stage is
// required here, although a first link does without one. On failure the log receives the message
// of a stage that did not compile, or else the link log; on success it is not touched.
bool Program::relink(const Ref<Shader>& vertex, const Ref<Shader>& fragment, const Ref<Shader>& geometry,
                     std::string& log) {
    GF_ASSERT(name != 0);
    Ref<Program> fresh(new Program);
    fresh->vertexShader = vertex;
    fresh->fragmentShader = fragment;
    fresh->geometryShader = geometry;
    if (!vertex || !fragment || !fresh->linkKeeping(this)) {
        log.clear();
        for (const Shader* shader : {vertex.get(), fragment.get(), geometry.get()})
            if (shader && shader->name == 0 && !shader->log.empty()) log = shader->log;
        if (log.empty()) log = fresh->linkLog;
        return false;
    }
    // Must run before the swaps, while this object still names the old GL program the values are
    // read from.
    fresh->copyUniformValues(*this);
    // The fresh object leaves with the old GL program and stages and deletes them.
    std::swap(vertexShader, fresh->vertexShader);
    std::swap(fragmentShader, fresh->fragmentShader);
    std::swap(geometryShader, fresh->geometryShader);
    std::swap(samplers, fresh->samplers);
    std::swap(uniforms, fresh->uniforms);
    std::swap(attributes, fresh->attributes);
    std::swap(uniformBlocks, fresh->uniformBlocks);
    std::swap(name, fresh->name);
    std::swap(standardMatrixMask, fresh->standardMatrixMask);
    return true;
}

namespace {

struct ActiveUniform {
    GLenum type = 0;
    GLint size = 0;
};

// Lists the active uniforms of a GL program straight from the driver, because the reflected tables
// do not record array lengths. The size is the number of array elements, 1 for a plain uniform. An
// array reported as "weights[0]" is filed as "weights", the same key the reflected tables use.
std::map<std::string, ActiveUniform, std::less<>> activeUniforms(GLuint program) {
    std::map<std::string, ActiveUniform, std::less<>> found;
    GLint count = 0, maximum = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maximum);
    std::vector<GLchar> buffer(size_t(maximum) + 1);
    for (GLint i = 0; i < count; ++i) {
        ActiveUniform uniform;
        GLsizei length = 0;
        glGetActiveUniform(program, GLuint(i), GLsizei(buffer.size()), &length, &uniform.size, &uniform.type,
                           buffer.data());
        std::string uniformName(buffer.data(), size_t(length));
        if (uniformName.size() > 3 && uniformName.ends_with("[0]")) uniformName.resize(uniformName.size() - 3);
        found[uniformName] = uniform;
    }
    return found;
}

// One element's value from one program's location into the current program's.
void copyUniformValue(GLuint from, GLint source, GLint target, GLenum type) {
    GLfloat f[16] = {};
    GLint n[4] = {};
    switch (type) {
        case GL_FLOAT: glGetUniformfv(from, source, f); glUniform1fv(target, 1, f); return;
        case GL_FLOAT_VEC2: glGetUniformfv(from, source, f); glUniform2fv(target, 1, f); return;
        case GL_FLOAT_VEC3: glGetUniformfv(from, source, f); glUniform3fv(target, 1, f); return;
        case GL_FLOAT_VEC4: glGetUniformfv(from, source, f); glUniform4fv(target, 1, f); return;
        case GL_FLOAT_MAT2: glGetUniformfv(from, source, f); glUniformMatrix2fv(target, 1, GL_FALSE, f); return;
        case GL_FLOAT_MAT3: glGetUniformfv(from, source, f); glUniformMatrix3fv(target, 1, GL_FALSE, f); return;
        case GL_FLOAT_MAT4: glGetUniformfv(from, source, f); glUniformMatrix4fv(target, 1, GL_FALSE, f); return;
        case GL_INT: case GL_BOOL: glGetUniformiv(from, source, n); glUniform1iv(target, 1, n); return;
        case GL_INT_VEC2: case GL_BOOL_VEC2: glGetUniformiv(from, source, n); glUniform2iv(target, 1, n); return;
        case GL_INT_VEC3: case GL_BOOL_VEC3: glGetUniformiv(from, source, n); glUniform3iv(target, 1, n); return;
        case GL_INT_VEC4: case GL_BOOL_VEC4: glGetUniformiv(from, source, n); glUniform4iv(target, 1, n); return;
        default: return;
    }
}

}  // namespace

// Carries values over by name for uniforms whose type is unchanged. A uniform that is new or has
// changed type keeps the value the link gave it.
void Program::copyUniformValues(const Program& from) {
    const auto before = activeUniforms(from.name);
    const auto after = activeUniforms(name);
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(name);
    for (const auto& [uniformName, uniform] : after) {
        auto old = before.find(uniformName);
        const UniformInfo* info = findUniform(uniformName);
        // Samplers keep their units through the link; block members live in their buffers.
        if (old == before.end() || old->second.type != uniform.type || !info || info->block >= 0) continue;
        // Arrays may differ in length: going from 8 elements to 4 copies 4, and going from 4 to 8
        // also copies 4, leaving the rest as linked.
        const GLint elements = std::min(uniform.size, old->second.size);
        for (GLint i = 0; i < elements; ++i) {
            // glGetUniform returns a single element, so each one is fetched through its own
            // location. The plain name stands for element 0.
            const std::string element = i == 0 ? uniformName : uniformName + "[" + std::to_string(i) + "]";
            const GLint source = glGetUniformLocation(from.name, element.c_str());
            const GLint target = glGetUniformLocation(name, element.c_str());
            if (source >= 0 && target >= 0) copyUniformValue(from.name, source, target, uniform.type);
        }
    }
    glUseProgram(GLuint(previous));
}

// Fills the tables from the linked program, assigns sampler units and binds uniform blocks. The
// tables are expected to be empty, since samplers and attributes are added without replacing an
// entry already there.
void Program::reflect(const Program* keep) {
    if (!glIsProgram(name)) return;
    // Sampler units are set through the program current, so it is made current for the reflection;
    // whatever was current before (the device remembers it) is current again afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(name);
    std::vector<GLchar> buffer;

    GLint count = 0, maximum = 0;
    glGetProgramiv(name, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(name, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maximum);
    ensureCapacity(buffer, maximum);
    int32_t samplerCount = 0;
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(name, GLuint(i), GLsizei(buffer.size()), &length, &size, &type, buffer.data());
        std::string uniformName(buffer.data(), size_t(length));
        // Drivers report an array as "name[0]"; callers know it by its plain name.
        if (uniformName.size() > 3 && uniformName.ends_with("[0]")) uniformName.resize(uniformName.size() - 3);
        if (isSamplerType(type)) {
            // A replaced program's samplers keep their units; new ones take the first units it left free.
            const SamplerInfo* kept = keep ? keep->findSampler(uniformName) : nullptr;
            // Without a program to keep, units are simply 0, 1, 2 in the order the driver lists
            // the samplers. With one that used unit 0 for "a" and unit 1 for "b", a replacement
            // declaring "a" and "c" leaves "a" on 0, and "c" steps past 0 and 1 to 2. The unit of
            // the vanished "b" still counts as taken.
            int32_t unit = kept ? kept->unit : samplerCount++;
            while (!kept && keep && unitTaken(*keep, unit)) unit = samplerCount++;
            glUniform1i(glGetUniformLocation(name, uniformName.c_str()), unit);
            samplers.try_emplace(uniformName, SamplerInfo{unit, type});
        } else if (isReflectedUniformType(type)) {
            UniformInfo info;
            info.location = glGetUniformLocation(name, uniformName.c_str());
            typeComponents(type, size, info.type, info.components);
            const GLuint index = GLuint(i);
            GLint block = -1, offset = -1;
            glGetActiveUniformsiv(name, 1, &index, GL_UNIFORM_BLOCK_INDEX, &block);
            glGetActiveUniformsiv(name, 1, &index, GL_UNIFORM_OFFSET, &offset);
            // GL reports -1 for both values when a uniform lies outside any block. A block member
            // has no location, so that field holds its byte offset in the block instead; whoever
            // reads it must look at the block index first.
            if (block >= 0 && offset >= 0) {
                info.location = offset;
                info.block = block;
            }
            uniforms[uniformName] = info;
        }
    }

    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(name, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maximum);
    ensureCapacity(buffer, maximum);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveAttrib(name, GLuint(i), GLsizei(buffer.size()), &length, &size, &type, buffer.data());
        const std::string attributeName(buffer.data(), size_t(length));
        AttributeInfo info;
        typeComponents(type, size, info.type, info.components);
        info.location = glGetAttribLocation(name, attributeName.c_str());
        attributes.try_emplace(attributeName, info);
    }

    glGetProgramiv(name, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    glGetProgramiv(name, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH, &maximum);
    ensureCapacity(buffer, maximum);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        glGetActiveUniformBlockName(name, GLuint(i), GLsizei(buffer.size()), &length, buffer.data());
        const std::string blockName(buffer.data(), size_t(length));
        GLint size = 0;
        glGetActiveUniformBlockiv(name, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        const GLuint index = glGetUniformBlockIndex(name, blockName.c_str());
        // Each block gets the binding point equal to its own index, so a buffer attached at the
        // index stored in the table reaches the block.
        glUniformBlockBinding(name, index, index);
        uniformBlocks[blockName] = UniformBlockInfo{int32_t(index), size};
    }

    glUseProgram(GLuint(previous));
    // One bit per matrix slot spares a lookup by name. A program declaring
    // ModelViewProjectionMatrix (4) and NormalMatrix (10) gets bits 4 and 10, which is 0x410.
    standardMatrixMask = 0;
    for (int32_t i = 0; i < StandardMatrixCount; ++i)
        if (uniforms.count(std::string_view(matrixNames[i]))) standardMatrixMask |= 1 << i;
}

// Null when the program has no such uniform. The pointer refers into the table, so it must not be
// kept across a discard or a relink.
const UniformInfo* Program::findUniform(std::string_view uniformName) const {
    auto found = uniforms.find(uniformName);
    return found == uniforms.end() ? nullptr : &found->second;
}

const SamplerInfo* Program::findSampler(std::string_view samplerName) const {
    auto found = samplers.find(samplerName);
    return found == samplers.end() ? nullptr : &found->second;
}

bool Program::hasAttribute(AttributeSemantic semantic) const {
    return attributes.find(std::string_view(attributeSemanticName(semantic))) != attributes.end();
}

// Asserts that the attribute exists; ask hasAttribute first when the program may lack it.
const AttributeInfo& Program::attribute(AttributeSemantic semantic) const {
    auto found = attributes.find(std::string_view(attributeSemanticName(semantic)));
    GF_ASSERT(found != attributes.end());
    return found->second;
}

// The count is the number of components, 1 to 4, and must match what the shader declares; it is
// not an array length. An unknown name, a block member or a count out of range returns false
// before any GL call is made.
bool Program::setConstant(std::string_view uniformName, const float* values, int32_t count) const {
    GF_ASSERT(name != 0);
    const UniformInfo* info = findUniform(uniformName);
    if (!info || info->block >= 0 || count < 1 || count > 4) return false;
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    // GL 3.3 writes uniforms through the current program, hence the switch. It is skipped when
    // this program is already current.
    if (GLuint(previous) != name) glUseProgram(name);
    switch (count) {
        case 1: glUniform1fv(info->location, 1, values); break;
        case 2: glUniform2fv(info->location, 1, values); break;
        case 3: glUniform3fv(info->location, 1, values); break;
        default: glUniform4fv(info->location, 1, values); break;
    }
    if (GLuint(previous) != name) glUseProgram(GLuint(previous));
    return true;
}

}  // namespace greyfern
