#pragma once
// The soundtrack's voices. Each note renders on its own into a stereo block that starts at the
// note's first sample and lasts as long as the voice rings (its length plus its tail); the
// sequencer then places and pans the block. A voice depends only on its note and seed (a slide from
// the previous note is written into the note by the score), which is what lets tracks render on
// several threads with identical results.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvara::sound {

enum class Instrument {
    Kick,   // tone: drive (0 round, 1 hard and distorted); pitch: the body's tuning
    Snare,  // tone: brightness of the rattle
    Clap,
    Hat,    // tone: 0 closed, up to 1 open
    Metal,  // struck metal, inharmonic; pitch sets the body
    Tom,
    Crash,
    Bass,   // tone: filter envelope and resonance (1 is acid)
    Pad,    // tone: brightness
    Lead,   // tone: brightness
    Pluck,  // tone: brightness
    Bell,   // FM church bell; tone: length of the ring
    Riser,  // noise and tone sweeping up over the note; tone > 0.5 makes it a reversed swell
    Sub,    // sine sub-bass
    Boom,   // low impact
};

struct Note {
    double beat = 0.0;
    double length = 0.25;  // beats
    float pitch = 60.0f;   // MIDI note number
    float velocity = 1.0f;
    float tone = 0.5f;
    float pan = 0.0f;  // -1 left … 1 right, added to the track's pan
    // Semitones the voice starts away from its pitch and glides home from (a bass or lead slide
    // from the previous note); 0 for a plain attack.
    float slide = 0.0f;
    bool accent = false;  // the acid bass's accent: louder, brighter, a sharper filter snap
};

struct StereoBlock {
    std::vector<float> left, right;
    // Voices write every frame, so the old contents need no clearing.
    void resize(size_t frames) {
        left.resize(frames);
        right.resize(frames);
    }
};

// Renders the note at unit level (velocity applied) into block, resizing it to the voice's length.
void renderNote(Instrument instrument, const Note& note, uint32_t seed, StereoBlock& block);

}  // namespace selvara::sound
