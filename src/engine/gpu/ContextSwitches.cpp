/*
 * Switches are only turned on here: a false field leaves the context's setting as it was, and does
 * not disable it.
 */
#include "engine/gpu/ContextSwitches.h"

#include "engine/gpu/GL.h"

namespace greyfern {

void applyContextSwitches(const ContextSwitches& switches) {
    if (switches.multisample) glEnable(GL_MULTISAMPLE);
    if (switches.srgb) glEnable(GL_FRAMEBUFFER_SRGB);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glHint(GL_TEXTURE_COMPRESSION_HINT, GL_NICEST);
    glHint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, GL_NICEST);
    glGetError();
}

}  // namespace greyfern
