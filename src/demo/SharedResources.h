#pragma once
// The resources every part shares, built once while the show loads and filed by name in the
// registries: the render targets and framebuffers of the deferred renderer and its post effects, all
// shader programs, the texture files with their sampling, one cube map and the mesh files (the names
// are the lists of SharedLists.h). The five steps run in the order declared here (GL context current,
// main thread) and each reports failure by returning false; the caller stops loading at the first
// failure. Every registration keeps an object already registered under the same name.
#include <cstdint>
#include <string>
#include <string_view>

#include "demo/SharedLists.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/Texture.h"
#include "engine/core/Ref.h"

namespace selvara {

// Sizes the render targets are made at. width and height are the configured resolution, the client
// size the one last reported by the window; createRenderTextures fills in the small target size,
// which the application keeps as its smallTargetWidth and smallTargetHeight.
struct RenderTargetSizes {
    int32_t width = 0;
    int32_t height = 0;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t smallTargetWidth = 0;
    int32_t smallTargetHeight = 0;
    // The frame is shown this many times smaller each way than width x height (a supersampled capture,
    // EffectSwitches::supersampling): the effect images (the half-size blur targets and the occlusion
    // target) are made at the shown frame's size instead, so that their blurs span what they span
    // there. 1: the frame is shown as rendered.
    int32_t effectDivisor = 1;
};

// Side of the square shadow map: 1024 up to a width of 1024, 2048 above.
int32_t shadowMapSize(int32_t width);
// The pin-screen target size: 128 along the longer side of the client area; 128 x 128 for an area
// without extent.
void smallTargetSize(int32_t clientWidth, int32_t clientHeight, int32_t& width, int32_t& height);

// The fourteen render-target textures; cannot fail. A client size of zero (the window never
// reported one) counts as the configured resolution.
bool createRenderTextures(RenderTargetSizes& sizes);
// The eleven framebuffers over the registered render targets; false at the first incomplete one.
bool createFramebuffers(const RenderTargetSizes& sizes);
// Every program of the shared list; false at the first that fails to link. Includes are read from
// the same directory.
bool loadSharedPrograms(const std::string& shaderDirectory = ShaderFolder);
// The texture files and the cube map; false at the first that fails to load.
bool loadSharedTextures(const std::string& textureDirectory = TextureFolder);
// The mesh files; false at the first that fails to load.
bool loadSharedMeshes(const std::string& modelDirectory = MeshFolder);

// Builds one program from <shaderDirectory><name>.vs, .fs and, when withGeometry and the file
// exists, .gs, named after it. Null (with the reason in the load report) when the vertex or fragment
// file is missing, when any stage it reads is empty or has an include that is missing, empty or
// cyclic, or when the program does not link.
// One texture file of the shared list, or the cube map from its faces, loaded as the show loads them
// (for a rehearsal that takes the new picture over in place). Null with the reason in the load report.
greyfern::Ref<greyfern::Texture> loadSharedTexture(const std::string& textureDirectory, const std::string& name);
greyfern::Ref<greyfern::Texture> loadSharedCubeMap(const std::string& textureDirectory);

// Whether name is one the shared resources register a texture or mesh under (texture files, the cube
// map, render targets, mesh files), as against what the parts add while they load.
bool isSharedResourceName(std::string_view name);

greyfern::Ref<greyfern::Program> buildProgram(const std::string& shaderDirectory, const std::string& name,
                                              bool withGeometry);
}  // namespace selvara
