/*
 * Turns camera cuts into a stepped curve, eases motion and unwraps headings.
 */
#include "scenes/Shots.h"

namespace selvara::bake {

namespace {
constexpr double Pi = 3.14159265358979;
}  // namespace

Curve cameraSwitchCurve(std::span<const CameraCut> cuts) {
    Curve curve;
    for (const CameraCut& cut : cuts) curve.step(cut.beat, float(cut.camera) + 0.5f);
    return curve;
}

float glide(double t) {
    // Slope is 0.5 at both ends and peaks at 1.25 midway.
    double s = t * t * (3.0 - 2.0 * t);
    return float(0.5 * t + 0.5 * s);
}

// Shifts by whole turns: heading 3 with previous -3 becomes about -3.28.
float continuousHeading(float heading, float previous) {
    while (heading - previous > float(Pi)) heading -= float(2.0 * Pi);
    while (heading - previous < -float(Pi)) heading += float(2.0 * Pi);
    return heading;
}

}  // namespace selvara::bake
