#version 330 core
#include <include/post_quad.glsl>
