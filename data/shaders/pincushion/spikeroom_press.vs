#version 330 core
// The spike room's press pass: the unit quad over the target's corner that holds one fragment per
// pin of the grid (see spikeroom_press.fs). "pressExtent" is that corner's share of the target
// (grid size over target size), so no fragment is shaded past the grid.
uniform vec2 pressExtent;

in vec2 POSITION;
out vec2 uv;

void main() {
    uv = POSITION;
    gl_Position = vec4(POSITION * 2.0 * pressExtent - 1.0, 0.0, 1.0);
}
