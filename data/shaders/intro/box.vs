#version 330 core
// The intro's instanced boxes, one per particle of the cloud: "box_coords" holds the particle
// records, three texels per particle (position in the first texel; size and index / 2048 in the
// third's y and w). Each box is turned by its index, so the chain of boxes reads as loose blocks
// rather than a tube. Instance i draws the record numbered by entry i of "box_order" (four numbers
// a texel): only the boxes the camera can see are listed.
uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform samplerBuffer box_coords;
uniform samplerBuffer box_order;

in vec3 POSITION;
in vec3 NORMAL;
in vec4 TANGENT;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec3 viewTangent;
out vec3 viewBitangent;
out vec2 texCoord;

mat3 turn(float index)
{
    float a = index * 6.2831853 * 37.0;
    float b = index * 6.2831853 * 11.0;
    mat3 aroundY = mat3(cos(a), 0.0, -sin(a), 0.0, 1.0, 0.0, sin(a), 0.0, cos(a));
    mat3 aroundX = mat3(1.0, 0.0, 0.0, 0.0, cos(b), sin(b), 0.0, -sin(b), cos(b));
    return aroundY * aroundX;
}

void main()
{
    int record = int(texelFetch(box_order, gl_InstanceID >> 2)[gl_InstanceID & 3]);
    vec3 centre = texelFetch(box_coords, record * 3).xyz;
    vec4 extra = texelFetch(box_coords, record * 3 + 2);
    mat3 r = turn(extra.w);
    vec3 p = r * POSITION * extra.y + centre;
    viewNormal = NormalMatrix * (r * NORMAL);
    viewTangent = mat3(ModelViewMatrix) * (r * TANGENT.xyz);
    viewBitangent = cross(viewNormal, viewTangent) * (TANGENT.w < 0.0 ? -1.0 : 1.0);
    texCoord = TEXCOORD;
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
