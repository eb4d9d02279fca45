#include "demo/SharedResources.h"

#include <cmath>
#include <filesystem>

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

const char* const sharedProgramsA[] = {
    "deferred/ambientlight", "deferred/arealight",      "deferred/cubelight",      "deferred/dirlight",
    "deferred/pointlight",   "deferred/spotlight",      "deferred/linearlight",    "deferred/projectivelight",
    "deferred/light_particle", "intro/particle",        "intro/splatting",         "hexagons/particle",
    "terrain/particle",      "hexagons/hexterrain",
};
const int32_t sharedProgramCountA = int32_t(std::size(sharedProgramsA));

const char* const sharedProgramsB[] = {
    "deferred/geometry",         "deferred/geometry_dot3",       "intro/box",
    "intro/lines",               "pincushion/pincushion_coord",  "pincushion/pincushion_coord2",
    "pincushion/pincushion_coord3", "pincushion/pincushion",     "pincushion/spheres",
    "pincushion/spikeroom",      "terrain/terrain",              "terrain/vector_text",
    "terrain/vector_text_lit",   "terrain/gradient",             "terrain/rails",
    "terrain/dome",              "hexagons/hexagons",            "hexagons/hexterrain",
    "hexagons/spikes",           "post/blur",                    "post/motion_blur",
    "post/radial_blur",          "post/glow",                    "post/lightstreaks",
    "post/ssao",                 "post/edge_depth",              "post/edge_normals",
    "post/mlaa",                 "post/blit",                    "post/blit_ssao",
    "post/blit_glow",            "post/blit_glow_ssao",          "post/blit_dof",
    "post/blit_dof_ssao",        "post/blit_dof_glow",           "post/blit_dof_glow_ssao",
    "text",
};
const int32_t sharedProgramCountB = int32_t(std::size(sharedProgramsB));

const char* const sharedTextureFiles[] = {
    "black.png",          "white.png",         "blue.png",          "orange.png",
    "dark_gray.png",      "noise.png",         "perlin_noise_seamless.jpg", "pointlight.png",
    "color_map5.png",     "brick03.jpg",       "floor-diff.jpg",    "floor-dot3.jpg",
    "floor-spec.jpg",     "owall-diff.jpg",    "metal2-diff.jpg",   "metal2-spec.jpg",
    "metal2-dot3.jpg",    "metal-detail.jpg",  "metal-detail2.jpg", "metal-detail-dot3.jpg",
    "splatting.jpg",      "circle2.png",       "1375-diffuse.jpg",  "mud.jpg",
    "snow.jpg",           "stone.jpg",         "terrain_detail.jpg", "terrain_detail-dot3.jpg",
    "clouds.jpg",         "vec_text.png",      "hexagon.jpg",       "hexagon2.jpg",
    "gradient.png",       "robot_silhuette.jpg", "pselvara1.png",   "hexagon-lum.jpg",
    "cubemaps/viruslight_c04.png",
};
const int32_t sharedTextureCount = int32_t(std::size(sharedTextureFiles));

const char* const sharedMeshFiles[] = {
    "bell-1.rmsh",    "box-1.rmsh",     "cbells-1.rmsh",     "pincushion_box-1.rmsh", "proom-1.rmsh",
    "wall-1.rmsh",    "terrain-1.rmsh", "text-1.rmsh",       "hexagon-1.rmsh",        "virus-1.rmsh",
    "rails-1.rmsh",   "pinnedyr-1.rmsh", "mirelingish_too-1.rmsh", "dome-1.rmsh",       "robot-1.rmsh",
    "mogop-1.rmsh",   "pbox-1.rmsh",    "pselvara1-1.rmsh",
};
const int32_t sharedMeshCount = int32_t(std::size(sharedMeshFiles));

namespace {

const char* const cubeMapName = "cubemaps/viruslight";
// Face files in the order +X, -X, +Y, -Y, +Z, -Z.
const char* const cubeFaceSuffixes[6] = {"_c00.png", "_c01.png", "_c02.png", "_c03.png", "_c04.png", "_c05.png"};

struct TargetRow {
    const char* name;
    TextureFormat format;
    enum Size { Full, Shadow, Half, Small } size;
    TextureFilter filter;
    bool depthCompare;
};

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
    {"ssao_buffer", TextureFormat::RGBA8, TargetRow::Full, TextureFilter::Linear, false},
    {"pincushion_coord", TextureFormat::RGBA16F, TargetRow::Small, TextureFilter::Nearest, false},
    {"pincushion_depth", TextureFormat::Depth24Stencil8, TargetRow::Small, TextureFilter::Nearest, false},
};

