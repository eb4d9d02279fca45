#version 330 core
// The spike room's capture: the hidden objects through the capture camera (the part's current
// camera, with its own near and far planes), so the pin field shows them as that camera sees them,
// pressed into the pins like a pin-art board: each texel of the capture is one pin, the image's
// columns running along the field's x and its rows away from the room's front (see spike_field.glsl).
// The nearest surface wins the depth test; the fragment stage turns its distance into relief.
//
// "vortex_params" twists the objects about the field's centre before they are seen: x is the swirl
// at the centre in radians, y the radius over which it fades (a Gaussian), z an extra turn per unit
// of height (tall objects wind up like a corkscrew), w a pull towards the centre at full swirl (0
// none, 0.9 at most). The twist happens in the pin grid's frame, which "TextureMatrix" (rigid)
// carries world positions into.
uniform mat4 WorldMatrix;
uniform mat3 WorldNormalMatrix;
uniform mat4 ViewMatrix;
uniform mat4 ProjectionMatrix;
uniform mat4 TextureMatrix;
uniform vec4 vortex_params;

in vec3 POSITION;
in vec3 NORMAL;

out float distance;
out vec3 viewNormal;

void main()
{
    vec3 world = (WorldMatrix * vec4(POSITION, 1.0)).xyz;
    vec3 normal = WorldNormalMatrix * NORMAL;

    vec3 local = (TextureMatrix * vec4(world, 1.0)).xyz;
    float radius = max(vortex_params.y, 1e-3);
    float fade = exp(-dot(local.xz, local.xz) / (radius * radius));
    float angle = vortex_params.x * fade + vortex_params.z * max(local.y, 0.0);
    float pull = 1.0 - clamp(vortex_params.w, 0.0, 0.9) * fade;
    mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    vec2 xz = turn * local.xz * pull;
    mat3 back = transpose(mat3(TextureMatrix));
    world += back * (vec3(xz.x, local.y, xz.y) - local);
    vec3 localNormal = mat3(TextureMatrix) * normal;
    localNormal.xz = turn * localNormal.xz;
    normal = back * localNormal;

    vec4 view = ViewMatrix * vec4(world, 1.0);
    distance = -view.z;
    viewNormal = mat3(ViewMatrix) * normal;
    gl_Position = ProjectionMatrix * view;
}
