#pragma once
// Where the rehearsal keys take the show: the part that owns a beat and the beat a step by a part or
// by a few beats lands on. Pure arithmetic over the part table.
#include <cstdint>

namespace selvara {

// The beats Left and Right move by.
inline constexpr float RehearsalStepBeats = 4.0f;
// Page Up within this many beats of a part's start goes to the part before; later, to the part's start.
inline constexpr float RehearsalPartGrace = 2.0f;

// Index into PartTable of the part owning beat, or -1 outside [0, last beat).
int32_t partAt(float beat);
// Page Down (direction 1): the next part's start, or beat itself in the last part. Page Up (-1): the
// current part's start, or the previous part's start when beat is within the grace of its start.
float partStepTarget(float beat, int32_t direction);
// A seek to target, kept within [0, lastBeat].
float seekTarget(float target, float lastBeat);

}  // namespace selvara
