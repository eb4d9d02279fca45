#pragma once
// A picture of the whole soundtrack, for seeing the arrangement: the waveform envelope on top, a
// spectrogram from a bank of band-pass filters below it and the short-term loudness at the bottom,
// time running left to right over the 614 beats. Section boundaries are drawn as white lines and
// the named events of the timing sheet as amber marks.
#include <string>

#include "sound/Soundtrack.h"

namespace selvara::sound {

// Writes the overview of mix as a PNG file; false (with a message on stderr) when it cannot.
bool writeSoundOverview(const StereoSignal& mix, const std::string& pngPath);

}  // namespace selvara::sound
