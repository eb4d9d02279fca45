#ifndef POST_OCCLUSION_GLSL
#define POST_OCCLUSION_GLSL
// Ambient occlusion darkens the lit image. "post/ssao" rotates its samples in a 4 x 4 pixel pattern;
// four bilinear reads, each halfway between two texels in both axes, average a 4 x 4 block that holds
// every rotation once, which removes the pattern and leaves a smooth occlusion term.
uniform sampler2D ssao_buffer;

float occlusion(vec2 coord) {
    vec2 texel = 1.0 / vec2(textureSize(ssao_buffer, 0));
    float sum = texture(ssao_buffer, coord + texel * vec2(-0.5, -0.5)).r
              + texture(ssao_buffer, coord + texel * vec2(1.5, -0.5)).r
              + texture(ssao_buffer, coord + texel * vec2(-0.5, 1.5)).r
              + texture(ssao_buffer, coord + texel * vec2(1.5, 1.5)).r;
    return sum * 0.25;
}
#endif
