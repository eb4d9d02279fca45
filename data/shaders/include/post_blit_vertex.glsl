// Vertex stage of the composites: the full-screen quad of every post pass (see post_quad.glsl), and
// what the distortion's read depends on apart from the pixel, worked out once per corner and handed
// to every pixel flat (see post_distort.glsl).
#include <include/post_distort_setup.glsl>
in vec2 POSITION;
out vec2 uv;

void main() {
    uv = POSITION;
    gl_Position = vec4(POSITION * 2.0 - 1.0, 0.0, 1.0);
    setUpDistortion();
}
