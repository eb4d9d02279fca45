#version 330 core
#include <include/post_blit_vertex.glsl>
