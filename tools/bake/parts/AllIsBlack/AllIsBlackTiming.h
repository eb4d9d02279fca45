#pragma once
// The dark section's own schedule (beats 354 to 434), read by its scene and data writers: how fast the
// virus travels along its valley, when each line of words appears and leaves, and which shot is on
// screen from which beat. Every entry lies on a beat of the timing sheet: the three-word lines land on
// the notes the lead sings for them, the others one word per beat (or per rail while the virus rides
// the rails), and the cuts fall on phrases, the riser's landing and the return of the beat.
#include <array>
#include <vector>

#include "timing/TimingSheet.h"

namespace selvara::bake::allisblack {

inline constexpr double SectionStart = 354.0;
inline constexpr double SectionEnd = 434.0;

// The virus's speed along its path (units per beat), linear between keys. Between 366 and 374 it
// travels five units every two beats, so the five rail segments (five units long, laid every two
// beats) join into one track under it.
struct SpeedKey {
    double beat;
    double speed;
};
inline constexpr double RailSpeed = 2.5;
inline constexpr std::array<SpeedKey, 7> SpeedKeys = {{
    {354, 2.4}, {364, 2.4}, {366, RailSpeed}, {374, RailSpeed}, {378, 2.9}, {430, 2.9}, {434, 3.4},
}};

// A line of words: the beat each word appears on (in word order), the beat at which the virus reaches
// the line's place on the path and the beat the line is gone by. The words stand one above the other,
// first on top, `height` above the path and `side` to its right (negative: its left), so that lines
// on screen together stand apart; every word keeps turning towards the camera on screen, and turns
// to the next one on the cut. The words are those of the text mesh, taken in order line after line.
struct Line {
    std::vector<double> appear;
    double reached;
    double gone;
    float side;
    float height;
    float scale;
};

// The eight lines; those of three words take the lead's notes (timing::wordNoteBeats()), in order.
std::vector<Line> lines();

// A shot: from `beat` on, camera `camera` is on screen. Each camera plays exactly one shot.
struct Cut {
    double beat;
    int camera;
};
inline constexpr std::array<Cut, 11> Cuts = {{
    {354, 0},    // the valley at night; the virus comes down into it
    {362, 1},    // chasing it along the valley floor
    {366, 2},    // the riser: tracking beside it on the rails
    {372.5, 3},  // the riser lands: the virus comes at the eye, the trail behind it
    {378, 4},    // chasing high, the words ahead
    {386, 5},    // tracking wide along the pipe
    {394, 6},    // the break: circling the virus
    {401, 7},    // the beat returns: low and fast behind it
    {410, 8},    // high on the valley's side
    {418, 9},    // the last phrase: it comes at the eye again
    {426, 10},   // pulling up and away
}};
inline constexpr int CameraCount = int(Cuts.size());

}  // namespace selvara::bake::allisblack
