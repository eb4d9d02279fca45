#ifndef POST_GAMMA_GLSL
#define POST_GAMMA_GLSL
// gammaParams = (gamma, gain): the colour is raised to 1/gamma and then scaled, so (1, 1) leaves it
// unchanged, a gain above 1 flashes the picture and a gamma above 1 lifts the shadows.
uniform vec2 gammaParams;

vec3 applyGamma(vec3 c) {
    return pow(max(c, vec3(0.0)), vec3(1.0 / gammaParams.x)) * gammaParams.y;
}
#endif
