#version 330 core
#define BLIT_DOF
#define BLIT_GLOW
#include <include/post_blit.glsl>
