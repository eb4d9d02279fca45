#version 330 core
#include <include/light_vertex.glsl>
