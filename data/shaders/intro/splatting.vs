#version 330 core
// The intro's paint splats. Record: POSITION = current position, TANGENT = (size, flight weight
// (1 in flight, 0 landed), launch phase). A splat in flight is a small hot droplet; it spreads to
// its full size as it lands and keeps glowing on the wall.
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
    float flight = clamp(TANGENT.y, 0.0, 1.0);
    vHalfSize = TANGENT.x * mix(1.0, 0.4, flight) * max(global_radius, 0.0);
    // Molten gold in flight, cooling towards amber with a hint of the blue light once it rests.
    // Below white even under the glow, so a swarm of droplets keeps its shapes.
    vec3 hot = vec3(0.86, 0.66, 0.38);
    vec3 rest = mix(vec3(0.9, 0.5, 0.2), vec3(0.72, 0.57, 0.47), fract(TANGENT.z * 3.7));
    vColour = vec4(mix(rest, hot, flight), mix(0.85, 1.0, flight));
    gl_Position = vec4(vCentre, 1.0);
}
