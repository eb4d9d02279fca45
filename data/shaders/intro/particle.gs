#version 330 core
#include <include/particle_sprite_geometry.glsl>
