/*
 * Draws a noise texture into an offscreen target of the same size and times that draw as a
 * reference cost. The constructor builds the program, both textures, the framebuffer and an empty
 * vertex array, and sets ready only at its end, so a failure on the way leaves run() a no-op.
 * seconds() calls run() repeatedly and takes the median. A SavedState on the stack brackets both
 * the construction and each copy, so the caller's GL state returns on every exit path, early
 * returns included.
 */
#include "FullScreenCopy.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/gpu/GL.h"

namespace selvara::bench {

namespace {

// The quad comes from the vertex index: a four-vertex strip over the whole target.
const char* const VertexSource = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Source and target have equal size, so uv falls on texel centres: at width 640, pixel 0 samples u
// = 0.5 / 640, the middle of texel 0.
const char* const FragmentSource = R"(#version 330 core
uniform sampler2D source;
in vec2 uv;
out vec4 colour;
void main() { colour = texture(source, uv); }
)";

// Returns 0 on a compile error, after deleting the shader, so the caller only has to test for
// zero.
GLuint compile(GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Leaves the new texture bound to the active unit. Null texels allocate storage without filling
// it, which is enough for a render target.
GLuint makeTexture(int32_t width, int32_t height, const void* texels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Only level 0 exists; the default minification filter expects mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

// The bindings and switches a copy changes, read before and put back after.
struct SavedState {
    GLint drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, activeTexture = 0, texture = 0;
    GLint viewport[4] = {};
    GLboolean blend = 0, depth = 0, stencil = 0, scissor = 0, cull = 0;
    GLboolean colourMask[4] = {};

    SavedState() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // The active unit is read before this switch, so the binding saved next is that of unit 0,
        // the one a copy changes.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        blend = glIsEnabled(GL_BLEND);
        depth = glIsEnabled(GL_DEPTH_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
    }

    static void set(GLenum cap, GLboolean on) {
        if (on) glEnable(cap);
        else glDisable(cap);
    }

    ~SavedState() {
        set(GL_BLEND, blend);
        set(GL_DEPTH_TEST, depth);
        set(GL_STENCIL_TEST, stencil);
        set(GL_SCISSOR_TEST, scissor);
        set(GL_CULL_FACE, cull);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        // This must come before the active unit is restored: the saved binding belongs to unit 0,
        // which is still active here.
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glActiveTexture(GLenum(activeTexture));
        glBindVertexArray(GLuint(vertexArray));
        glUseProgram(GLuint(program));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    }
};

}  // namespace

FullScreenCopy::FullScreenCopy(int32_t width, int32_t height) : copyWidth(width), copyHeight(height) {
    SavedState saved;
    GLuint vertex = compile(GL_VERTEX_SHADER, VertexSource);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, FragmentSource);
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
    }
    // A shader attached to a program is only marked for deletion and lives until the program goes.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    if (program) glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return;
    glUseProgram(program);
    // The sampler's unit is stored in the program, so setting it once here serves every later
    // copy.
    glUniform1i(glGetUniformLocation(program, "source"), 0);

    // A noisy source so that no driver can shortcut a constant texture.
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    uint32_t state = 1;
    for (uint8_t& t : texels) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods. The first state is 1015568748, which gives 60.
        t = uint8_t(state >> 24);
    }
    glActiveTexture(GL_TEXTURE0);
    texture = makeTexture(width, height, texels.data());
    target = makeTexture(width, height, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glGenVertexArrays(1, &vertexArray);
    // An error still pending from earlier GL calls also makes this false.
    ready = complete && glGetError() == GL_NO_ERROR;
}

// Needs the context current. Names still zero after an incomplete construction are skipped.
FullScreenCopy::~FullScreenCopy() {
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (target) glDeleteTextures(1, &target);
    if (texture) glDeleteTextures(1, &texture);
    if (program) glDeleteProgram(program);
}

void FullScreenCopy::run() {
    if (!ready) return;
    SavedState saved;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, copyWidth, copyHeight);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    // The vertex array has no attributes, but a core profile refuses to draw without one bound.
    glBindVertexArray(vertexArray);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Waits for the draw to complete; otherwise the clock in seconds() could stop while the work
    // is still queued.
    glFinish();
}

// Each time includes saving the state and, after the finish, restoring it. Check ok() first:
// without a ready copy, run() returns at once and the result means nothing.
double FullScreenCopy::seconds(int32_t repeats) {
    // Besides warming up, this finishes work queued earlier, which would otherwise count towards
    // the first sample.
    run();
    std::vector<double> times;
    times.reserve(size_t(std::max(repeats, 1)));
    for (int32_t i = 0; i < std::max(repeats, 1); ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Only the middle element needs its sorted place: index 7 of 15. For an even count it is the
    // upper of the two middle values, index 2 of 4.
    std::nth_element(times.begin(), times.begin() + ptrdiff_t(times.size() / 2), times.end());
    return times[times.size() / 2];
}

}  // namespace selvara::bench
