/*
 * Prepares what a part needs to be drawn in a test, and measures the picture that results.
 * loadShared checks for the baked files, fills the registries with targets, textures, meshes and
 * programs, and creates the device last; unloadShared undoes this. SetUp uses the outcome to skip,
 * fail or run each test. beginFrame and readBack go on either side of the drawing and need the
 * device, so they depend on a successful loadShared.
 */
#include "support/LoadedPartFixture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "demo/SharedResources.h"
#include "engine/gpu/GL.h"
#include "engine/resources/Registry.h"
#include "render/DeferredScene.h"
#include "render/GradientNoise.h"
#include "support/GlTestContext.h"

using namespace greyfern;

namespace selvara::test {

namespace {

// What every part's composite and post effects draw with.
const char* const CompositePrograms[] = {
    "post/blit", "post/blit_ssao", "post/blit_glow", "post/blit_glow_ssao", "post/blit_dof",
    "post/blit_dof_ssao", "post/blit_dof_glow", "post/blit_dof_glow_ssao", "post/blur", "post/glow",
    "post/lightstreaks", "post/ssao", "post/motion_blur", "post/radial_blur", "post/edge_depth", "post/mlaa"};

}  // namespace

// Missing content skips the test, while content that is present but failed to load fails it. The
// file check comes first because loaded is false in both cases.
void LoadedPartFixture::SetUp() {
    if (!baked()) GTEST_SKIP() << "the baked content is not in data/";
    ASSERT_TRUE(loaded) << "the shared resources or the part did not load";
}

bool LoadedPartFixture::baked() {
    for (const std::string& file : bakedFiles)
        if (!std::filesystem::exists(file)) return false;
    return true;
}

bool LoadedPartFixture::loadShared(std::initializer_list<const char*> files,
                                   std::initializer_list<const char*> programs) {
    GlTestContext::instance().makeCurrent();
    // Set before the early return, so that SetUp finds the same files missing and skips.
    bakedFiles.assign(files.begin(), files.end());
    loaded = false;
    if (!baked()) return false;
    // The window's back buffer receives the composite: it must be as large as the targets.
    resizeWindow(Width, Height);
    initNoiseTables();
    RenderTargetSizes sizes{Width, Height, Width, Height};
    // && stops at the first step that fails, so the later ones do not run.
    loaded = createRenderTextures(sizes) && createFramebuffers(sizes) && loadSharedTextures() && loadSharedMeshes();
    // Only the programs the part draws with, so that the suite does not wait on the others.
    std::vector<std::string> names(std::begin(DeferredScene::lightProgramNames),
                                   std::end(DeferredScene::lightProgramNames));
    names.insert(names.end(), std::begin(CompositePrograms), std::end(CompositePrograms));
    names.insert(names.end(), programs.begin(), programs.end());
    // The loop goes on after a failure, so one run names every program that does not build.
    for (const std::string& name : names) {
        Ref<Program> program = buildProgram("data/shaders/", name, true);
        if (!program) ADD_FAILURE() << name << " did not build";
        loaded = loaded && program;
        if (program) ProgramRegistry::add(name, program);
    }
    if (!loaded) return false;
    device = new Device;
    return true;
}

void LoadedPartFixture::unloadShared() {
    device.reset();
    MeshRegistry::clear();
    TextureRegistry::clear();
    FramebufferRegistry::clear();
    ProgramRegistry::clear();
    // Back to the size GlTestContext reports, since other tests of the process share the window.
    resizeWindow(64, 64);
    loaded = false;
}

void LoadedPartFixture::resizeWindow(int32_t width, int32_t height) {
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return;
    SDL_SetWindowSize(window, width, height);
    // The new size may reach the back buffer only after events are handled and buffers swapped, so
    // both happen before anything is drawn.
    SDL_PumpEvents();
    SDL_GL_SwapWindow(window);
    SDL_GL_MakeCurrent(window, SDL_GL_GetCurrentContext());
}

void LoadedPartFixture::beginFrame() {
    // glClear obeys the write masks and the scissor, so state left by an earlier draw could keep
    // old pixels in place.
    device->resetState();
    device->bindDefaultFramebuffer(Width, Height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

std::vector<uint8_t> LoadedPartFixture::readBack() {
    std::vector<uint8_t> pixels(size_t(Width * Height * 4));
    // These calls bypass the device, hence the resetState afterwards. Read before a swap, which
    // leaves the back buffer's contents undefined.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    device->resetState();
    return pixels;
}

// glGetTexImage writes the whole of level 0 and is given no buffer size, so width and height must
// be the texture's own. Texel (x, y) starts at (y * width + x) * 4.
std::vector<float> LoadedPartFixture::pinTexels(int32_t width, int32_t height) {
    const Ref<Texture>& coordinates = TextureRegistry::get("pincushion_coord");
    std::vector<float> texels(size_t(width * height * 4));
    coordinates->bind();
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    coordinates->unbind();
    return texels;
}

double LoadedPartFixture::meanLuminance(const std::vector<uint8_t>& rgba) {
    double deviation = 0.0;
    return meanLuminance(rgba, &deviation);
}

double LoadedPartFixture::meanLuminance(const std::vector<uint8_t>& rgba, double* deviation) {
    double sum = 0.0, squares = 0.0;
    const size_t count = rgba.size() / 4;
    for (size_t i = 0; i < count; ++i) {
        const double y = 0.299 * rgba[i * 4] + 0.587 * rgba[i * 4 + 1] + 0.114 * rgba[i * 4 + 2];
        sum += y;
        squares += y * y;
    }
    // For a uniform image, rounding can take the difference below slightly under zero; the max
    // keeps the square root from becoming NaN.
    const double mean = sum / double(count);
    *deviation = std::sqrt(std::max(0.0, squares / double(count) - mean * mean));
    return mean;
}

}  // namespace selvara::test
