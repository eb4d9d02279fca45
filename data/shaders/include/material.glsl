// Surface helpers for the geometry programs: how the texture maps become the values the G-buffer
// stores.
#ifndef MATERIAL_GLSL
#define MATERIAL_GLSL

// Detail maps repeat this many times per repetition of the base texture.
const float DETAIL_SCALE = 6.0;

// A specular map is read as grey: its brightness is the highlight's strength.
float specularIntensity(vec4 texel)
{
    return dot(texel.rgb, vec3(0.299, 0.587, 0.114));
}

// Detail maps are centred on mid-grey; a white detail map ("no detail") leaves the albedo alone
// and a mid-grey one darkens it only slightly, so fine grime never swallows the base texture.
vec3 detailFactor(vec3 detailTexel)
{
    return mix(vec3(1.0), detailTexel, 0.5);
}

// Tangent-space normal map texel (0..1 per channel, +Y along the bitangent) to a view-space
// normal direction. Interpolated frames are re-orthonormalised so the map's directions hold after
// skinning or mirroring. 'handedness' is the sign of the bitangent against cross(normal, tangent)
// (negative on mirrored texture space), as the vertex stage passes it on.
//
// The result is not of unit length: gbufferStore normalises what it stores, and a caller that needs
// a unit vector before that normalises it itself. The tangent is made unit only through the one
// reciprocal square root that scales the tangent and bitangent terms together: cross(n, t) has the
// length of t when n is unit and t is perpendicular to it.
vec3 tangentSpaceNormal(vec3 texel, vec3 normal, vec3 tangent, float handedness)
{
    vec3 n = normalize(normal);
    vec3 t = tangent - n * dot(n, tangent);
    float tangentLengthSquared = dot(t, t);
    vec3 b = cross(n, t) * (handedness < 0.0 ? -1.0 : 1.0);
    vec3 m = texel * 2.0 - 1.0;
    vec3 mapped = (t * m.x + b * m.y) * inversesqrt(tangentLengthSquared) + n * m.z;
    // A tangent (nearly) along the normal gives no frame: the surface keeps its own normal.
    return tangentLengthSquared < 1e-12 ? n : mapped;
}

// The same with the bitangent as a vector: its side of the normal-tangent plane is the handedness.
vec3 tangentSpaceNormal(vec3 texel, vec3 normal, vec3 tangent, vec3 bitangent)
{
    vec3 n = normalize(normal);
    return tangentSpaceNormal(texel, normal, tangent, dot(cross(n, tangent), bitangent));
}

#endif
