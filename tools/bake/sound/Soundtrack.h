#pragma once
// The soundtrack family of the content tool: renders the score (Arrangement) with the voices
// (Instruments) into a stereo mix at 44100 Hz, runs the bus effects and the limiter, and encodes
// the soundtrack file of the shared lists into the data folder. The mix is exactly the show's 614 beats long and
// ends in silence. Rendering uses two threads with a fixed split of the tracks, so the result does
// not depend on scheduling.
#include <string>
#include <vector>

namespace selvara::sound {

inline constexpr int SoundtrackKbps = 192;

struct StereoSignal {
    std::vector<float> left, right;
};

// Number of sample frames of the show (614 beats at 140 per minute).
size_t soundtrackFrames();

// The finished mix, peaks below full scale.
StereoSignal renderSoundtrack();

// Renders, encodes and writes dataDir/Selvara-Skaldmere.mp3, printing the render and encode
// times. False (with a message on stderr) when the file cannot be encoded or written.
bool bakeSoundtrack(const std::string& dataDir);

}  // namespace selvara::sound
