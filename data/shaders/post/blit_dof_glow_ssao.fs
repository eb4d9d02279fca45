#version 330 core
#define BLIT_DOF
#define BLIT_GLOW
#define BLIT_SSAO
#include <include/post_blit.glsl>