struct FramebufferRow {
    const char* name;
    TargetRow::Size size;
    const char* colour0;
    const char* colour1;
    const char* depthStencil;
};

const FramebufferRow framebufferRows[] = {
    {"backbuffer", TargetRow::Full, "backbuffer_color", nullptr, "backbuffer_depth"},
    {"gbuffer", TargetRow::Full, "diffuse_specular", "normal_depth", "backbuffer_depth"},
    {"light_accumulation", TargetRow::Full, "light_accumulation", nullptr, nullptr},
    {"shadow", TargetRow::Shadow, nullptr, nullptr, "shadow_depth"},
    {"blur", TargetRow::Half, "blur_color", nullptr, nullptr},
    {"blur_temp", TargetRow::Half, "blur_temp_color", nullptr, nullptr},
    {"dof", TargetRow::Half, "dof_color", nullptr, nullptr},
    {"ssao_buffer", TargetRow::Full, "ssao_buffer", nullptr, nullptr},
    {"edge_buffer", TargetRow::Full, "edge_buffer", nullptr, nullptr},
    {"mlaa_buffer", TargetRow::Full, "mlaa_buffer", nullptr, nullptr},
    {"pincushion", TargetRow::Small, "pincushion_coord", nullptr, "pincushion_depth"},
};

void sizeOf(TargetRow::Size size, const RenderTargetSizes& sizes, int32_t& width, int32_t& height) {
    switch (size) {
    case TargetRow::Full:
        width = sizes.width;
        height = sizes.height;
        return;
    case TargetRow::Shadow:
        width = height = shadowMapSize(sizes.width);
        return;
    case TargetRow::Half:
        width = sizes.width / 2;
        height = sizes.height / 2;
        return;
    case TargetRow::Small:
        width = sizes.smallTargetWidth;
        height = sizes.smallTargetHeight;
        return;
    }
}

void attachRegistered(Framebuffer& framebuffer, int32_t slot, const char* textureName) {
    if (textureName) framebuffer.attach(slot, TextureRegistry::get(textureName));
}

void applySampling(Texture& texture, const SamplerState& state) {
    texture.bind();
    texture.applySamplerState(state);
    texture.unbind();
}

// Sampling of a decoded picture by its dimensionality: tiling and mip-mapped for 2-D pictures,
// clamped and unfiltered by mips for 1-D ramps and 3-D volumes.
void applyDefaultSampling(Texture& texture) {
    GF_ASSERT(texture.kind == TextureKind::Texture1D || texture.kind == TextureKind::Texture2D ||
              texture.kind == TextureKind::Texture3D);
    SamplerState state = texture.sampler;
    switch (texture.kind) {
    case TextureKind::Texture2D:
        state.magFilter = TextureFilter::Linear;
        state.minFilter = TextureFilter::LinearMipmapLinear;
        state.wrapS = state.wrapT = TextureWrap::Repeat;
        applySampling(texture, state);
        texture.generateMipmaps();
        return;
    case TextureKind::Texture3D:
        state.wrapR = TextureWrap::ClampToEdge;
        [[fallthrough]];
    default:
        state.magFilter = state.minFilter = TextureFilter::Linear;
        state.wrapS = state.wrapT = TextureWrap::ClampToEdge;
        applySampling(texture, state);
        return;
    }
}

void applyCompressedSampling(Texture& texture) {
    SamplerState state = texture.sampler;
    state.magFilter = TextureFilter::Linear;
    state.minFilter = TextureFilter::LinearMipmapLinear;
    state.wrapS = state.wrapT = state.wrapR = TextureWrap::ClampToEdge;
    applySampling(texture, state);
}

