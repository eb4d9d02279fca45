#version 330 core
// Hexagon tiles lying on the terrain. Two texels of "hexagon_data" per placement: (x, y, z, scale),
// where the tile sits on the ground and how large it is (the scale falls to 0 where the ground gets
// too high for tiles), then (unit axis, angle), the rotation that turns +Y onto the terrain's normal.
// The prism mesh (circumradius 1, y from 0 to 1) becomes a thin plate a little narrower than the
// grid, so that the joints between the tiles show. Instance i draws the placement numbered by entry i
// of "hexagon_order" (the part lists the tiles its camera can see, keeping their order).
//
// "time" is the beat. On every beat a crest of light leaves the middle of the field and runs outwards,
// WAVE_SPEED units per beat; each tile lifts along the normal as the crest reaches it, glows, and
// settles back over the rest of the beat. The crest that starts a bar is the brightest.
#include <include/instancing.glsl>

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer hexagon_data;
// The placements drawn, four record numbers to a texel: only the tiles the camera can see.
uniform samplerBuffer hexagon_order;
uniform float time;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
// 0 at rest, 1 as the crest passes.
out float glow;
// 1 on the tile's face, 0 on its sides.
out float face;

const float WAVE_SPEED = 22.0;
const vec2 WAVE_ORIGIN = vec2(-12.0, -20.0);
const float FOOTPRINT = 0.86;
const float THICKNESS = 0.16;
const float LIFT = 0.9;
// The plate's foot sits this far into the ground, so a plate on a bend never floats.
const float SINK = 0.12;

void main()
{
    int record = int(texelFetch(hexagon_order, gl_InstanceID >> 2)[gl_InstanceID & 3]);
    vec4 placement = texelFetch(hexagon_data, record * 2);
    vec4 rotation = texelFetch(hexagon_data, record * 2 + 1);
    float size = placement.w;

    float arrival = time - distance(placement.xz, WAVE_ORIGIN) / WAVE_SPEED;
    float sinceCrest = fract(arrival);
    float bar = mod(floor(arrival), 4.0) == 0.0 ? 1.0 : 0.6;
    glow = bar * exp(-sinceCrest * 3.0);

    float lift = LIFT * glow * min(size, 1.0);
    vec3 local = vec3(POSITION.x * FOOTPRINT * size,
                      POSITION.y * THICKNESS * min(size, 1.0) * (1.0 + 1.5 * glow) - SINK + lift,
                      POSITION.z * FOOTPRINT * size);
    // The texel's turn (right-handed about the axis, n x +Y) carries the normal onto +Y; the mesh
    // needs the opposite turn, +Y onto the normal.
    mat3 r = axisAngleRotation(rotation.xyz, -rotation.w);
    vec3 p = r * local + placement.xyz;

    viewNormal = NormalMatrix * (r * NORMAL);
    texCoord = TEXCOORD;
    face = step(0.5, NORMAL.y);
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
