#pragma once
// The soundtrack's score: every note of every track, placed from the timing sheet. Each section of
// the show has its own groove, harmony and lead, and the named moments of the sheet are played
// where the picture shows them (the drop, the bells, the box pattern, the risers, the finale).
// Building the score is cheap and pure; rendering it is the sequencer's job (Soundtrack).
#include <string>
#include <string_view>
#include <vector>

#include "sound/Instruments.h"

namespace selvara::sound {

struct Track {
    std::string_view name;
    Instrument instrument;
    float gain = 1.0f;
    float pan = 0.0f;
    float reverbSend = 0.0f;
    float delaySend = 0.0f;
    float duck = 0.0f;  // how far the kick pushes this track down (0 none, 1 to silence)
    std::vector<Note> notes;
};

// The whole song. The track named "kick" drives the ducking of the others.
std::vector<Track> arrangeSoundtrack();

// The longest run of bars in [startBeat, endBeat) whose drums play exactly the same hits (bars
// without drums break a run).
int longestDrumBarRun(const std::vector<Track>& tracks, double startBeat, double endBeat);

// The score as text a musician can read: per section its key, chords bar by bar, the instruments
// playing in each four-bar phrase, and how the drum bars vary.
std::string scoreSheet();

// Master level over the song (fade-out to silence at the end of the show).
float masterLevelAt(double beat);

}  // namespace selvara::sound