Ref<Texture> loadTextureFile(const std::string& path) {
    Ref<PNGLoader> png(new PNGLoader);
    Ref<JPEGLoader> jpeg(new JPEGLoader);
    Ref<DDSLoader> dds(new DDSLoader);
    if (png->canLoad(path)) {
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
    for (int32_t i = 0; i < 6; ++i) {
        std::string path = textureDirectory + cubeMapName + cubeFaceSuffixes[i];
        bool loaded = png->loadPixels(path, face);
        if (loaded && i == 0) {
            cube->create(face.width, face.height, face.format);
            cube->bind();
            SamplerState state = cube->sampler;
            state.magFilter = state.minFilter = TextureFilter::Linear;
            state.wrapS = state.wrapT = state.wrapR = TextureWrap::ClampToEdge;
            cube->applySamplerState(state);
        }
        bool fits = loaded && face.width == cube->width && face.height == cube->height &&
                    face.format == cube->format && face.rowBytes == face.width * face.channels &&
                    int64_t(face.rowBytes) * face.height <= int64_t(face.pixels.size());
        if (!fits) {
            if (cube->name != 0) cube->unbind();
            return nullptr;
        }
        cube->uploadFace(i, face.pixels.data());
        face.pixels = {};
    }
    cube->unbind();
    return cube;
}

void clampRegistered(const char* name) {
    const Ref<Texture>& texture = TextureRegistry::get(name);
    if (!texture) return;
    SamplerState state = texture->sampler;
    state.wrapS = state.wrapT = TextureWrap::ClampToEdge;
    applySampling(*texture, state);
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
        height = int32_t(std::ceil(float(clientHeight) / float(clientWidth) * 128.0f));
    } else {
        height = 128;
        width = int32_t(float(clientWidth) / float(clientHeight) * 128.0f);
    }
}

bool createRenderTextures(RenderTargetSizes& sizes) {
    // A window that never reported its size shows the configured resolution.
    const bool reported = sizes.clientWidth > 0 && sizes.clientHeight > 0;
    const int32_t clientWidth = reported ? sizes.clientWidth : sizes.width;
    const int32_t clientHeight = reported ? sizes.clientHeight : sizes.height;
    for (const TargetRow& row : targetRows) {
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
        TextureRegistry::add(row.name, texture);
    }
    return true;
}

bool createFramebuffers(const RenderTargetSizes& sizes) {
    for (const FramebufferRow& row : framebufferRows) {
        Ref<Framebuffer> framebuffer(new Framebuffer);
        sizeOf(row.size, sizes, framebuffer->width, framebuffer->height);
        attachRegistered(*framebuffer, 0, row.colour0);
        attachRegistered(*framebuffer, 1, row.colour1);
        attachRegistered(*framebuffer, Framebuffer::DepthStencilSlot, row.depthStencil);
        if (!framebuffer->build()) return false;
        FramebufferRegistry::add(row.name, framebuffer);
    }
    return true;
}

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
    if (withGeometry && std::filesystem::exists(geometryPath, error)) {
        program->geometryShader = loader->load(geometryPath, ShaderStage::Geometry);
        if (!program->geometryShader) return nullptr;
    }
    if (!program->link()) {
        LoadReport::problem(base, "does not compile or link");
        return nullptr;
    }
    return program;
}

bool loadSharedPrograms(const std::string& shaderDirectory) {
    for (int32_t i = 0; i < sharedProgramCountA; ++i) {
        Ref<Program> program = buildProgram(shaderDirectory, sharedProgramsA[i], true);
        if (!program) return false;
        ProgramRegistry::add(sharedProgramsA[i], program);
    }
    for (int32_t i = 0; i < sharedProgramCountB; ++i) {
        Ref<Program> program = buildProgram(shaderDirectory, sharedProgramsB[i], false);
        if (!program) return false;
        ProgramRegistry::add(sharedProgramsB[i], program);
    }
    return true;
}

bool loadSharedTextures(const std::string& textureDirectory) {
    for (int32_t i = 0; i < sharedTextureCount; ++i) {
        Ref<Texture> texture = loadTextureFile(textureDirectory + sharedTextureFiles[i]);
        if (!texture) return false;
        TextureRegistry::add(sharedTextureFiles[i], texture);
    }
    Ref<TextureCube> cube = loadCubeMap(textureDirectory);
    if (!cube) return false;
    TextureRegistry::add(cubeMapName, cube);
    // The colour look-up table and the projector image must not bleed across their edges.
    clampRegistered("color_map5.png");
    clampRegistered("cubemaps/viruslight_c04.png");
    return true;
}

bool loadSharedMeshes(const std::string& modelDirectory) {
    Ref<RAWMeshLoader> loader(new RAWMeshLoader);
    for (int32_t i = 0; i < sharedMeshCount; ++i) {
        Ref<Mesh> mesh = loader->load(modelDirectory + sharedMeshFiles[i]);
        if (!mesh) return false;
        MeshRegistry::add(sharedMeshFiles[i], mesh);
    }
    return true;
}

}  // namespace selvara
