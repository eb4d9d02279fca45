#pragma once
// Renders a part's scene a second time into the small "pincushion" target with one override program
// for every drawable: the image becomes a map of scene coordinates that the pin grids read, one pin
// per texel. While it draws, the device's program and texture switching are suspended, so state
// nodes in the scene can neither replace the override program nor bind their textures.
//
// render leaves "pincushion" bound: the caller returns to the window with
// bindDefaultFramebuffer(backbufferWidth, backbufferHeight). Parts set textureMatrix before each
// render and upload the four texel-size floats (widthF, heightF, invWidth, invHeight, in this order)
// as "pincushion_texel_size" to their pin-grid programs.
//
// While program binding is off, the traversal computes for every drawable the matrices the override
// program declares, since it is the program that draws (the scene's own programs, still on the state
// set's stack, are never bound); the view matrices reach it at once because it is already bound.
#include <cstdint>

#include "engine/gpu/Device.h"
#include "engine/gpu/Framebuffer.h"
#include "engine/gpu/Program.h"
#include "engine/scene/Camera.h"
#include "engine/core/Matrix4.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateSet.h"

namespace selvara {

class Pincushion : public greyfern::Object {
public:
    // The program must not be null. Reads the sizes of the shared "backbuffer" and "pincushion"
    // framebuffers; false when either is not registered.
    bool init(const greyfern::Ref<greyfern::Program>& program);
    // The same with the two framebuffers given.
    bool init(const greyfern::Ref<greyfern::Program>& program, const greyfern::Ref<greyfern::Framebuffer>& backbuffer,
              const greyfern::Ref<greyfern::Framebuffer>& pincushion);

    // Captures the scene's nodes of mask 1 as seen by camera (its projection rebuilt for the
    // target's aspect) into the target, cleared to (0, 0, 0, 0) and depth 1 first.
    void render(greyfern::Camera& camera, greyfern::Device& device, greyfern::Scene& scene);

    greyfern::Ref<greyfern::Program> program;
    greyfern::Ref<greyfern::Framebuffer> target;
    greyfern::Ref<greyfern::StateSet> stateSet;
    greyfern::Matrix4 textureMatrix;
    // Elements [0][0], [1][1], [2][3], [3][2], [3][3] of the last capture's inverse projection.
    float projCoeffs[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int32_t backbufferWidth = 0, backbufferHeight = 0;
    int32_t width = 0, height = 0;
    float widthF = 0.0f, heightF = 0.0f, invWidth = 0.0f, invHeight = 0.0f;
};

}  // namespace selvara
