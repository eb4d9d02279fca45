#pragma once
// Encodes the finished stereo mix to MP3 through libmp3lame. Constant bit rate, joint stereo, no
// ID3 tag; the first frame carries the encoder-delay and padding tag so decoders that honour it
// return exactly the encoded samples. The output depends only on the input samples: encoding the
// same mix twice gives identical bytes.
#include <vector>

namespace selvara::sound {

// Samples are 44100 Hz, nominally in [-1, 1]; both channels the same length. Returns the file's
// bytes, or an empty vector when the encoder cannot be set up.
std::vector<unsigned char> encodeMp3(const std::vector<float>& left, const std::vector<float>& right, int kbps);

}  // namespace selvara::sound
