#version 330 core
// Capture of the pin screen's hidden model, twisted by a vortex about the model's vertical axis. Each
// covered texel records how far its pin rises (the surface's nearness to the camera, measured from the
// model's middle, plus a base so the whole figure stands out) and the surface's view-space normal; see
// include/pincushion.glsl for the encoding.
//
// "vortex_params": x = the twist at the height of one unit above the model's foot, in degrees, at the
// full swing (the twist grows with the height); y = the swing's phase in beats; z = the swing's period
// in beats (0 or less holds the twist at its full swing); w = a steady turn in degrees added to every
// height. "time" is the beat.
uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform vec4 vortex_params;
uniform float time;

in vec3 POSITION;
in vec3 NORMAL;

out vec3 viewNormal;
out float relief;

const float TWO_PI = 6.2831853;
// The model's middle: its body at this height above its foot.
const float MIDDLE_HEIGHT = 1.8;
// Relief of a surface as far from the camera as the model's middle, and per unit nearer.
const float RELIEF_BASE = 5.0;
const float RELIEF_PER_UNIT = 2.0;

mat3 turnY(float angle)
{
    float c = cos(angle);
    float s = sin(angle);
    return mat3(c, 0.0, -s, 0.0, 1.0, 0.0, s, 0.0, c);
}

void main()
{
    float swing = vortex_params.z > 0.0 ? sin(TWO_PI * (time - vortex_params.y) / vortex_params.z) : 1.0;
    mat3 twist = turnY(radians(vortex_params.x * POSITION.y * swing + vortex_params.w));
    vec3 p = twist * POSITION;

    vec4 viewPosition = ModelViewMatrix * vec4(p, 1.0);
    vec4 middle = ModelViewMatrix * vec4(0.0, MIDDLE_HEIGHT, 0.0, 1.0);
    // View space looks down -z: a nearer surface has the larger z.
    relief = RELIEF_BASE + (viewPosition.z - middle.z) * RELIEF_PER_UNIT;
    viewNormal = NormalMatrix * (twist * NORMAL);
    gl_Position = ModelViewProjectionMatrix * vec4(p, 1.0);
}
