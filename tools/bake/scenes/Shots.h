#pragma once
// What every part's scene and data writers share about shots. A part cuts between its cameras: the
// scene file animates each camera through its own shots and the data file's camera-switch envelope
// picks which camera is on screen, so both writers read one list of cuts.
#include <span>

#include "scenes/Curve.h"

namespace selvara::bake {

// From `beat` on, camera `camera` is on screen.
struct CameraCut {
    double beat;
    int camera;
};

// The camera-switch envelope: a step on every cut to the camera's number plus one half, so that the
// integer part the show takes is exact.
Curve cameraSwitchCurve(std::span<const CameraCut> cuts);

// Motion through a shot that never stops dead: half linear, half eased, for t in [0, 1].
float glide(double t);

// The heading (radians) that points where `heading` does and lies within half a turn of `previous`, so
// that no key swings an item the long way round.
float continuousHeading(float heading, float previous);

}  // namespace selvara::bake
