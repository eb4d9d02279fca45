#pragma once
// Encodes a short test tone to an MP3 file with LAME, for tests that need a real soundtrack.
#include <string>

namespace selvara::test {

// A 440 Hz tone of the given length. False when the file cannot be written.
bool writeToneMp3(const std::string& path, double seconds, int sampleRate = 44100, int channels = 2);

}  // namespace selvara::test
