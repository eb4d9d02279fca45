#pragma once
// The one OpenGL context of a test or benchmark process: a hidden SDL window with a 3.3 core,
// forward-compatible context and GLEW initialised with glewExperimental on. Created on first use,
// current on the main thread until the process ends. Under Xvfb with Mesa's llvmpipe this is a real
// driver, so GL tests observe what the driver actually receives.
#include <cstdint>
#include <vector>

namespace selvara::test {

class GlTestContext {
public:
    // Creates the context on first call; fails the process (with a message) when no context can be had.
    static GlTestContext& instance();

    // Makes the context current and clears the error flag. GL state is shared by every test of the
    // process: a test that changes state puts it back (a Device's resetState does most of it).
    void makeCurrent();
    int32_t width() const { return 64; }
    int32_t height() const { return 64; }
    // RGBA bytes of the default framebuffer's back buffer, bottom row first.
    std::vector<uint8_t> readBackBuffer() const;

private:
    GlTestContext();
    void* window = nullptr;
    void* context = nullptr;
};

}  // namespace selvara::test
