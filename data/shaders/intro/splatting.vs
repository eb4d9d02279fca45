#version 330 core
// The intro's paint splats. Record: POSITION = current position, TANGENT = (size, flight weight
// (1 in flight, 0 landed), launch phase).
uniform mat4 ModelViewMatrix;
uniform float global_radius;

in vec3 POSITION;
in vec3 TANGENT;

out vec3 vCentre;
out float vHalfSize;
out vec4 vColour;

void main()
{
    vCentre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    vHalfSize = TANGENT.x * mix(1.0, 0.25, TANGENT.y) * max(global_radius, 0.0);
    vColour = vec4(1.0, 0.55, 0.2, 1.0 - 0.5 * TANGENT.y);
    gl_Position = vec4(vCentre, 1.0);
}
