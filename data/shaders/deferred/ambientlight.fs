#version 330 core
// Ambient light: the albedo lit evenly from every side. Pixels the geometry pass left empty keep
// the cleared albedo, black, so they need no depth read: the light adds nothing to them.
#include <include/light_pass.glsl>

flat in vec3 lightDirection;
flat in vec3 lightColour;

out vec4 fragColour;

void main()
{
    vec3 albedo = texelFetch(diffuse_specular, ivec2(gl_FragCoord.xy), 0).rgb;
    fragColour = vec4(albedo * lightColour, 0.0);
}
