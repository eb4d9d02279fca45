#pragma once
// What every part's scene and data writers share about shots. A part cuts between its cameras: the
// scene file animates each camera through its own shots and the data file's camera-switch envelope
// picks which camera is on screen, so both writers read one list of cuts.
#include <algorithm>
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

// Keys one shot of an item from `start` to just before `end` every half beat (to `end` itself when it
// is sectionEnd, the end of the part); the first key of a shot after the item's first is a step, so
// the item jumps at the cut instead of sliding in from its previous place. `sample(s, beat, values)`
// fills up to six channel values for the shot's gliding progress s; channel headingChannel (when not
// negative) is kept within half a turn of the item's last heading.
template <class Sample>
void keyShot(Curve* channels, int channelCount, double start, double end, double sectionEnd, bool first,
             float* lastHeading, int headingChannel, Sample sample) {
    const double last = end < sectionEnd ? end - 0.01 : end;
    for (double beat = start; beat <= last + 1e-9; beat = std::min(beat + 0.5, beat < last ? last : beat + 1.0)) {
        const double t = std::clamp((beat - start) / (end - start), 0.0, 1.0);
        float values[6] = {};
        sample(glide(t), beat, values);
        if (headingChannel >= 0) {
            values[headingChannel] = continuousHeading(values[headingChannel], *lastHeading);
            *lastHeading = values[headingChannel];
        }
        for (int k = 0; k < channelCount; ++k) {
            if (beat == start && !first)
                channels[k].step(beat, values[k]);
            else
                channels[k].key(beat, values[k]);
        }
    }
}

}  // namespace selvara::bake
