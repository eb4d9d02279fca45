#version 330 core
// Trails of glowing sprites laid along a path, drawn additively into the lit image after the lights.
// The particles never move; each carries the beat at which it lights up, and "time" is the current
// beat (or the part's own scene clock), so a trail lights up behind whatever passes along the path
// and fades after it.
//
// Record (twelve floats of the particle buffer):
//   POSITION  where the particle sits
//   COLOR     its colour; (0, 0, 0) means the virus light's blue-white
//   TANGENT   x  sprite half size in world units
//             y  beat at which it lights up (invisible before)
//             z  decay per beat: the glow falls to 1/e after 1/z beats (0 keeps it lit)
//   NORMAL    unused
// At the moment it lights up a particle flashes at FLASH_SIZE times its size with FLASH_GAIN of extra
// light, settling over a fraction of a beat. Each particle's size and brightness vary a little
// with its beat, and it twinkles, so a dense trail reads as sparks rather than a solid beam.
uniform mat4 ModelViewMatrix;
uniform float time;

in vec3 POSITION;
in vec3 COLOR;
in vec3 TANGENT;

out vec3 vCentre;
out float vHalfSize;
out vec4 vColour;

const vec3 DEFAULT_COLOUR = vec3(0.8, 0.9, 1.0);
const float FLASH_SIZE = 1.8;
const float FLASH_GAIN = 1.5;
// Trails are dense (sprites overlap many times over), so each sprite adds little.
const float BRIGHTNESS = 0.6;
const float FLASH_RATE = 10.0;
// Below this the sprite is dropped instead of drawn as an invisible quad.
const float VISIBLE = 0.004;
const float TWINKLE_RATE = 4.0;

float hash(float x)
{
    return fract(sin(x * 12.9898) * 43758.5453);
}

void main()
{
    float age = time - TANGENT.y;
    float glow = age >= 0.0 ? exp(-age * max(TANGENT.z, 0.0)) : 0.0;
    float flash = age >= 0.0 ? exp(-age * FLASH_RATE) : 0.0;
    vec3 colour = dot(COLOR, COLOR) > 0.0 ? COLOR : DEFAULT_COLOUR;
    float seed = hash(TANGENT.y * 7.31 + POSITION.x * 0.173 + POSITION.z * 0.291);
    float twinkle = pow(0.5 + 0.5 * sin(time * TWINKLE_RATE + seed * 6.2831853), 6.0);
    vCentre = (ModelViewMatrix * vec4(POSITION, 1.0)).xyz;
    vHalfSize = glow > VISIBLE ? TANGENT.x * (0.6 + 0.8 * seed) * (1.0 + (FLASH_SIZE - 1.0) * flash) : 0.0;
    vColour = vec4(colour, BRIGHTNESS * (glow * (0.4 + 0.6 * hash(seed + 0.5)) * twinkle + FLASH_GAIN * flash));
    gl_Position = vec4(vCentre, 1.0);
}
