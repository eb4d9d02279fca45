/*
 * Maps effects to their command-line names and turns a comma-separated list of those names into
 * off bits.
 */
#include "render/EffectSwitches.h"

namespace selvara {

namespace {

// Indexed by Effect value, so the order must follow the enum; the assert below catches a wrong
// count but not swapped names.
constexpr const char* Names[] = {"trails", "pipes", "pins", "antialiasing", "grain"};
static_assert(sizeof(Names) / sizeof(Names[0]) == size_t(Effect::Count));

}  // namespace

const char* EffectSwitches::name(Effect effect) { return Names[size_t(effect)]; }

std::string EffectSwitches::nameList() {
    std::string list;
    for (const char* n : Names) {
        if (!list.empty()) list += ", ";
        list += n;
    }
    return list;
}

std::string EffectSwitches::turnOff(const std::string& names) {
    // Bits gather in a copy, so a bad name late in the list leaves offBits untouched.
    uint32_t bits = offBits;
    size_t start = 0;
    while (true) {
        const size_t comma = names.find(',', start);
        const std::string word = names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (int32_t e = 0; e < int32_t(Effect::Count); ++e) {
            if (word != Names[e]) continue;
            bits |= bit(Effect(e));
            known = true;
        }
        // An empty word matches no name, so "", "trails," and "trails,,pins" all fail here with
        // the usage message.
        if (!known)
            return word.empty() ? "--without needs effect names separated by commas (" + nameList() + ")"
                                : "'" + word + "' is not an effect; the effects are " + nameList();
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    offBits = bits;
    return "";
}

}  // namespace selvara
