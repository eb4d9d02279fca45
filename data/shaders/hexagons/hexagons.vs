#version 330 core
// The finale's field of hexagonal prisms, one texel of "hexagon_data" per instance: (x, y, z) where
// the prism stands (y lifts the ground into low hills) and w its phase in the field's wave. The wave
// runs outward from the centre of the field, one crest per bar ("time" is the beat): each prism rises
// as the crest reaches it and sinks behind it. The prism mesh stands from y = 0 to y = 1, so its
// height is a plain y scale; side normals stay horizontal and the top's stays vertical under it.
//
// The records are a FIELD_SIZE x FIELD_SIZE grid, row after row (x along a row, z from row to row).
// "walk" sets the order the instances take them in, so that the prisms nearest the camera are drawn
// first and the depth test spares the shading of the ones they hide: x = 1 walks column after column
// instead of row after row, y = 1 walks x downwards, z = 1 walks z downwards.
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer hexagon_data;
uniform float time;
uniform vec3 walk;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
// 0 for a resting prism, 1 at the crest: how brightly its top glows.
out float glow;
// 0 at the foot of the prism, 1 at its top.
out float along;

const float HALF_PI = 1.5707963;
const int FIELD_SIZE = 128;

int fieldRecord()
{
    int major = gl_InstanceID / FIELD_SIZE;
    int minor = gl_InstanceID - major * FIELD_SIZE;
    int column = walk.x > 0.5 ? major : minor;
    int row = walk.x > 0.5 ? minor : major;
    if (walk.y > 0.5) column = FIELD_SIZE - 1 - column;
    if (walk.z > 0.5) row = FIELD_SIZE - 1 - row;
    return row * FIELD_SIZE + column;
}

void main()
{
    vec4 instance = texelFetch(hexagon_data, fieldRecord());
    float crest = 0.5 + 0.5 * sin(time * HALF_PI - instance.w);
    // A narrower crest than the sine: most of the field rests, a ring of prisms stands up.
    float wave = crest * crest * crest;
    float height = 0.6 + 0.6 * instance.y + 2.4 * wave;
    vec3 p = vec3(POSITION.x, POSITION.y * height, POSITION.z) + vec3(instance.x, 0.0, instance.z);
    viewNormal = NormalMatrix * NORMAL;
    texCoord = TEXCOORD;
    glow = wave;
    along = POSITION.y;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
