#pragma once
// The show loaded the way `selvara` loads it, for rendering frames that nobody watches live: the same
// Selvara load steps, shared resources and parts, but no setup dialog, no sound device, no loading
// fades and no song clock. The window is hidden and only lends its framebuffer, which is exactly the
// frame size, so the render targets are sized as the show sizes them for that resolution. The caller
// chooses beat and frame time of every frame. One per process at a time (the timeline and the
// registries are the process's), on the thread that created it.
#include <cstdint>
#include <string>
#include <vector>

#include "demo/Selvara.h"
#include "engine/gpu/Device.h"

namespace selvara {

class OffscreenShow : public Selvara {
public:
    OffscreenShow(int32_t width, int32_t height);
    ~OffscreenShow() override;

    // Window, context and the show's load. False with a one-line reason in error().
    bool open();
    // One frame through the show's own per-frame path; false once no part owns the beat.
    bool render(float beat, float frameTime);
    // The frame just rendered as 8-bit RGB rows, top row first; rgb holds width * height * 3 bytes.
    void readFrame(std::vector<uint8_t>& rgb);

    // The show's device, for switching its state cache and counting what it sends.
    greyfern::Device& device() const { return *showDevice(); }

    int32_t width() const { return frameWidth; }
    int32_t height() const { return frameHeight; }
    const std::string& error() const { return failure; }

    bool setup() override;
    bool load() override;

private:
    int32_t frameWidth;
    int32_t frameHeight;
    bool opened = false;
    bool loaded = false;
    std::string failure;
    std::vector<uint8_t> rgba;
};

}  // namespace selvara
