/*
 * Renders a scene into a small target with one program standing in for all the scene's own. A
 * successful init supplies the target, its texel sizes and the state set that render relies on.
 * Each render then fixes the state, clears, rebuilds the camera's projection, and traverses the
 * scene with program and texture binding suspended.
 */
#include "effects/Pincushion.h"

#include "engine/gpu/RenderState.h"
#include "engine/resources/Registry.h"
#include "engine/core/Assert.h"

namespace selvara {

using greyfern::Ref;

namespace {

// The capture draws like the geometry pass: opaque, depth-tested, back faces culled.
greyfern::DepthStencilState captureDepthStencil() {
    greyfern::DepthStencilState state;
    state.depthTest = true;
    state.depthWrite = true;
    state.depthFunction = greyfern::CompareFunction::LessEqual;
    return state;
}

greyfern::RasterizerState captureRasterizer() {
    greyfern::RasterizerState state;
    state.cullEnabled = true;
    state.cullMode = greyfern::CullMode::Back;
    state.frontFace = greyfern::FaceWinding::CounterClockwise;
    return state;
}

constexpr uint32_t CaptureMask = 1;

}  // namespace

bool Pincushion::init(const Ref<greyfern::Program>& newProgram) {
    return init(newProgram, greyfern::FramebufferRegistry::get("backbuffer"),
                greyfern::FramebufferRegistry::get("pincushion"));
}

bool Pincushion::init(const Ref<greyfern::Program>& newProgram, const Ref<greyfern::Framebuffer>& backbuffer,
                      const Ref<greyfern::Framebuffer>& pincushion) {
    GF_ASSERT(newProgram);
    // Sizes of zero are refused because the aspect ratio and the inverse sizes below divide by
    // them.
    if (!backbuffer || !pincushion || pincushion->width <= 0 || pincushion->height <= 0) return false;
    backbufferWidth = backbuffer->width;
    backbufferHeight = backbuffer->height;
    target = pincushion;
    width = pincushion->width;
    height = pincushion->height;
    widthF = float(width);
    heightF = float(height);
    invWidth = 1.0f / widthF;
    invHeight = 1.0f / heightF;
    stateSet = new greyfern::StateSet;
    program = newProgram;
    textureMatrix = greyfern::Matrix4::identity();
    return true;
}

// The projection written into the camera stays there afterwards, so code that draws with the same
// camera at another aspect must rebuild it.
void Pincushion::render(greyfern::Camera& camera, greyfern::Device& device, greyfern::Scene& scene) {
    device.bindFramebuffer(target);
    stateSet->device = &device;
    stateSet->reset();
    // State before the clears, so that no earlier pass can mask them.
    device.applyBlendState(greyfern::BlendState{});
    device.applyDepthStencilState(captureDepthStencil());
    device.applyRasterizerState(captureRasterizer());
    const float clearCoordinate[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device.clearColour(0, clearCoordinate);
    device.clearDepthStencil(1.0f, 0);

    // The aspect is the target's, not the window's: a target of 128 x 64 texels gives 2.
    camera.projectionMatrix = greyfern::perspective(camera.fov, widthF / heightF, camera.nearPlane, camera.farPlane);
    greyfern::Matrix4 inverse = camera.projectionMatrix.inverse();
    // Taken from the same inverse that the device receives, so positions rebuilt from the
    // coefficients match this capture.
    greyfern::projectionCoefficients(inverse, projCoeffs);
    // The override program is bound first: the device stores matrices only with a program bound.
    device.bindProgram(program);
    device.setMatrix(greyfern::StandardMatrix::Projection, camera.projectionMatrix);
    device.setMatrix(greyfern::StandardMatrix::ProjectionInverse, inverse);
    device.setMatrix(greyfern::StandardMatrix::Texture, textureMatrix);

    // The suspension starts only after the override program is bound, since that bind would be
    // ignored too, and ends right after the traversal so that later passes can bind their own
    // programs and textures.
    device.setProgramBindingEnabled(false);
    device.setTextureBindingEnabled(false);
    scene.render(camera.viewMatrix, stateSet, CaptureMask);
    device.setProgramBindingEnabled(true);
    device.setTextureBindingEnabled(true);

    greyfern::BlendState opaque;
    device.applyBlendState(opaque);
}

}  // namespace selvara
