#pragma once
// Which of the show's switchable effects are on. The show turns them all on; `selvara --no-antialiasing`
// and `selvara-capture --without NAME[,NAME...]` turn some off, for comparison, for the per-pass table
// and for slow machines. The record travels with the show's options: the application hands it to
// every part before the parts load (Part::setEffects), and PartScene hands the part's copy to its
// composite. A part asks `effects().on(Effect::Pins)` while it loads or renders; the composite asks
// its own `effects` member. An effect that is off costs nothing: it is neither drawn nor set up.
#include <cstdint>
#include <string>

namespace selvara {

enum class Effect : int32_t {
    Trails = 0,        // the point streams of AllIsBlack, LightShow and HexTerrain
    Pipes = 1,         // AllIsBlack's pipes and rails
    Pins = 2,          // every pin screen
    Antialiasing = 3,  // the composite's edge smoothing (antialiasing)
    Grain = 4,         // the composite's film grain
    Count = 5,
};

struct EffectSwitches {
    // One bit per Effect that is off; zero is the show as it is meant to be seen.
    uint32_t offBits = 0;
    // How many times the frame is rendered larger each way than it will be shown (it is shrunk with a
    // box filter afterwards): the capture's supersampled reference frames. The effect images blurred by
    // a fixed number of their own texels (glow, light streaks, radial and motion blur, depth of field,
    // ambient occlusion) are then made at the size of the frame shown, so that the shrunk frame is the
    // same picture as one rendered at the shown size, only finer. 1 for everything else.
    int32_t supersampling = 1;

    bool on(Effect effect) const { return (offBits & bit(effect)) == 0; }
    void set(Effect effect, bool isOn) { offBits = isOn ? offBits & ~bit(effect) : offBits | bit(effect); }
    bool operator==(const EffectSwitches& other) const {
        return offBits == other.offBits && supersampling == other.supersampling;
    }
    bool operator!=(const EffectSwitches& other) const { return !(*this == other); }

    // The lower-case name the command lines use ("trails", "pipes", "pins", "antialiasing", "grain").
    static const char* name(Effect effect);
    // Every name, separated by ", ", in Effect order.
    static std::string nameList();
    // Turns off each effect of a comma-separated list of names (repeats are fine). Returns an empty
    // string, or one line saying which name is not an effect; on failure the record is unchanged.
    std::string turnOff(const std::string& names);

private:
    static uint32_t bit(Effect effect) { return 1u << static_cast<uint32_t>(effect); }
};

}  // namespace selvara
