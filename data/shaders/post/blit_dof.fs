#version 330 core
#define BLIT_DOF
#include <include/post_blit.glsl>
