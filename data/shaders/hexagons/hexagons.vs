#version 330 core
// The finale's field of hexagonal prisms, one texel of "hexagon_data" per instance: (x, y, z) where
// the prism stands (y lifts the ground into low hills) and w its phase in the field's wave. The wave
// runs outward from the centre of the field, one crest per bar ("time" is the beat): each prism rises
// as the crest reaches it and sinks behind it. The prism mesh stands from y = 0 to y = 1, so its
// height is a plain y scale; side normals stay horizontal and the top's stays vertical under it.
//
// The instances take the records "hexagon_order" lists, four record numbers to a texel: only the
// prisms the camera can see, those nearest the camera first, so that the depth test spares the
// shading of the ones they hide.
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer hexagon_data;
uniform samplerBuffer hexagon_order;
uniform float time;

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

int fieldRecord()
{
    vec4 four = texelFetch(hexagon_order, gl_InstanceID >> 2);
    return int(four[gl_InstanceID & 3]);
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
