// selvara-sound-figures: reads the soundtrack the way a listener's player does and prints its
// measured figures, section by section, so a change to the music shows its effect.
//   selvara-sound-figures [FILE.mp3]   figures of the MP3 (default: the baked soundtrack)
//   selvara-sound-figures --score      the score: bars, chords and instruments per section
#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/SharedLists.h"
#include "sound/Arrangement.h"
#include "sound/SoundFigures.h"

namespace {

// Decodes the file to 44100 Hz stereo floats, honouring the encoder's delay and padding tag.
bool decode(const std::string& path, std::vector<float>& left, std::vector<float>& right) {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_format_none(handle);
    mpg123_format(handle, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
    bool ok = mpg123_open(handle, path.c_str()) == MPG123_OK;
    if (ok) {
        std::vector<unsigned char> buffer(1 << 16);
        size_t done = 0;
        for (;;) {
            int status = mpg123_read(handle, buffer.data(), buffer.size(), &done);
            const float* values = reinterpret_cast<const float*>(buffer.data());
            for (size_t i = 0; i + 1 < done / sizeof(float); i += 2) {
                left.push_back(values[i]);
                right.push_back(values[i + 1]);
            }
            if (status == MPG123_NEW_FORMAT) continue;
            if (status != MPG123_OK) {
                ok = status == MPG123_DONE;
                break;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return ok && !left.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    bool score = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--score")) score = true;
        else if (argv[i][0] != '-' && path.empty()) path = argv[i];
        else {
            std::fprintf(stderr, "usage: selvara-sound-figures [--score] [FILE.mp3]\n");
            return 2;
        }
    }
    if (score) {
        std::fputs(selvara::sound::scoreSheet().c_str(), stdout);
        if (path.empty()) return 0;
    }
    if (path.empty()) {
        path = selvara::SoundtrackFile;
        if (!std::filesystem::exists(path))
            path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / selvara::SoundtrackFile).string();
    }
    std::vector<float> left, right;
    if (!decode(path, left, right)) {
        std::fprintf(stderr, "selvara-sound-figures: cannot decode %s\n", path.c_str());
        return 1;
    }
    std::printf("%s: %.2f s\n", path.c_str(), static_cast<double>(left.size()) / 44100.0);
    std::fputs(selvara::sound::formatFigures(selvara::sound::measureMix(left, right)).c_str(), stdout);
    return 0;
}
