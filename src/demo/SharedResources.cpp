/*
 * Turns the shared file lists and two tables, of render targets and framebuffers, into GPU objects
 * filed by name in the registries. createRenderTextures completes the sizes struct and registers
 * the targets; createFramebuffers then finds those targets by name and reads the same struct, so
 * it has to come second. Programs, textures and meshes are taken in list order, and the first
 * failure ends the step with the earlier items still registered. Special sampling for some
 * pictures is applied after loading, because it finds them by their registered names. The
 * single-picture and cube reloads share the decoding but register nothing.
 */
#include "demo/SharedResources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/Mesh.h"
#include "engine/gpu/Shader.h"
#include "engine/gpu/Texture.h"
#include "engine/resources/DDSLoader.h"
#include "engine/resources/ImageLoader.h"
#include "engine/resources/JPEGLoader.h"
#include "engine/resources/PNGLoader.h"
#include "engine/resources/RAWMeshLoader.h"
#include "engine/resources/Registry.h"
#include "engine/resources/ShaderLoader.h"
#include "engine/core/Assert.h"
#include "engine/core/LoadReport.h"

using namespace greyfern;

namespace selvara {

namespace {

// The pictures that tile the show's walls, floors and ground, seen at grazing angles into the
// distance: they are filtered anisotropically (where the driver can), so that far rows of tiles keep
// their detail instead of blurring into mip levels and shimmering. Sprites, look-up tables, noise and
// projector images are sampled face-on or in screen space and gain nothing from it.
constexpr std::array AnisotropicTextures = {
    "brick03.jpg",    "floor-diff.jpg",  "floor-dot3.jpg",    "floor-spec.jpg",       "owall-diff.jpg",
    "metal2-diff.jpg", "metal2-spec.jpg", "metal2-dot3.jpg",  "metal-detail.jpg",     "metal-detail2.jpg",
    "metal-detail-dot3.jpg", "1375-diffuse.jpg", "mud.jpg",   "snow.jpg",             "stone.jpg",
    "terrain_detail.jpg", "terrain_detail-dot3.jpg", "hexagon.jpg", "hexagon2.jpg",   "hexagon-lum.jpg",
};
// Taps along the longer axis of a pixel's footprint.
constexpr float SurfaceAnisotropy = 8.0f;

// Every program is built once: no name stands twice in the two groups together.
constexpr bool eachProgramListedOnce() {
    // Views compare by text; comparing the const char* entries directly would compare addresses.
    std::array<std::string_view, SharedProgramsA.size() + SharedProgramsB.size()> names{};
    size_t count = 0;
    for (const char* name : SharedProgramsA) names[count++] = name;
    for (const char* name : SharedProgramsB) names[count++] = name;
    for (size_t i = 0; i < count; ++i)
        for (size_t j = i + 1; j < count; ++j)
            if (names[i] == names[j]) return false;
    return true;
}
// A name listed twice stops the build here. At run time it would pass silently: the program would
// be built a second time and the registry would keep the first.
static_assert(eachProgramListedOnce());

// One render-target texture. Its size is a class that sizeOf turns into pixels, so the table holds
// for any resolution.
struct TargetRow {
    const char* name;
    TextureFormat format;
    // Full is the configured resolution, Effect the size of the shown frame, Half half of Effect
    // each way, Shadow the square shadow map, and Small the target fitted to the client area.
    enum Size { Full, Shadow, Half, Small, Effect } size;
    TextureFilter filter;
    // Makes a lookup return the result of a depth comparison instead of the stored depth; only the
    // shadow map sets it.
    bool depthCompare;
};

// framebufferRows attaches textures by these names and isSharedResourceName answers for them, so a
// row renamed here has to be renamed in framebufferRows too.
const TargetRow targetRows[] = {
    {"backbuffer_color", TextureFormat::RGBA8, TargetRow::Full, TextureFilter::Linear, false},
    {"backbuffer_depth", TextureFormat::Depth24Stencil8, TargetRow::Full, TextureFilter::Nearest, false},
    {"shadow_depth", TextureFormat::Depth24Stencil8, TargetRow::Shadow, TextureFilter::Linear, true},
    {"light_accumulation", TextureFormat::RGBA8, TargetRow::Full, TextureFilter::Nearest, false},
    {"diffuse_specular", TextureFormat::RGBA8, TargetRow::Full, TextureFilter::Nearest, false},
    {"normal_depth", TextureFormat::RGBA32F, TargetRow::Full, TextureFilter::Nearest, false},
    {"edge_buffer", TextureFormat::R8, TargetRow::Full, TextureFilter::Linear, false},
    {"mlaa_buffer", TextureFormat::RGBA8, TargetRow::Full, TextureFilter::Nearest, false},
    {"blur_color", TextureFormat::RGBA8, TargetRow::Half, TextureFilter::Linear, false},
    {"blur_temp_color", TextureFormat::RGBA8, TargetRow::Half, TextureFilter::Linear, false},
    {"dof_color", TextureFormat::RGBA8, TargetRow::Half, TextureFilter::Linear, false},
    {"ssao_buffer", TextureFormat::RGBA8, TargetRow::Effect, TextureFilter::Linear, false},
    {"pincushion_coord", TextureFormat::RGBA16F, TargetRow::Small, TextureFilter::Nearest, false},
    {"pincushion_depth", TextureFormat::Depth24Stencil8, TargetRow::Small, TextureFilter::Nearest, false},
};

// A null texture name leaves that attachment empty. The size class has to match that of the
// textures named, because the framebuffer's own width and height are worked out from it
// separately.
struct FramebufferRow {
    const char* name;
    TargetRow::Size size;
    const char* colour0;
    const char* colour1;
    const char* depthStencil;
};

// backbuffer, gbuffer and light_accumulation attach the same depth texture, so depth written
// through one is there for the other two, and a clear through one clears it for all three.
// Framebuffers and textures have separate registries, which is why light_accumulation can be a
// name in both.
const FramebufferRow framebufferRows[] = {
    {"backbuffer", TargetRow::Full, "backbuffer_color", nullptr, "backbuffer_depth"},
    {"gbuffer", TargetRow::Full, "diffuse_specular", "normal_depth", "backbuffer_depth"},
    // The G-buffer's depth rides along, untested by the lights, for passes after them that test it.
    {"light_accumulation", TargetRow::Full, "light_accumulation", nullptr, "backbuffer_depth"},
    {"shadow", TargetRow::Shadow, nullptr, nullptr, "shadow_depth"},
    {"blur", TargetRow::Half, "blur_color", nullptr, nullptr},
    {"blur_temp", TargetRow::Half, "blur_temp_color", nullptr, nullptr},
    {"dof", TargetRow::Half, "dof_color", nullptr, nullptr},
    {"ssao_buffer", TargetRow::Effect, "ssao_buffer", nullptr, nullptr},
    {"edge_buffer", TargetRow::Full, "edge_buffer", nullptr, nullptr},
    {"mlaa_buffer", TargetRow::Full, "mlaa_buffer", nullptr, nullptr},
    {"pincushion", TargetRow::Small, "pincushion_coord", nullptr, "pincushion_depth"},
};

// Textures and framebuffers both take their pixels from here, which keeps the two in step. For a
// 2560 x 1600 frame with effectDivisor 2, Effect gives 1280 x 800 and Half 640 x 400, the same as
// a 1280 x 800 frame gets with divisor 1.
void sizeOf(TargetRow::Size size, const RenderTargetSizes& sizes, int32_t& width, int32_t& height) {
    switch (size) {
    case TargetRow::Full:
        width = sizes.width;
        height = sizes.height;
        return;
    case TargetRow::Shadow:
        // The height plays no part: a 1280 x 800 frame gets a 2048 x 2048 map.
        width = height = shadowMapSize(sizes.width);
        return;
    case TargetRow::Half:
        // The inner max turns a divisor of zero or less into 1, so nothing is divided by zero; the
        // outer one keeps the target of a tiny frame at one pixel or more.
        width = std::max(sizes.width / std::max(sizes.effectDivisor, 1) / 2, 1);
        height = std::max(sizes.height / std::max(sizes.effectDivisor, 1) / 2, 1);
        return;
    case TargetRow::Effect:
        width = std::max(sizes.width / std::max(sizes.effectDivisor, 1), 1);
        height = std::max(sizes.height / std::max(sizes.effectDivisor, 1), 1);
        return;
    case TargetRow::Small:
        // Both fields are zero until createRenderTextures fills them in, so later callers must
        // pass on the struct it completed.
        width = sizes.smallTargetWidth;
        height = sizes.smallTargetHeight;
        return;
    }
}

// A null name skips the slot, which is how the empty attachments of the table are left out.
void attachRegistered(Framebuffer& framebuffer, int32_t slot, const char* textureName) {
    if (textureName) framebuffer.attach(slot, TextureRegistry::get(textureName));
}

// Sampler parameters are set on the bound texture, hence the bind and unbind around the call.
// Callers pass a changed copy of the texture's own sampler, so the settings they do not touch
// carry over.
void applySampling(Texture& texture, const SamplerState& state) {
    texture.bind();
    texture.applySamplerState(state);
    texture.unbind();
}

// Sampling of a decoded picture by its dimensionality: tiling and mip-mapped for 2-D pictures,
// clamped and unfiltered by mips for 1-D ramps and 3-D volumes.
void applyDefaultSampling(Texture& texture) {
    // Cube maps do not come this way; loadCubeMap sets their sampling itself.
    GF_ASSERT(texture.kind == TextureKind::Texture1D || texture.kind == TextureKind::Texture2D ||
              texture.kind == TextureKind::Texture3D);
    SamplerState state = texture.sampler;
    switch (texture.kind) {
    case TextureKind::Texture2D:
        state.magFilter = TextureFilter::Linear;
        state.minFilter = TextureFilter::LinearMipmapLinear;
        state.wrapS = state.wrapT = TextureWrap::Repeat;
        applySampling(texture, state);
        // The minifying filter set above reads mip levels; without the full chain OpenGL would
        // treat the texture as incomplete.
        texture.generateMipmaps();
        return;
    case TextureKind::Texture3D:
        // Only a volume has a third axis to clamp; its other settings are those of the 1-D ramps
        // below.
        state.wrapR = TextureWrap::ClampToEdge;
        [[fallthrough]];
    default:
        state.magFilter = state.minFilter = TextureFilter::Linear;
        state.wrapS = state.wrapT = TextureWrap::ClampToEdge;
        applySampling(texture, state);
        return;
    }
}

// Used for DDS textures, which clamp where decoded 2-D pictures tile. No mipmaps are generated
// here although the minifying filter reads them, so the levels have to be in the texture already.
void applyCompressedSampling(Texture& texture) {
    SamplerState state = texture.sampler;
    state.magFilter = TextureFilter::Linear;
    state.minFilter = TextureFilter::LinearMipmapLinear;
    state.wrapS = state.wrapT = state.wrapR = TextureWrap::ClampToEdge;
    applySampling(texture, state);
}

// Records why the picture at path did not load.
void reportPicture(const std::string& path) {
    // The overload with an error code does not throw; a path that cannot be queried counts as
    // missing.
    std::error_code error;
    LoadReport::problem(path, std::filesystem::exists(path, error)
                                  ? "cannot be decoded as a picture (damaged or cut short)"
                                  : "is missing");
}

// The first loader that accepts the path decides the outcome: if it then fails to decode the
// picture, the next one is not tried. Null stands for that failure as well as for a path no loader
// accepts, and reporting it is left to the caller.
Ref<Texture> loadTextureFile(const std::string& path) {
    Ref<PNGLoader> png(new PNGLoader);
    Ref<JPEGLoader> jpeg(new JPEGLoader);
    Ref<DDSLoader> dds(new DDSLoader);
    if (png->canLoad(path)) {
        // With colour multiplied by alpha, linear filtering does not pull in the colour of fully
        // transparent texels at the edge of a shape.
        png->premultiplyAlpha = true;
        Ref<Texture> texture = png->load(path);
        if (texture) applyDefaultSampling(*texture);
        return texture;
    }
    if (jpeg->canLoad(path)) {
        Ref<Texture> texture = jpeg->load(path);
        if (texture) applyDefaultSampling(*texture);
        return texture;
    }
    if (dds->canLoad(path)) {
        Ref<Texture> texture = dds->load(path);
        if (texture) applyCompressedSampling(*texture);
        return texture;
    }
    return nullptr;
}

// The six faces must agree in size and layout: each upload reads a whole face of the cube's size
// from the decoded picture.
Ref<TextureCube> loadCubeMap(const std::string& textureDirectory) {
    Ref<PNGLoader> png(new PNGLoader);
    png->premultiplyAlpha = true;
    Ref<TextureCube> cube(new TextureCube);
    DecodedImage face;
    for (int32_t i = 0; i < int32_t(CubeFaceFiles.size()); ++i) {
        std::string path = textureDirectory + CubeFaceFiles[size_t(i)];
        bool loaded = png->loadPixels(path, face);
        if (!loaded) reportPicture(path);
        // The first face fixes the size and format that the other five are checked against. The
        // cube stays bound from here until the last upload.
        if (loaded && i == 0) {
            cube->create(face.width, face.height, face.format);
            cube->bind();
            SamplerState state = cube->sampler;
            state.magFilter = state.minFilter = TextureFilter::Linear;
            state.wrapS = state.wrapT = state.wrapR = TextureWrap::ClampToEdge;
            cube->applySamplerState(state);
        }
        // uploadFace gets a bare pointer, so this has to be settled first: rows packed without
        // padding, and a buffer that holds all of them. A 256 x 256 face of 4 channels needs a
        // rowBytes of 1024 and at least 262144 bytes. The product is taken in 64 bits so that a
        // large picture cannot overflow it.
        bool fits = loaded && face.width == cube->width && face.height == cube->height &&
                    face.format == cube->format && face.rowBytes == face.width * face.channels &&
                    int64_t(face.rowBytes) * face.height <= int64_t(face.pixels.size());
        if (!fits) {
            if (loaded) LoadReport::problem(path, "does not match the size and layout of the cube's first face");
            // If the first face did not load, the cube was neither created nor bound, and its name
            // is still 0.
            if (cube->name != 0) cube->unbind();
            return nullptr;
        }
        cube->uploadFace(i, face.pixels.data());
        // Empties the buffer so that the size check on the next face cannot count bytes left from
        // this one.
        face.pixels = {};
    }
    cube->unbind();
    return cube;
}

// Changes the wrap modes only; the filters and mipmaps from loading stay. 2-D pictures are loaded
// to repeat, and with linear filtering that mixes the opposite edge into the border texels. A name
// that is not registered is passed over.
void clampRegistered(const char* name) {
    const Ref<Texture>& texture = TextureRegistry::get(name);
    if (!texture) return;
    SamplerState state = texture->sampler;
    state.wrapS = state.wrapT = TextureWrap::ClampToEdge;
    applySampling(*texture, state);
}

// Names the stage that did not compile, with the includes its text was made from (a damaged include
// shows as a stage that does not compile), or every stage file when they compiled but do not link.
void reportBuildFailure(const Program& program) {
    // A null entry is a stage the program does not have; a name of 0 marks one that was read but
    // did not compile. Only the first such stage in this order is reported.
    const Shader* stages[] = {program.vertexShader.get(), program.fragmentShader.get(), program.geometryShader.get()};
    for (const Shader* shader : stages) {
        if (!shader || shader->name != 0) continue;
        std::string what = "does not compile";
        // The driver's first error lies in an include: that is the file to look at.
        const std::string faulty = shader->faultyInclude();
        if (!faulty.empty()) what += ": the error is in its include " + faulty;
        for (size_t i = 0; i < shader->includes.size(); ++i)
            what += (i == 0 ? " (with its includes " : ", ") + shader->includes[i];
        if (!shader->includes.empty()) what += ")";
        LoadReport::problem(shader->fileName, what);
        return;
    }
    // Reached only when no stage failed to compile, so the error lies between the stages and all
    // their files are named.
    std::string files, includes;
    for (const Shader* shader : stages) {
        if (!shader) continue;
        files += (files.empty() ? "" : ", ") + shader->fileName;
        for (const std::string& include : shader->includes)
            if (includes.find(include) == std::string::npos) includes += (includes.empty() ? "" : ", ") + include;
    }
    LoadReport::problem(files, "do not link into one program" +
                                   (includes.empty() ? std::string() : " (with their includes " + includes + ")"));
}

}  // namespace

int32_t shadowMapSize(int32_t width) { return width <= 1024 ? 1024 : 2048; }

void smallTargetSize(int32_t clientWidth, int32_t clientHeight, int32_t& width, int32_t& height) {
    // An area with no extent has no aspect to keep (its ratio would be 0/0).
    if (clientWidth <= 0 || clientHeight <= 0) {
        width = height = 128;
        return;
    }
    if (clientWidth >= clientHeight) {
        width = 128;
        // 1280 x 800 gives 128 x 80. Rounding up keeps the height at 1 or more, however wide the
        // area is.
        height = int32_t(std::ceil(float(clientHeight) / float(clientWidth) * 128.0f));
    } else {
        height = 128;
        width = int32_t(float(clientWidth) / float(clientHeight) * 128.0f);
    }
}

bool createRenderTextures(RenderTargetSizes& sizes) {
    // A window that never reported its size shows the configured resolution.
    const bool reported = sizes.clientWidth > 0 && sizes.clientHeight > 0;
    // One side without extent is enough to replace both, so a reported width is never paired with
    // a configured height.
    const int32_t clientWidth = reported ? sizes.clientWidth : sizes.width;
    const int32_t clientHeight = reported ? sizes.clientHeight : sizes.height;
    for (const TargetRow& row : targetRows) {
        // Has to come before sizeOf, which reads the two fields filled in here. Each Small row
        // works out the same values again.
        if (row.size == TargetRow::Small)
            smallTargetSize(clientWidth, clientHeight, sizes.smallTargetWidth, sizes.smallTargetHeight);
        int32_t width = 0;
        int32_t height = 0;
        sizeOf(row.size, sizes, width, height);
        Ref<Texture2D> texture(new Texture2D);
        texture->create(width, height, row.format);
        SamplerState state = texture->sampler;
        state.magFilter = state.minFilter = row.filter;
        state.wrapS = state.wrapT = TextureWrap::ClampToEdge;
        state.depthCompare = row.depthCompare;
        applySampling(*texture, state);
        // If the name is already taken, the older texture stays and this one is dropped, so a
        // second call does not resize the targets.
        TextureRegistry::add(row.name, texture);
    }
    return true;
}

// Expects the sizes as createRenderTextures left them; with the configured ones alone the
// pincushion framebuffer would be 0 x 0.
bool createFramebuffers(const RenderTargetSizes& sizes) {
    for (const FramebufferRow& row : framebufferRows) {
        Ref<Framebuffer> framebuffer(new Framebuffer);
        sizeOf(row.size, sizes, framebuffer->width, framebuffer->height);
        attachRegistered(*framebuffer, 0, row.colour0);
        attachRegistered(*framebuffer, 1, row.colour1);
        attachRegistered(*framebuffer, Framebuffer::DepthStencilSlot, row.depthStencil);
        if (!framebuffer->build()) {
            LoadReport::problem(row.name, "the framebuffer is incomplete");
            return false;
        }
        FramebufferRegistry::add(row.name, framebuffer);
    }
    return true;
}

// A stage that cannot be read ends the build at once with null. One that does not compile shows
// only when the link fails, and reportBuildFailure then works out which stage it was.
Ref<Program> buildProgram(const std::string& shaderDirectory, const std::string& name, bool withGeometry) {
    Ref<ShaderLoader> loader(new ShaderLoader);
    loader->includeDirectory = shaderDirectory;
    Ref<Program> program(new Program);
    program->programName = name;
    const std::string base = shaderDirectory + name;
    // Every program draws with a vertex and a fragment stage; without its fragment stage a program
    // would link and draw nothing. A geometry stage is the program's own choice, made by whether its
    // file exists; once it exists it must load like the others.
    program->vertexShader = loader->load(base + ".vs", ShaderStage::Vertex);
    if (!program->vertexShader) return nullptr;
    program->fragmentShader = loader->load(base + ".fs", ShaderStage::Fragment);
    if (!program->fragmentShader) return nullptr;
    const std::string geometryPath = base + ".gs";
    std::error_code error;
    // For the second group withGeometry is false, so a .gs file beside one of those programs is
    // not even looked for.
    if (withGeometry && std::filesystem::exists(geometryPath, error)) {
        program->geometryShader = loader->load(geometryPath, ShaderStage::Geometry);
        if (!program->geometryShader) return nullptr;
    }
    if (!program->link()) {
        reportBuildFailure(*program);
        return nullptr;
    }
    return program;
}

// buildProgram has already put the reason into the load report when it returns null, so nothing is
// added here.
bool loadSharedPrograms(const std::string& shaderDirectory) {
    for (const char* name : SharedProgramsA) {
        Ref<Program> program = buildProgram(shaderDirectory, name, true);
        if (!program) return false;
        ProgramRegistry::add(name, program);
    }
    for (const char* name : SharedProgramsB) {
        Ref<Program> program = buildProgram(shaderDirectory, name, false);
        if (!program) return false;
        ProgramRegistry::add(name, program);
    }
    return true;
}

bool loadSharedTextures(const std::string& textureDirectory) {
    for (const char* name : SharedTextureFiles) {
        Ref<Texture> texture = loadTextureFile(textureDirectory + name);
        if (!texture) {
            reportPicture(textureDirectory + name);
            return false;
        }
        TextureRegistry::add(name, texture);
    }
    // cubemaps/viruslight_c04.png is decoded twice: above as a 2-D picture under its own name, and
    // here as face 4 of the cube, the +Z side.
    Ref<TextureCube> cube = loadCubeMap(textureDirectory);
    if (!cube) return false;
    TextureRegistry::add(CubeMapName, cube);
    // The colour look-up table and the projector image must not bleed across their edges.
    clampRegistered("color_map5.png");
    clampRegistered("cubemaps/viruslight_c04.png");
    for (const char* name : AnisotropicTextures) {
        // The lookup is by registered name, so an entry of AnisotropicTextures takes effect only
        // if SharedTextureFiles lists it too.
        const Ref<Texture>& texture = TextureRegistry::get(name);
        if (!texture) continue;
        SamplerState state = texture->sampler;
        state.anisotropy = SurfaceAnisotropy;
        applySampling(*texture, state);
    }
    return true;
}

// Works beside the registry: the caller receives a new texture, and the one registered under this
// name is left as it was.
Ref<Texture> loadSharedTexture(const std::string& textureDirectory, const std::string& name) {
    Ref<Texture> texture = loadTextureFile(textureDirectory + name);
    if (!texture) reportPicture(textureDirectory + name);
    return texture;
}

Ref<Texture> loadSharedCubeMap(const std::string& textureDirectory) { return loadCubeMap(textureDirectory); }

// Reads the tables, not the registries, so the answer is the same before and after loading.
// Program and framebuffer names do not count as such; light_accumulation is found because a
// texture bears that name as well.
bool isSharedResourceName(std::string_view name) {
    for (const TargetRow& row : targetRows)
        if (name == row.name) return true;
    for (const char* file : SharedTextureFiles)
        if (name == file) return true;
    for (const char* file : SharedMeshFiles)
        if (name == file) return true;
    return name == CubeMapName;
}

// Meshes are registered under the bare file name; the directory serves only to open the file, so
// another folder gives the same names.
bool loadSharedMeshes(const std::string& modelDirectory) {
    Ref<RAWMeshLoader> loader(new RAWMeshLoader);
    for (const char* name : SharedMeshFiles) {
        Ref<Mesh> mesh = loader->load(modelDirectory + name);
        if (!mesh) return false;
        MeshRegistry::add(name, mesh);
    }
    return true;
}

}  // namespace selvara
