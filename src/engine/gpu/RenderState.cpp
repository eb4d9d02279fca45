/*
 * Translates the engine's render state enums into GL constants. Each `toGL` overload indexes its
 * own table with the enum's value, so table order and enum order must change together.
 */
#include "engine/gpu/RenderState.h"

#include "engine/core/Assert.h"

namespace greyfern {

namespace {

// N is deduced from the table, so the bound follows when an entry is added. A negative value
// becomes a huge size_t and fails the same assertion.
template <size_t N, class E>
GLenum lookUp(const GLenum (&table)[N], E value) {
    const auto index = static_cast<size_t>(value);
    GF_ASSERT(index < N);
    return table[index];
}

}  // namespace

GLenum toGL(BlendFactor factor) {
    static const GLenum table[] = {GL_ZERO,      GL_ONE,           GL_SRC_ALPHA,           GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR,     GL_ONE_MINUS_SRC_COLOR,
                                   GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return lookUp(table, factor);
}

GLenum toGL(CompareFunction function) {
    // This order differs from GL's own, which starts at GL_NEVER, so adding an offset to the value
    // could not replace the table.
    static const GLenum table[] = {GL_ALWAYS, GL_LESS, GL_LEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_NEVER};
    return lookUp(table, function);
}

GLenum toGL(StencilOperation operation) {
    static const GLenum table[] = {GL_ZERO, GL_KEEP, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return lookUp(table, operation);
}

GLenum toGL(FaceWinding winding) {
    static const GLenum table[] = {GL_CW, GL_CCW};
    return lookUp(table, winding);
}

GLenum toGL(CullMode mode) {
    static const GLenum table[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
    return lookUp(table, mode);
}

GLenum toGL(BlendEquation equation) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_MIN, GL_MAX, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};
    return lookUp(table, equation);
}

}  // namespace greyfern
