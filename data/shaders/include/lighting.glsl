// Lighting terms shared by the light programs. Every light shades the G-buffer surface the same
// way (Lambert diffuse plus a Blinn-Phong highlight scaled by the stored specular intensity), so
// the light types differ only in where their light comes from and how it fades.
#ifndef LIGHTING_GLSL
#define LIGHTING_GLSL

const float SPECULAR_POWER = 48.0;

// Reaches exactly zero at the range with zero slope, so the edge of a light's screen area never
// shows as a seam.
float rangeAttenuation(float distance, float range)
{
    float x = clamp(distance / max(range, 1e-4), 0.0, 1.0);
    float k = 1.0 - x * x;
    return k * k;
}

// rangeAttenuation from the squared distance and 1 / range^2 (see lightInverseRange2).
float rangeAttenuation2(float distance2, float invRange2)
{
    float k = 1.0 - min(distance2 * invRange2, 1.0);
    return k * k;
}

float lightInverseRange2(float range)
{
    float r = max(range, 1e-4);
    return 1.0 / (r * r);
}

// Soft cone edge between the cosines of the outer and inner angle; a zero-width edge is a hard cut.
float coneAttenuation(float cosAngle, float cosOuter, float cosInner)
{
    float t = clamp((cosAngle - cosOuter) / max(cosInner - cosOuter, 1e-4), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// coneAttenuation with 1 / (cosInner - cosOuter) worked out once per light (see coneInverseEdge).
float coneAttenuationScaled(float cosAngle, float cosOuter, float invEdge)
{
    float t = clamp((cosAngle - cosOuter) * invEdge, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

float coneInverseEdge(float cosOuter, float cosInner)
{
    return 1.0 / max(cosInner - cosOuter, 1e-4);
}

// x to the SPECULAR_POWER by squaring: a software renderer evaluates pow through a logarithm and an
// exponential, several times the cost of these six products.
float specularPower48(float x)
{
    float x2 = x * x;
    float x4 = x2 * x2;
    float x8 = x4 * x4;
    float x16 = x8 * x8;
    return x16 * x16 * x16;
}

// x to the half of SPECULAR_POWER, for a highlight term that starts from a squared cosine.
float specularPower24(float x)
{
    float x2 = x * x;
    float x4 = x2 * x2;
    float x8 = x4 * x4;
    return x8 * x8 * x8;
}

// Light reaching the viewer from a surface at view-space P with normal N, albedo and specular
// intensity, lit from unit direction L (towards the light) with the given radiance.
vec3 shadeSurface(vec3 albedo, float specular, vec3 N, vec3 P, vec3 L, vec3 radiance)
{
    float nl = dot(N, L);
    if (nl <= 0.0)
        return vec3(0.0);
    vec3 V = normalize(-P);
    vec3 H = normalize(L + V);
    // The normalisation keeps the highlight's energy comparable to the diffuse term.
    float highlight = specularPower48(max(dot(N, H), 0.0)) * (SPECULAR_POWER + 8.0) / 25.0;
    return radiance * nl * (albedo + vec3(specular * highlight));
}

// shadeSurface with the unit direction towards the eye V given. The half vector is left
// unnormalised: the highlight needs only its squared cosine against N, one division.
vec3 shadeLitSurface(vec3 albedo, float specular, vec3 N, vec3 V, vec3 L, vec3 radiance)
{
    float nl = dot(N, L);
    if (nl <= 0.0)
        return vec3(0.0);
    vec3 H = L + V;
    float nh = max(dot(N, H), 0.0);
    float cos2 = nh * nh / max(dot(H, H), 1e-20);
    float highlight = specularPower24(cos2) * ((SPECULAR_POWER + 8.0) / 25.0);
    return radiance * nl * (albedo + vec3(specular * highlight));
}

#endif
