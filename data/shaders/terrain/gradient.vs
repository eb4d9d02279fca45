#version 330 core
// Glowing shells drawn additively into the lit image after the lights (the viruses' outer shells in
// every part that shows viruses). See gradient.fs for the uniforms the caller sets. The shell's
// object-space normal is passed on so that the lattice pattern turns with the shell. Its
// vertices are pushed out by SILHOUETTE_PIXELS on screen, so a thin glowing shape (AllIsBlack's
// pipes, thinner than a pixel at most distances) keeps a continuous line at least a pixel wide
// instead of breaking into dashes; a virus shell grows by less than a pixel.
uniform mat4 ModelViewMatrix;
uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform vec2 viewport;  // 1 / width, 1 / height

in vec3 POSITION;
in vec3 NORMAL;

out vec3 viewNormal;
out vec3 viewPosition;
out vec3 objectNormal;

const float SILHOUETTE_PIXELS = 0.75;

void main()
{
    viewNormal = NormalMatrix * NORMAL;
    viewPosition = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    objectNormal = NORMAL;
    vec4 clip = ModelViewProjectionMatrix * vec4(POSITION, 1.0);
    // The view normal's screen part points outwards on screen; every vertex but those facing the
    // eye squarely moves the same distance along it, so a twisting tube widens evenly.
    vec2 outward = (NormalMatrix * NORMAL).xy;
    outward /= max(length(outward), 0.25);
    clip.xy += outward * (2.0 * SILHOUETTE_PIXELS) * viewport * clip.w;
    gl_Position = clip;
}
