#pragma once
// The command line of selvara: how the show opens (window, size, vsync, dialog), which beats it plays,
// whether it plays sound, what it tells on stderr, whether the rehearsal keys seek, and the data check.
// Parsing never touches the file system or the display; a bad command line ends the program before
// anything opens. With no arguments the options ask for exactly the show's usual start.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/EffectSwitches.h"

namespace selvara {

struct ShowOptions {
    static constexpr int32_t MinSide = 16;
    static constexpr int32_t MaxSide = 16384;

    bool help = false;
    // Load everything the show loads, report every problem and end.
    bool check = false;
    // The setup dialog runs unless an option chose how the show opens (and --dialog did not ask for it).
    bool dialog = true;
    std::optional<bool> fullscreen;
    std::optional<bool> vsync;
    int32_t width = 0;
    int32_t height = 0;
    bool hasSize() const { return width > 0; }
    // The show plays [fromBeat, toBeat).
    double fromBeat = 0.0;
    double toBeat = 0.0;
    bool mute = false;
    bool verbose = false;
    bool rehearse = false;
    // --no-antialiasing turns the composite's antialiasing off; everything else stays on.
    EffectSwitches effects;
};

struct ShowOptionsResult {
    ShowOptions options;
    // Empty when the command line is good; otherwise one line saying what is wrong.
    std::string error;
};

// args excludes the program name. lastBeat is where the show ends; toBeat defaults to it.
ShowOptionsResult parseShowOptions(const std::vector<std::string>& args, double lastBeat);

// The text of --help.
std::string showUsage();

}  // namespace selvara
