// Helpers for programs whose instances read their placement from a buffer texture.
#ifndef INSTANCING_GLSL
#define INSTANCING_GLSL

// Rotation by 'angle' radians about the unit 'axis' (right-handed); identity for a zero axis.
mat3 axisAngleRotation(vec3 axis, float angle)
{
    float len = length(axis);
    if (len < 1e-6)
        return mat3(1.0);
    vec3 a = axis / len;
    float c = cos(angle);
    float s = sin(angle);
    float t = 1.0 - c;
    return mat3(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y,
                t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x,
                t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c);
}

#endif
