#version 330 core
#define LIGHT_USES_TEXCOORD
#include <include/light_vertex.glsl>
