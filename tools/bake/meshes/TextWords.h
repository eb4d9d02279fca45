#pragma once
// The 30 words of "text-1.rmsh", one range each, in range order (scene object layer = index + 1). Read
// in order they are the lines that appear along the virus path.
#include <array>

namespace selvara::bake {

inline constexpr std::array<const char*, 30> TextWords = {
    "ALL", "IS", "BLACK", "LIGHT", "FOLLOWS", "THE", "VIRUS", "THROUGH", "STEEL", "AND",
    "STONE", "WE", "ARE", "THE", "SIGNAL", "IN", "THE", "NOISE", "NOTHING", "MOVES",
    "WITHOUT", "A", "BEAT", "COLD", "BLUE", "FIRE", "UNDER", "A", "DEAD", "SKY"};

}  // namespace selvara::bake
