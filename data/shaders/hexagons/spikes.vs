#version 330 core
// Spikes standing out of the steep and high ground along the terrain's normal, two texels of
// "hexagon_data" per placement as for the tiles: (x, y, z, scale), (unit axis, angle), and instance i
// draws the placement entry i of "hexagon_order" numbers. The spike mesh is a six-sided cone three
// units tall.
//
// "time" is the beat less pi/2, so the spikes' slow sway, sin(time), runs a quarter turn behind the
// beat's own phase. The spikes rise from nothing at beat 530 (RISE_START on this clock), the peaks
// first and the lower slopes up to LATEST_DELAY beats later, each taking RISE_BEATS; then every beat
// thrusts them a little further out, their tips flaring.
#include <include/instancing.glsl>

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer hexagon_data;
// The placements drawn, four record numbers to a texel: only the spikes the camera can see.
uniform samplerBuffer hexagon_order;
uniform float time;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
// 0 at the foot, 1 at the tip.
out float along;
// How hard the beat thrusts the spike now.
out float thrust;

const float HALF_PI = 1.5707964;
const float RISE_START = 530.0 - HALF_PI;
const float RISE_BEATS = 1.5;
const float LATEST_DELAY = 4.0;
const float WIDTH = 1.6;

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.547);
}

void main()
{
    int record = int(texelFetch(hexagon_order, gl_InstanceID >> 2)[gl_InstanceID & 3]);
    vec4 placement = texelFetch(hexagon_data, record * 2);
    vec4 rotation = texelFetch(hexagon_data, record * 2 + 1);
    float size = placement.w;
    float variation = hash(placement.xz);

    float delay = (LATEST_DELAY - 1.0) * clamp((45.0 - placement.y) / 30.0, 0.0, 1.0) + variation;
    float rise = smoothstep(0.0, 1.0, (time - RISE_START - delay) / RISE_BEATS);
    float beat = time + HALF_PI;
    thrust = exp(-fract(beat) * 4.0) * rise;
    float height = size * (0.5 + placement.y / 50.0 + 0.4 * variation) * rise * (1.0 + 0.18 * thrust);

    along = POSITION.y / 3.0;
    // The spike bends a little in the wind as it sways.
    float sway = 0.12 * sin(time + variation * 6.2831853) * along * along;
    vec3 local = vec3(POSITION.x * size * WIDTH + sway * 3.0 * height, POSITION.y * height, POSITION.z * size * WIDTH);
    vec3 n = normalize(NORMAL * vec3(1.0 / (size * WIDTH), 1.0 / max(height, 1e-3), 1.0 / (size * WIDTH)));
    // The texel's turn (right-handed about the axis, n x +Y) carries the normal onto +Y; the mesh
    // needs the opposite turn, +Y onto the normal.
    mat3 r = axisAngleRotation(rotation.xyz, -rotation.w);
    vec3 p = r * local + placement.xyz;

    viewNormal = NormalMatrix * (r * n);
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
