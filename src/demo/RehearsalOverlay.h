#pragma once
// What a rehearsal shows over the picture: the beat to two decimals, the part, the frame rate and,
// for a few seconds after a reload, its result. The text is set in the bitmap font on the CPU into a
// small texture, uploaded only when it changes, and drawn as one blended quad in the window's top
// left corner through the device. Built at load (GL context current); drawing allocates nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gpu/BufferObject.h"
#include "engine/gpu/Program.h"
#include "engine/gpu/Texture.h"

namespace greyfern {
class Device;
}

namespace selvara {

class RehearsalOverlay {
public:
    // How long a reload's result stays up.
    static constexpr double ResultSeconds = 4.0;
    static constexpr int32_t Columns = 64;
    // The status line, then up to two lines of the reload's result.
    static constexpr int32_t Lines = 3;

    // False (with the reason in the load report) when its program does not build.
    bool load();
    // now: seconds on any steady clock. resultAge: seconds since the reload result changed.
    void draw(greyfern::Device& device, int32_t windowWidth, int32_t windowHeight, float beat, double now,
              const std::string& result, bool failed, double resultAge);

private:
    void setText(const char (&lines)[Lines][Columns + 1], bool failed);

    greyfern::Ref<greyfern::Program> program;
    greyfern::Ref<greyfern::Texture2D> picture;
    greyfern::Ref<greyfern::VertexBuffer> quad;
    std::vector<uint8_t> pixels;
    // What the picture holds, to upload only on a change.
    char shown[Lines][Columns + 1] = {};
    bool shownFailed = false;
    // Frames counted since rateStart, and the rate last measured.
    int32_t frames = 0;
    double rateStart = -1.0;
    double rate = 0.0;
};

}  // namespace selvara
