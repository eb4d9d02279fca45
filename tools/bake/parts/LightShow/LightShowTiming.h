#pragma once
// The light show's own schedule, read by both of its writers. The section runs on a scene clock of
// its own: a speed of scene time against the music that drops to slow motion on the crash of every
// phrase after the first and doubles in the drum fill that closes the section. Scene time is that
// speed integrated from beat 434, so the flight, the cameras and the trails (authored in scene time)
// stay continuous while the music (in beats) decides when things happen. The data file stores the
// clock as the part reads it, sceneTime = (offset + beat - 434) * scale + 434: a time scale equal
// to the speed and an offset that keeps the scene time continuous, both stepped at the same beats.
// The cuts are in beats: the camera-switch envelope is read on the music.
#include <cstddef>
#include <vector>

namespace selvara::bake::lightshow {

inline constexpr double Start = 434.0;
inline constexpr double End = 498.0;

// The designed speed of the scene clock: linear between keys, the last key's speed after it.
struct SpeedKey {
    double beat;
    double speed;
};
const std::vector<SpeedKey>& speedKeys();

// The speed as the clock runs it: constant on steps of at most 1/8 beat, each step taking the
// designed speed at its middle. With speed and offset both stepped at the same beats, the part's
// formula gives exactly this clock: scene time moves linearly within a step and never jumps between
// steps. Entry i holds the first beat of step i and its speed.
const std::vector<SpeedKey>& clockSteps();
double speedAt(double beat);
// Scene time at a beat: Start plus the stepped speed integrated from Start.
double sceneTimeAt(double beat);
// The offset that gives sceneTimeAt(beat) with scale speedAt(beat).
double offsetAt(double beat);

// A cut: from `beat` on, camera `camera` is on screen. One camera per shot, in order.
struct Cut {
    double beat;
    int camera;
};
const std::vector<Cut>& cuts();
// The beat at which shot i ends (the next cut, or End).
double shotEnd(std::size_t shot);

// Scene times (relative to Start) of the moments the flock changes formation: the first phrase's
// half (442) and every phrase start after the first (450, 466, 482), and the fill (494).
struct Moments {
    double weave, converge, snake, wheel, rush, end;
};
Moments moments();

}  // namespace selvara::bake::lightshow
