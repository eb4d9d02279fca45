/*
 * Encodes two float channels into a constant-bitrate joint-stereo MP3 held in memory, using LAME.
 * Samples go in by chunks, a flush drains what the encoder still holds, and the finished tag is
 * written over the first frame last. Any detected failure returns an empty vector.
 */
#include "sound/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "sound/Dsp.h"

namespace selvara::sound {

std::vector<unsigned char> encodeMp3(const std::vector<float>& left, const std::vector<float>& right, int kbps) {
    // The deleter closes the encoder on every return path.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    // Both channels are read with the same offset and count, so their lengths must match.
    if (!lame || left.size() != right.size()) return {};
    lame_set_in_samplerate(lame.get(), SampleRate);
    lame_set_out_samplerate(lame.get(), SampleRate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_brate(lame.get(), kbps);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), 3);
    lame_set_bWriteVbrTag(lame.get(), 1);
    if (lame_init_params(lame.get()) < 0) return {};

    // An MPEG-1 Layer III frame holds 1152 samples, so a chunk is 32 whole frames.
    constexpr int Chunk = 1152 * 32;
    std::vector<unsigned char> out;
    // LAME's worst-case output size is 1.25 times the samples plus 7200 bytes, here 53280.
    std::vector<unsigned char> buffer(static_cast<size_t>(Chunk * 5 / 4 + 7200));
    for (size_t offset = 0; offset < left.size(); offset += Chunk) {
        int count = static_cast<int>(std::min<size_t>(Chunk, left.size() - offset));
        int written = lame_encode_buffer_ieee_float(lame.get(), left.data() + offset, right.data() + offset, count,
                                                    buffer.data(), static_cast<int>(buffer.size()));
        if (written < 0) return {};
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    int written = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (written < 0) return {};
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);

    // The placeholder first frame becomes the tag with the final frame count, delay and padding.
    size_t tagSize = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
    // The tag is copied only if it exists and fits within the output, so the audio after it keeps
    // its place.
    if (tagSize > 0 && tagSize <= out.size()) std::memcpy(out.data(), buffer.data(), tagSize);
    return out;
}

}  // namespace selvara::sound
