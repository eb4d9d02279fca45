#version 330 core
// The spike room's press pass: one fragment per pin of the grid (see spikeroom_press.fs).
#include <include/post_quad.glsl>
