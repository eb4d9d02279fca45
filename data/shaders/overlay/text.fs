#version 330 core
// Lit text over a half-dark backdrop, so that it reads over a white flash and over black alike.
uniform sampler2D text;

in vec2 texCoord;

out vec4 fragColour;

void main()
{
    vec3 ink = texture(text, texCoord).rgb;
    float lit = max(ink.r, max(ink.g, ink.b));
    fragColour = vec4(ink, mix(0.55, 1.0, lit));
}
