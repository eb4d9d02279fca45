// The spike room's pin field, shared by its capture ("pincushion/pincushion_coord3") and its pins
// ("pincushion/spikeroom"). The pins stand on the floor (y = 0) over the rectangle
// |x| <= SPIKE_FIELD_HALF.x, |z| <= SPIKE_FIELD_HALF.y of the room, one pin per texel of
// "pincushion_coord". The capture looks straight down on that rectangle, so texel (i, j) holds what
// lies above the cell of pin (i, j): columns run along +x, rows along -z.
//
// Both programs work in the field frame: x = world x, y = world -z, z = world y (up). The pin mesh
// is modelled in that frame (its pins point along +z), and the capture's view space is that frame,
// so the normal the capture stores is the one the pins' tops take. The frame is a rotation of the
// world (no mirror), so front faces stay front faces in both programs.
#ifndef SPIKE_FIELD_GLSL
#define SPIKE_FIELD_GLSL

const vec2 SPIKE_FIELD_HALF = vec2(24.0, 15.0);
// Heights the capture keeps, above and below the floor.
const float SPIKE_FIELD_DEPTH = 32.0;

vec3 spikeFieldFromWorld(vec3 world) { return vec3(world.x, -world.z, world.y); }
vec3 spikeFieldToWorld(vec3 field) { return vec3(field.x, field.z, -field.y); }

// Size of one cell of the grid in the field frame.
vec2 spikeFieldSpacing(vec4 texelSize) { return 2.0 * SPIKE_FIELD_HALF * texelSize.zw; }

#endif
