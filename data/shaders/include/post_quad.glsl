// Vertex stage of every full-screen pass: the shared unit quad (corners 0..1) covers the target, and
// its corner doubles as the texture coordinate of the pixel.
in vec2 POSITION;
out vec2 uv;

void main() {
    uv = POSITION;
    gl_Position = vec4(POSITION * 2.0 - 1.0, 0.0, 1.0);
}
