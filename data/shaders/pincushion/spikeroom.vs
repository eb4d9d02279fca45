#version 330 core
// The spike room's pins: one square pin per texel of "pincushion_coord", standing on the floor over
// the field (see spike_field.glsl) and rising by the relief the capture stored for its cell. A pin at
// rest is a low tile; a raised pin narrows towards its tip, so the relief reads as a bed of spikes.
// Its top takes the captured surface's normal, so the field shades like the objects below it.
// "boxScale" is a pin's width as a fraction of its cell; "pincushion_texel_size" = (width, height,
// 1 / width, 1 / height) of the grid.
//
// "projectedCapture" chooses how a pin finds its texel. At 0 the capture is the grid itself: pin
// (i, j) reads texel (i, j). At 2 the sampler holds the spike room's press map, one texel per pin
// (see spikeroom_press.fs): the pin's relief over PRESS_RANGE and its top's normal in the field
// frame, packed into 0..1. At 1 the capture is an image seen by the camera that now shows the pins
// (the spike room captures through its current camera): each pin reads the texel its foot falls on
// in that image, so from this camera the raised pins show exactly the outline of what was captured,
// pressed into the field from behind, and its surface normal (in the camera's view space) shades
// the pins' tops. The pin mesh (sub-mesh 2 of "pincushion_box-1.rmsh", or 3, the
// same without its base) spans -0.9..0.9 across and 0..1 along +z.
//
// With "pinListed" at 1 instance i is the pin numbered by entry i of "pin_order" (four numbers a
// texel): only the pins the camera can see are drawn. At 0 instance i is pin i.
#include <include/pincushion.glsl>
#include <include/spike_field.glsl>

uniform mat4 ModelViewProjectionMatrix;
uniform mat3 NormalMatrix;
uniform vec4 pincushion_texel_size;
uniform sampler2D pincushion_coord;
uniform float boxScale;
uniform float projectedCapture;
uniform float pinListed;
uniform samplerBuffer pin_order;

in vec3 POSITION;
in vec3 NORMAL;
in vec2 TEXCOORD;

out vec3 viewNormal;
out vec2 texCoord;
out float relief;
out float elevation;

const float REST_HEIGHT = 0.2;
const float MESH_HALF_WIDTH = 0.9;
// Width of a fully raised pin's tip against its base, and the relief at which it is reached.
const float TIP_WIDTH = 0.35;
const float FULL_TAPER = 3.0;

const float PRESS_RANGE = 10.0;

// The capture texel under the pin's foot in the camera's image; the capture's texel (i, j) when
// the capture is the grid, or the pin's texel of the press map. Outside the image (or behind the
// camera) the pin reads nothing.
vec4 capturedUnder(ivec2 cell, vec2 centre)
{
    if (projectedCapture < 0.5)
        return texelFetch(pincushion_coord, cell, 0);
    if (projectedCapture > 1.5) {
        vec4 pressed = texelFetch(pincushion_coord, cell, 0);
        return vec4(pressed.r * PRESS_RANGE, pressed.gb * 2.0 - 1.0, pressed.a);
    }
    vec4 clip = ModelViewProjectionMatrix * vec4(spikeFieldToWorld(vec3(centre, 0.0)), 1.0);
    if (clip.w <= 1e-3)
        return vec4(0.0);
    vec2 uv = clip.xy / clip.w * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThanEqual(uv, vec2(1.0))))
        return vec4(0.0);
    return texelFetch(pincushion_coord, ivec2(uv * pincushion_texel_size.xy), 0);
}

void main()
{
    int pin = gl_InstanceID;
    if (pinListed > 0.5)
        pin = int(texelFetch(pin_order, gl_InstanceID >> 2)[gl_InstanceID & 3]);
    ivec2 cell = pincushionCell(pin, pincushion_texel_size);
    vec2 spacing = spikeFieldSpacing(pincushion_texel_size);
    vec2 centre = pincushionGridPosition(cell, pincushion_texel_size, 1.0) * spacing;
    vec4 captured = capturedUnder(cell, centre);
    relief = pincushionRelief(captured);
    float halfBase = 0.5 * min(spacing.x, spacing.y) * clamp(boxScale, 0.05, 1.0);
    float height = REST_HEIGHT + relief;
    float taper = mix(1.0, TIP_WIDTH, smoothstep(0.0, FULL_TAPER, relief));
    float halfWidth = halfBase * mix(1.0, taper, POSITION.z);
    vec3 field = vec3(centre + POSITION.xy / MESH_HALF_WIDTH * halfWidth, POSITION.z * height);

    vec3 n = NORMAL;
    bool top = abs(n.z) >= 0.5 && n.z > 0.0;
    if (abs(n.z) < 0.5)
        n = normalize(vec3(n.xy, halfBase * (1.0 - taper) / height));
    else if (top && (projectedCapture < 0.5 || projectedCapture > 1.5))
        n = normalize(mix(vec3(0.0, 0.0, 1.0), pincushionNormal(captured), 0.85));

    elevation = field.z;
    texCoord = TEXCOORD;
    viewNormal = NormalMatrix * spikeFieldToWorld(n);
    // A projected capture's normal is already in the view space of this camera.
    if (top && projectedCapture >= 0.5 && projectedCapture <= 1.5 && pincushionCoverage(captured) > 0.0)
        viewNormal = normalize(mix(normalize(viewNormal), pincushionNormal(captured), 0.85));
    gl_Position = ModelViewProjectionMatrix * vec4(spikeFieldToWorld(field), 1.0);
}
