#ifndef POST_DOF_GLSL
#define POST_DOF_GLSL
// Depth of field: the half-size blurred image ("dof_buffer", from the blur or the motion blur) is
// blended over the sharp one by the distance of each pixel from the focal plane.
// DOFParams = (focus distance, half-width of the sharp zone, distance from focus of full blur,
// that distance minus the half-width); distances are view units along the camera axis.
#include <include/post_depth.glsl>
uniform sampler2D dof_buffer;
uniform sampler2D depth_buffer;
uniform vec4 DOFParams;

vec3 applyDepthOfField(vec3 sharp, vec2 coord) {
    float z = linearDepth(texture(depth_buffer, coord).r);
    float blur = clamp((abs(z - DOFParams.x) - DOFParams.y) / max(DOFParams.w, 1e-4), 0.0, 1.0);
    return mix(sharp, texture(dof_buffer, coord).rgb, blur);
}
#endif
