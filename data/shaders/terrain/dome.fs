#version 330 core
// The sky shows only where the geometry pass left the G-buffer empty.
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;
uniform sampler2D normal_depth;
uniform vec2 viewport;

in vec2 texCoord;

out vec4 fragColour;

void main()
{
    if (texture(normal_depth, gl_FragCoord.xy * viewport).w < GBUFFER_FAR_DEPTH)
        discard;
    fragColour = vec4(texture(diffuse, texCoord).rgb, 0.0);
}
