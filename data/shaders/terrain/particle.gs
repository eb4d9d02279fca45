#version 330 core
// Each trail record becomes up to SPARKS camera-facing sparks scattered around it within its share of
// the trail ("vScatter", half the spacing of the records), each a quad on XAxis and YAxis. Sparks that
// cover one another come fewer ("vSparks"); a record whose next record lies further off on screen
// than its spark is wide becomes one streak reaching to it ("vStreak"), a quad stretched along the
// way with round ends. Every quad ends where its light falls under half an 8-bit step ("vCut", a
// share of the half size).
layout(points) in;
layout(triangle_strip, max_vertices = 16) out;

uniform mat4 ProjectionMatrix;
uniform vec3 XAxis;
uniform vec3 YAxis;

in vec3 vCentre[];
in float vHalfSize[];
in float vScatter[];
in float vSeed[];
in float vWide[];
in float vSparks[];
in float vCut[];
in vec2 vStreak[];
in vec4 vColour[];

// In half sizes: across the streak -cut..cut, along it -cut..length + cut, the straight part
// 0..spriteStretch.
out vec2 spriteCoord;
flat out vec4 spriteColour;
flat out float spriteDistance;
flat out float spriteSize;
flat out float spriteWide;
flat out float spriteStretch;

const int SPARKS = 4;

float hash(float x)
{
    return fract(sin(x * 12.9898) * 43758.5453);
}

void emitCorner(vec3 centre, vec2 local, vec3 along, vec3 across, float halfSize, float stretch)
{
    spriteCoord = local;
    spriteColour = vColour[0];
    spriteDistance = -centre.z;
    spriteSize = vHalfSize[0];
    spriteWide = vWide[0];
    spriteStretch = stretch;
    vec3 p = centre + (along * local.x + across * local.y) * halfSize;
    gl_Position = ProjectionMatrix * vec4(p, 1.0);
    EmitVertex();
}

void emitSpark(vec3 centre)
{
    float halfSize = vHalfSize[0];
    if (centre.z >= -1e-3 || halfSize <= 0.0)
        return;
    float reach = length(vStreak[0]);
    vec2 direction = reach > 0.0 ? vStreak[0] / reach : vec2(1.0, 0.0);
    vec3 along = XAxis * direction.x + YAxis * direction.y;
    vec3 across = XAxis * -direction.y + YAxis * direction.x;
    float stretch = reach / halfSize;
    float cut = vCut[0];
    emitCorner(centre, vec2(-cut, -cut), along, across, halfSize, stretch);
    emitCorner(centre, vec2(-cut, cut), along, across, halfSize, stretch);
    emitCorner(centre, vec2(stretch + cut, -cut), along, across, halfSize, stretch);
    emitCorner(centre, vec2(stretch + cut, cut), along, across, halfSize, stretch);
    EndPrimitive();
}

void main()
{
    int sparks = int(vSparks[0] + 0.5);
    for (int k = 0; k < SPARKS; ++k) {
        if (k >= sparks)
            break;
        float s = vSeed[0] * 17.0 + float(k) * 3.1;
        vec3 offset = vec3(hash(s), hash(s + 1.3), hash(s + 2.7)) * 2.0 - 1.0;
        // A streak starts on its record so that it meets the next one.
        emitSpark(vCentre[0] + (sparks > 1 ? offset * vScatter[0] : vec3(0.0)));
    }
}
