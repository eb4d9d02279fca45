#pragma once
// The configuration an application runs with: what the setup dialog edits and what the window, the
// context and the render targets are made from. A plain value: copying copies every field.
#include <cstdint>
#include <string>

namespace greyfern {

struct ApplicationSettings {
    std::string title;
    int32_t width = 1024;
    int32_t height = 768;
    int32_t colorBits = 32;
    int32_t depthBits = 24;
    int32_t stencilBits = 8;
    int32_t samples = 1;
    bool fullscreen = false;
    bool vsync = false;
    bool showCursor = false;
    // Windowed mode only.
    bool alwaysOnTop = true;
    bool resizable = false;
    // 0 asks for OpenGL 3.3 core, 1 for 4.0 core; only 0 passes the start-up check.
    int32_t contextVersion = 0;
    bool srgb = false;
    // A debug context, for tools that check every GL call; the show never asks for one.
    bool debugContext = false;

    void resetToDefaults() { *this = ApplicationSettings(); }
    bool operator==(const ApplicationSettings&) const = default;
};

}  // namespace greyfern
