#version 330 core
// Radial blur towards Origin (screen position 0..1), the bright part of the image smeared along the
// line to the centre like light shafts. RadialBlurParams = (length, decay): the samples reach
// length x the distance to Origin, and sample i weighs decay^i, so (0, 1) leaves the image as it is.
// Every pass of a chain repeats the smear on the previous result, which lengthens it. A shaft only
// covers part of the line a pixel looks along, so the weighted mean is doubled to keep it about as
// bright as the light it comes from.
#include <include/post_bright.glsl>
uniform sampler2D tex;
uniform vec2 TexelSize;
uniform vec2 Origin;
uniform vec2 RadialBlurParams;

in vec2 uv;
out vec4 fragColor;

const int SAMPLES = 12;

void main() {
    vec2 stride = (Origin - uv) * RadialBlurParams.x / float(SAMPLES - 1);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    float weight = 1.0;
    for (int i = 0; i < SAMPLES; ++i) {
        sum += brightPass(texture(tex, uv + stride * float(i)).rgb) * weight;
        total += weight;
        weight *= RadialBlurParams.y;
    }
    fragColor = vec4(2.0 * sum / max(total, 1e-4), 1.0);
}
