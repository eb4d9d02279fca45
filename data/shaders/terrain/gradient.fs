#version 330 core
// A shell glows towards its silhouette, coloured from the "diffuse" ramp and the "cubemap"
// pattern, and is hidden where the G-buffer holds nearer geometry.
#include <include/gbuffer.glsl>

uniform sampler2D diffuse;
uniform sampler2D normal_depth;
uniform samplerCube cubemap;
uniform vec2 viewport;
uniform float projCoeffs[5];

in vec3 viewNormal;
in vec3 viewPosition;
in vec3 objectNormal;

out vec4 fragColour;

void main()
{
    float sceneDepth = texelFetch(normal_depth, ivec2(gl_FragCoord.xy), 0).w;
    if (gbufferLinearDepth(gl_FragCoord.z, projCoeffs) > gbufferLinearDepth(sceneDepth, projCoeffs) + 0.01)
        discard;
    float rim = 1.0 - abs(dot(normalize(viewNormal), normalize(-viewPosition)));
    vec3 ramp = texture(diffuse, vec2(rim, 0.5)).rgb;
    vec3 pattern = texture(cubemap, objectNormal).rgb;
    fragColour = vec4(ramp * (0.25 + pattern) * rim * rim, 0.0);
}
