/*
 * Logs GL calls by name and numeric arguments while passing each one on to the driver. Calls
 * arrive by two routes, Hook::call behind GLEW's pointers and the functions defined at the end
 * under GL's own names, and both go through note(). That appends to one shared list while the
 * recording flag is set; the GlCallRecorder methods switch the flag and read or empty the list.
 * Nothing here takes a lock.
 */
#include "support/GlCallRecorder.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "engine/gpu/GL.h"

namespace selvara::test {

namespace {

bool recording = false;

std::vector<GlCall>& record() {
    static std::vector<GlCall> calls;
    return calls;
}

// Brings arguments of different types into one list. A double holds 32-bit integers and floats
// exactly; a pointer becomes its address, so a buffer offset passed as a pointer, say 12, reads as
// 12.
template <class T>
double asNumber(T value) {
    if constexpr (std::is_pointer_v<T>)
        return double(reinterpret_cast<uintptr_t>(value));
    else
        return double(value);
}

// Stores one entry per call with its arguments in order: glBlendFunc(GL_SRC_ALPHA,
// GL_ONE_MINUS_SRC_ALPHA) becomes {770, 771}. Data behind a pointer is not copied, only the
// address is kept.
template <class... A>
void note(const char* function, A... arguments) {
    if (!recording) return;
    record().push_back({function, {asNumber(arguments)...}});
}

// GLEW keeps one pointer per entry point; the hook remembers the driver's and takes its place.
template <class Tag, class R, class... A>
struct Hook {
    // Tag gives each entry point its own pointer. UseProgram and BindVertexArray have the same
    // signature, so without it they would share one and forward to the wrong function.
    static inline R(GLAPIENTRY* original)(A...) = nullptr;
    static R GLAPIENTRY call(A... arguments) {
        note(Tag::name(), arguments...);
        return original(arguments...);
    }
};

// Deduces the signature from GLEW's pointer. A null pointer is an entry point GLEW did not load
// and stays null. One already swapped is left alone, since saving call as its own original would
// make it recurse without end.
template <class Tag, class R, class... A>
void hook(R(GLAPIENTRY*& pointer)(A...)) {
    // A context made since (GLEW initialised again) has put the driver's pointer back.
    if (!pointer || pointer == &Hook<Tag, R, A...>::call) return;
    Hook<Tag, R, A...>::original = pointer;
    pointer = &Hook<Tag, R, A...>::call;
}

// Each expansion declares its own local Tag, a distinct type even within one function.
// GF_HOOK(UseProgram) swaps __glewUseProgram and records it as "glUseProgram".
#define GF_HOOK(function)                                              \
    do {                                                               \
        struct Tag {                                                   \
            static const char* name() { return "gl" #function; }     \
        };                                                             \
        hook<Tag>(__glew##function);                                   \
    } while (0)

// A GLEW entry point not listed here still works but is not recorded, so count and total miss it.
// Running this again only touches pointers that GLEW has reloaded.
void installHooks() {
    GF_HOOK(BlendFuncSeparate);
    GF_HOOK(BlendEquation);
    GF_HOOK(Enablei);
    GF_HOOK(Disablei);
    GF_HOOK(ClampColor);
    GF_HOOK(UseProgram);
    GF_HOOK(BindBuffer);
    GF_HOOK(BufferData);
    GF_HOOK(BufferSubData);
    GF_HOOK(MapBuffer);
    GF_HOOK(BindVertexArray);
    GF_HOOK(ActiveTexture);
    GF_HOOK(VertexAttribPointer);
    GF_HOOK(EnableVertexAttribArray);
    GF_HOOK(DisableVertexAttribArray);
    GF_HOOK(BindFramebuffer);
    GF_HOOK(DrawBuffers);
    GF_HOOK(FramebufferTexture2D);
    GF_HOOK(CheckFramebufferStatus);
    GF_HOOK(Uniform1i);
    GF_HOOK(UniformMatrix4fv);
    GF_HOOK(UniformMatrix3fv);
    GF_HOOK(UniformBlockBinding);
    GF_HOOK(CompressedTexImage2D);
    GF_HOOK(TexImage3D);
    GF_HOOK(GenerateMipmap);
    GF_HOOK(TexBuffer);
    GF_HOOK(DrawElementsBaseVertex);
    GF_HOOK(DrawRangeElements);
    GF_HOOK(ClearBufferfv);
    GF_HOOK(ClearBufferfi);
}

template <class F>
F realFunction(const char* name) {
    // RTLD_NEXT searches the libraries after this executable. An ordinary lookup could find the
    // function of the same name defined below, which would then call itself.
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "GL call recorder: %s not found in the GL library\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

}  // namespace

// Starting again discards what was recorded so far, so recordings do not nest.
void GlCallRecorder::start() {
    installHooks();
    record().clear();
    recording = true;
}

void GlCallRecorder::stop() { recording = false; }

void GlCallRecorder::clear() { record().clear(); }

// This is the live list, not a copy: further recorded calls can move its elements, and clear or
// start empties it. Copy what must outlast them.
const std::vector<GlCall>& GlCallRecorder::calls() { return record(); }

// The name must match in full, with its prefix: "glUseProgram", not "UseProgram".
int32_t GlCallRecorder::count(std::string_view function) {
    int32_t n = 0;
    for (const GlCall& call : record())
        if (call.function == function) ++n;
    return n;
}

int32_t GlCallRecorder::total() { return int32_t(record().size()); }

std::string GlCallRecorder::describe() {
    std::string text;
    for (const GlCall& call : record()) {
        text += call.function + "(";
        for (size_t i = 0; i < call.arguments.size(); ++i) {
            char number[32];
            // %g keeps six significant digits, so 1234567 prints as 1.23457e+06. Compare exact
            // values through calls, not this text.
            std::snprintf(number, sizeof number, "%s%g", i ? ", " : "", call.arguments[i]);
            text += number;
        }
        text += ")\n";
    }
    return text;
}

}  // namespace selvara::test

// GL 1.0/1.1 entry points: the engine's calls resolve to these definitions at link time; each records
// and forwards to the GL library's own symbol.
#define GF_INTERPOSE(function, parameters, ...)                                            \
    extern "C" void GLAPIENTRY function parameters {                                       \
        using Real = void(GLAPIENTRY*) parameters;                                         \
        static const Real real = selvara::test::realFunction<Real>(#function);            \
        selvara::test::note(#function, __VA_ARGS__);                                       \
        real(__VA_ARGS__);                                                                 \
    }

// The macro takes the parameter list, then the names to record and forward. The library's symbol
// is looked up on the first call and kept. It fits void functions only, as nothing is returned.
GF_INTERPOSE(glEnable, (GLenum cap), cap)
GF_INTERPOSE(glDisable, (GLenum cap), cap)
GF_INTERPOSE(glBlendFunc, (GLenum src, GLenum dst), src, dst)
GF_INTERPOSE(glColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), r, g, b, a)
GF_INTERPOSE(glDepthFunc, (GLenum function), function)
GF_INTERPOSE(glDepthMask, (GLboolean flag), flag)
GF_INTERPOSE(glStencilMask, (GLuint mask), mask)
GF_INTERPOSE(glStencilFunc, (GLenum function, GLint reference, GLuint mask), function, reference, mask)
GF_INTERPOSE(glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), fail, zfail, zpass)
GF_INTERPOSE(glCullFace, (GLenum mode), mode)
GF_INTERPOSE(glFrontFace, (GLenum mode), mode)
GF_INTERPOSE(glLineWidth, (GLfloat width), width)
GF_INTERPOSE(glPointSize, (GLfloat size), size)
GF_INTERPOSE(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), x, y, w, h)
GF_INTERPOSE(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), x, y, w, h)
GF_INTERPOSE(glDrawBuffer, (GLenum buffer), buffer)
GF_INTERPOSE(glReadBuffer, (GLenum buffer), buffer)
GF_INTERPOSE(glBindTexture, (GLenum target, GLuint texture), target, texture)
GF_INTERPOSE(glTexParameteri, (GLenum target, GLenum parameter, GLint value), target, parameter, value)
GF_INTERPOSE(glTexImage1D,
             (GLenum target, GLint level, GLint internal, GLsizei w, GLint border, GLenum format, GLenum type,
              const void* pixels),
             target, level, internal, w, border, format, type, pixels)
GF_INTERPOSE(glTexImage2D,
             (GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
              GLenum type, const void* pixels),
             target, level, internal, w, h, border, format, type, pixels)
GF_INTERPOSE(glPixelStorei, (GLenum parameter, GLint value), parameter, value)
GF_INTERPOSE(glDrawArrays, (GLenum mode, GLint first, GLsizei count), mode, first, count)
GF_INTERPOSE(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), mode, count, type, indices)
