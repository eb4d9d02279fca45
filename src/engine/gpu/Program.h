#pragma once
// A linked GPU program and everything the driver reports as active in it. Vertex inputs are found by
// semantic (the inputs are named "POSITION", "NORMAL", "COLOR", "TANGENT", "TEXCOORD"), every sampler
// gets its own texture unit at link time in the driver's order, and the fourteen standard matrices are
// detected by their uniform names so that the device uploads only what a program declares. Anything a
// program does not declare is simply absent from the tables. `link` runs once; GL thread only.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/gpu/GL.h"
#include "engine/gpu/Shader.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace greyfern {

enum class AttributeSemantic : int32_t {
    Position = 0,
    Normal = 1,
    Color = 2,
    Tangent = 3,
    TexCoord = 4,
    Unknown = 5,
};

// The vertex input name a shader declares for the semantic ("POSITION" ... "TEXCOORD", "UNKNOWN").
const char* attributeSemanticName(AttributeSemantic semantic);

// Slots 0 to 9 hold 4x4 matrices, 10 to 13 hold 3x3 matrices.
enum class StandardMatrix : int32_t {
    Projection = 0,
    ProjectionInverse = 1,
    ModelView = 2,
    ModelViewInverse = 3,
    ModelViewProjection = 4,
    ModelViewProjectionInverse = 5,
    View = 6,
    ViewInverse = 7,
    Texture = 8,
    World = 9,
    Normal = 10,
    NormalInverse = 11,
    WorldNormal = 12,
    ViewNormal = 13,
};

constexpr int32_t StandardMatrixCount = 14;
constexpr int32_t StandardMatrix4Count = 10;

// The uniform name that receives the matrix ("ProjectionMatrix" ... "ViewNormalMatrix").
const char* standardMatrixName(StandardMatrix matrix);
// Whether the slot holds a 4x4 matrix (slots 0 to 9).
bool isStandardMatrix4(StandardMatrix matrix);

struct SamplerInfo {
    int32_t unit = 0;
    GLenum type = 0;
};

struct UniformInfo {
    // For a uniform inside a uniform block, its byte offset in the block instead.
    int32_t location = -1;
    // GL base type: GL_FLOAT, GL_INT or GL_BOOL (other types as reported).
    GLenum type = 0;
    int32_t components = 0;
    // Uniform block index, -1 outside any block.
    int32_t block = -1;
};

struct AttributeInfo {
    int32_t location = -1;
    GLenum type = 0;
    int32_t components = 0;
};

struct UniformBlockInfo {
    // Binding point; equal to the block index.
    int32_t binding = 0;
    // GL_UNIFORM_BLOCK_DATA_SIZE in bytes.
    int32_t size = 0;
};

// Base type and component count of a GL type, as used for attributes and uniforms.
void typeComponents(GLenum type, GLint reportedSize, GLenum& baseType, int32_t& components);

class Program : public Object {
public:
    // Lookups take any string without allocating.
    template <class Info>
    using Table = std::map<std::string, Info, std::less<>>;

    Program() = default;
    ~Program() override;

    // Compiles stages without a GL name, links, reflects and validates. The program must not be linked
    // yet; without a vertex shader it fails before any GL call.
    bool link();
    // Links a new GL program from the given stages (vertex and fragment required) and, when it links,
    // takes it over in place under the same object: attribute locations, sampler units and the values
    // of plain uniforms carry over from the program it replaces, so vertex arrays, sampler sets and
    // uniforms set once at load stay valid. The old GL program and stages are released. On failure
    // nothing changes and log holds the driver's words. The program must be linked.
    bool relink(const Ref<Shader>& vertex, const Ref<Shader>& fragment, const Ref<Shader>& geometry,
                std::string& log);

    // The uniform's record, or null when the program does not declare it.
    const UniformInfo* findUniform(std::string_view uniformName) const;
    // The sampler's record, or null when the program does not declare it.
    const SamplerInfo* findSampler(std::string_view samplerName) const;
    bool hasAttribute(AttributeSemantic semantic) const;
    // The semantic must be declared (asserted).
    const AttributeInfo& attribute(AttributeSemantic semantic) const;
    bool declaresMatrix(StandardMatrix matrix) const { return (standardMatrixMask >> int32_t(matrix)) & 1; }

    // Sets a float uniform of 1 to 4 components that the program keeps from now on (a size fixed at
    // load). The program is made current for the call and whatever was current before (the device
    // remembers it) is current again afterwards. False when the program does not declare the name
    // outside a uniform block or count is not 1 to 4.
    bool setConstant(std::string_view uniformName, const float* values, int32_t count) const;

    Ref<Shader> vertexShader;
    Ref<Shader> fragmentShader;
    Ref<Shader> geometryShader;
    Table<SamplerInfo> samplers;
    Table<UniformInfo> uniforms;
    Table<AttributeInfo> attributes;
    Table<UniformBlockInfo> uniformBlocks;
    // Registry name, for example "deferred/pointlight", set by the creator.
    std::string programName;
    GLuint name = 0;
    // Bit i set when the program declares standard matrix i.
    int32_t standardMatrixMask = 0;
    // The driver's words after a failed link.
    std::string linkLog;

private:
    // keep: the program being replaced, whose attribute locations and sampler units are taken over.
    bool linkKeeping(const Program* keep);
    void reflect(const Program* keep);
    void copyUniformValues(const Program& from);
    void discard();
};

}  // namespace greyfern
