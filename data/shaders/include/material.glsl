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
// normal. Interpolated frames are re-orthonormalised so the map's directions hold after skinning
// or mirroring.
vec3 tangentSpaceNormal(vec3 texel, vec3 normal, vec3 tangent, vec3 bitangent)
{
    vec3 n = normalize(normal);
    vec3 t = tangent - n * dot(n, tangent);
    float tl = length(t);
    if (tl < 1e-6)
        return n;
    t /= tl;
    vec3 b = normalize(cross(n, t)) * (dot(cross(n, t), bitangent) < 0.0 ? -1.0 : 1.0);
    vec3 m = texel * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}

#endif
