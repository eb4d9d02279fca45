#ifndef POST_DEPTH_GLSL
#define POST_DEPTH_GLSL
// Window-space depth (0..1 from the depth buffer) back to a positive view distance.
// CameraRange = (near, far, far - near, -(near * far)); depth 0 gives near, depth 1 gives far.
uniform vec4 CameraRange;

float linearDepth(float depth) {
    return CameraRange.w / (depth * CameraRange.z - CameraRange.y);
}
#endif
