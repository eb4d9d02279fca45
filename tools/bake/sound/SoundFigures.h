#pragma once
// Measured figures of a stereo mix at 44100 Hz, the way a mastering engineer reads a track:
// programme loudness (ITU-R BS.1770 K-weighting with the two-stage gate, in LUFS), true peak
// (4x oversampled, in dBTP), and for every section of the show its own gated loudness, the share of
// its energy below 40 Hz and between 2 and 8 kHz, and the width of its stereo image (side over mid).
// Pure functions of the samples: the soundtrack bake uses the loudness to set its level, the
// figures tool prints the whole table for the MP3 the bake wrote.
#include <string>
#include <string_view>
#include <vector>

namespace selvara::sound {

struct SectionFigures {
    std::string_view name;
    double startBeat = 0.0, endBeat = 0.0;
    double lufs = -70.0;       // gated loudness of the section alone
    double below40 = 0.0;      // share of the energy below 40 Hz, 0…1
    double band2to8k = 0.0;    // share of the energy between 2 and 8 kHz, 0…1
    double sideOverMid = 0.0;  // RMS of (L−R) over RMS of (L+R)
};

struct MixFigures {
    double integratedLufs = -70.0;
    double truePeakDb = -120.0;
    std::vector<SectionFigures> sections;
};

// Integrated loudness of [firstFrame, lastFrame) of both channels, in LUFS (−70 for silence).
double integratedLoudness(const std::vector<float>& left, const std::vector<float>& right, size_t firstFrame = 0,
                          size_t lastFrame = static_cast<size_t>(-1));

// Largest absolute value of the 4x oversampled signal, in dB relative to full scale.
double truePeakDb(const std::vector<float>& left, const std::vector<float>& right);

// Every figure, the sections taken from the timing sheet.
MixFigures measureMix(const std::vector<float>& left, const std::vector<float>& right);

// The figures as a plain-text table.
std::string formatFigures(const MixFigures& figures);

}  // namespace selvara::sound
