/*
 * Synthesises a sine tone in memory, encodes it in one call and writes the finished stream to
 * disk. The encoder must be flushed before its tag frame is fetched, and closed only after that.
 * The output file is opened last, so a failed encode leaves no file behind.
 */
#include "support/Mp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace selvara::test {

bool writeToneMp3(const std::string& path, double seconds, int sampleRate, int channels) {
    lame_t encoder = lame_init();
    if (!encoder) return false;
    lame_set_in_samplerate(encoder, sampleRate);
    lame_set_out_samplerate(encoder, sampleRate);
    lame_set_num_channels(encoder, channels);
    lame_set_mode(encoder, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(encoder, 128);
    lame_set_quality(encoder, 7);
    // LAME applies the settings above here, so they must all be set before this call.
    if (lame_init_params(encoder) < 0) {
        lame_close(encoder);
        return false;
    }
    const int frames = static_cast<int>(seconds * sampleRate);
    std::vector<short> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        left[static_cast<size_t>(i)] = static_cast<short>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / sampleRate));
        right[static_cast<size_t>(i)] = left[static_cast<size_t>(i)];
    }
    // LAME's worst case is 1.25 bytes per sample plus 7200, and the flush needs up to 7200 more:
    // one second at 44100 Hz gets 55125 + 14400 = 69525 bytes.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * frames + 7200 + 7200));
    int size = lame_encode_buffer(encoder, left.data(), channels == 1 ? nullptr : right.data(), frames, mp3.data(),
                                  static_cast<int>(mp3.size()));
    if (size >= 0) {
        const int tail = lame_encode_flush(encoder, mp3.data() + size, static_cast<int>(mp3.size()) - size);
        // A failed flush turns the size negative, which skips the tag and returns false once the
        // encoder is closed.
        size = tail >= 0 ? size + tail : -1;
    }
    // The tag frame at the start carries the encoder delay and padding, so decoders trim them and the
    // decoded length is exactly the encoded one.
    if (size > 0) {
        unsigned char tag[2880];
        const size_t tagSize = lame_get_lametag_frame(encoder, tag, sizeof(tag));
        if (tagSize > 0 && tagSize <= static_cast<size_t>(size)) std::copy(tag, tag + tagSize, mp3.begin());
    }
    lame_close(encoder);
    if (size < 0) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(mp3.data(), 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    // Closing comes first so that it happens even after a short write; buffered data may also fail
    // to reach the disk only at this point.
    return std::fclose(file) == 0 && written;
}

}  // namespace selvara::test
