#pragma once
// The context-wide switches the application makes once, right after the GL context exists and before
// any device: multisampling, sRGB writes and the quality hints. The device never touches them, so
// they hold for the whole show. GL thread only.
namespace greyfern {

struct ContextSwitches {
    bool multisample = false;
    bool srgb = false;
};

// Applies the switches and the hints, and clears the error the extension loader's experimental mode
// leaves behind on core contexts.
void applyContextSwitches(const ContextSwitches& switches);

}  // namespace greyfern
