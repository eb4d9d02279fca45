/*
 * Gathers GL errors from two sources into counters and a fixed text store shared by the whole
 * process. start empties both and installs the callback if it can, onMessage counts and keeps
 * texts as calls fail, and collect merges the count with glGetError's flags.
 */
#include "engine/gpu/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/gpu/GL.h"

namespace greyfern {

namespace {

bool on = false;
int32_t pending = 0;
int32_t kept = 0;
char texts[DebugOutput::KeptMessages][DebugOutput::MessageLength];

void keep(const char* text) {
    // Once the store is full, later texts are dropped, though onMessage has already counted them.
    if (kept >= DebugOutput::KeptMessages) return;
    // Cuts a long text to 255 characters plus the terminator.
    std::snprintf(texts[kept], DebugOutput::MessageLength, "%s", text);
    ++kept;
}

const char* errorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return "an unknown GL error";
    }
}

void GLAPIENTRY onMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* text, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR) return;
    ++pending;
    keep(text);
}

}  // namespace

bool DebugOutput::start() {
    clear();
    // Drains errors raised before watching began, so the first collect does not report them.
    while (glGetError() != GL_NO_ERROR) {
    }
    on = GLEW_KHR_debug && glDebugMessageCallback && glDebugMessageControl;
    if (!on) return false;
    glDebugMessageCallback(onMessage, nullptr);
    // Errors only: the driver's performance and other notes are not faults.
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    // Must follow the call that silences everything, which would otherwise switch errors off
    // again.
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    return true;
}

void DebugOutput::stop() {
    if (!on) return;
    glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDisable(GL_DEBUG_OUTPUT);
    glDebugMessageCallback(nullptr, nullptr);
    on = false;
}

bool DebugOutput::messagesOn() { return on; }

int32_t DebugOutput::collect() {
    int32_t flagged = 0;
    GLenum first = GL_NO_ERROR;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (flagged++ == 0) first = error;
    }
    // glGetError holds one flag per kind of error; the driver's messages tell of every call at fault.
    const int32_t count = std::max(pending, flagged);
    // Names only the first flag, and only if the driver sent no text. Two failing calls of one
    // kind give pending 2 and flagged 1, so the count is 2.
    if (pending == 0 && flagged > 0) keep(errorName(first));
    // The texts stay; only clear empties them.
    pending = 0;
    return count;
}

int32_t DebugOutput::keptCount() { return kept; }

const char* DebugOutput::message(int32_t index) { return index >= 0 && index < kept ? texts[index] : ""; }

void DebugOutput::clear() {
    pending = 0;
    kept = 0;
}

}  // namespace greyfern
