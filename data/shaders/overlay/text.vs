#version 330 core
// The rehearsal overlay: one quad in the window's corner, its text picture drawn texel for texel.
uniform vec4 rect;

in vec2 POSITION;

out vec2 texCoord;

void main()
{
    // The picture's rows run top first, the quad's v bottom first.
    texCoord = vec2(POSITION.x, 1.0 - POSITION.y);
    gl_Position = vec4(rect.xy + POSITION * rect.zw, 0.0, 1.0);
}
