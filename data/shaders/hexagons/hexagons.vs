#version 330 core
// The finale's field of hexagonal prisms, one texel of "hexagon_data" per instance: (x, y, z) where
// the prism stands (y lifts the ground into low hills) and w its phase in the field's wave. The wave
// runs outward from the centre of the field, one crest per bar ("time" is the beat): each prism rises
// as the crest reaches it and sinks behind it. The prism mesh stands from y = 0 to y = 1, so its
// height is a plain y scale; side normals stay horizontal and the top's stays vertical under it.
//
// The instances take the records "hexagon_order" lists, four record numbers to a texel: only the
// prisms the camera can see, those nearest the camera first, so that the depth test spares the
// shading of the ones they hide. An entry is the record number plus 2^14 times a mask of the
// prism's sides that cannot show (side k faces 30 + 60 k degrees from +x towards +z): those that stand
// inside the neighbour across them, one at least as high, and those turned away from the eye. Their
// corners are all put on one point, so that their triangles have no area and go no further than
// set-up, and the vertex work for them ends there.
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

const int RECORD_BITS = 14;

int fieldEntry()
{
    vec4 four = texelFetch(hexagon_order, gl_InstanceID >> 2);
    return int(four[gl_InstanceID & 3]);
}

// The number of the side whose outward normal is n (horizontal, at 30 + 60 k degrees).
int sideNumber(vec3 n)
{
    if (n.z > 0.0)
        return n.x > 0.5 ? 0 : (n.x < -0.5 ? 2 : 1);
    return n.x < -0.5 ? 3 : (n.x > 0.5 ? 5 : 4);
}

void main()
{
    int entry = fieldEntry();
    int hidden = entry >> RECORD_BITS;
    if (hidden != 0 && abs(NORMAL.y) < 0.5 && ((hidden >> sideNumber(NORMAL)) & 1) != 0) {
        gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    vec4 instance = texelFetch(hexagon_data, entry & ((1 << RECORD_BITS) - 1));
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
