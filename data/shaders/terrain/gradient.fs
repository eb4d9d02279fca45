#version 330 core
// A glowing shell, drawn additively into "light_accumulation" after the light passes, with the
// light passes' state (additive blending, no depth test, no culling): both faces of the shell add
// light, brightest towards its silhouette, and nothing is drawn where the G-buffer holds nearer
// geometry, so shells hide behind walls and behind the body they surround.
//
// What the caller sets:
//   "diffuse"       the colour ramp, read along u from the shell's face-on centre (u = 0) to its
//                   silhouette (u = 1)
//   "cubemap"       the virus light's lattice, read with the shell's object-space normal
//   "normal_depth"  the G-buffer's normal and window depth (include/gbuffer.glsl)
//   "viewport"      1 / the size of the image drawn into (two floats)
//   "projCoeffs"    the frame's projection coefficients (five floats, include/gbuffer.glsl)
//   ModelViewMatrix, ModelViewProjectionMatrix, NormalMatrix of the shell
// Alpha is written 0: the shell only adds light.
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

// A shell fragment this far behind the G-buffer's surface still shows: the body it surrounds
// touches it.
const float DEPTH_TOLERANCE = 0.05;
const float FAR_START = 12.0;
const float FAR_END = 40.0;

void main()
{
    float sceneDepth = gbufferDepth(texture(normal_depth, gl_FragCoord.xy * viewport));
    if (gbufferLinearDepth(gl_FragCoord.z, projCoeffs) > gbufferLinearDepth(sceneDepth, projCoeffs) + DEPTH_TOLERANCE)
        discard;
    float facing = abs(dot(normalize(viewNormal), normalize(-viewPosition)));
    float rim = clamp(1.0 - facing, 0.0, 1.0);
    vec3 ramp = texture(diffuse, vec2(rim, 0.5)).rgb;
    vec3 lattice = texture(cubemap, normalize(objectNormal)).rgb;
    float glow = 0.15 + 0.85 * rim * rim;
    // Far off, the lattice and the rim are finer than a pixel and would only flicker (or break a
    // thin pipe into beads): they settle to their average.
    float far = smoothstep(FAR_START, FAR_END, -viewPosition.z);
    lattice = mix(lattice, vec3(0.45), far);
    glow = mix(glow, 0.57, far);
    fragColour = vec4(ramp * (0.3 + 0.9 * lattice) * glow, 0.0);
}
