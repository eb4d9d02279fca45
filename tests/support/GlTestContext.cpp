/*
 * Creates the process's hidden window and GL context, loads the GL entry points through GLEW, and
 * hands out the single object that owns them. The order is fixed: SDL starts, attributes are set,
 * then come window, context and GLEW, each needing the one before. Any failed step ends the
 * process.
 */
#include "support/GlTestContext.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "engine/gpu/GL.h"

namespace selvara::test {

namespace {

// Exits rather than throws, so no test runs without a context.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "GL test context: %s (%s)\n", what, SDL_GetError());
    std::exit(2);
}

}  // namespace

GlTestContext& GlTestContext::instance() {
    // Never destroyed: GL objects held in static registries may outlive any test.
    static GlTestContext* context = new GlTestContext;
    return *context;
}

GlTestContext::GlTestContext() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail("SDL video did not start");
    // SDL reads these attributes when it creates the window and context; set later, they would not
    // affect either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* sdlWindow = SDL_CreateWindow("Greyfern test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!sdlWindow) fail("no window");
    SDL_GLContext sdlContext = SDL_GL_CreateContext(sdlWindow);
    if (!sdlContext) fail("no OpenGL 3.3 core context");
    window = sdlWindow;
    context = sdlContext;
    glewExperimental = GL_TRUE;
    const GLenum status = glewInit();
    // Core contexts may report GLEW_ERROR_NO_GLX_DISPLAY on some setups; the pointers still load.
    if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) fail("GLEW did not start");
    // glewInit queries extensions the core profile no longer knows; drop the error it leaves.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GlTestContext::makeCurrent() {
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context));
    // GL may hold several error flags and returns one per call, so this loops until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
}

std::vector<uint8_t> GlTestContext::readBackBuffer() const {
    // Rows are 64 * 4 = 256 bytes, a multiple of every pack alignment GL allows, so alignment adds
    // no padding: 16384 bytes in all.
    std::vector<uint8_t> pixels(size_t(width()) * size_t(height()) * 4);
    glReadPixels(0, 0, width(), height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace selvara::test
