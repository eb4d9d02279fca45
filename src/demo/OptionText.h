#pragma once
// Reading and writing the values of command-line options, shared by the show and the capture tool.
#include <cstdint>
#include <string>

namespace selvara {

// A whole decimal number, nothing else around it.
bool parseNumber(const std::string& text, double& value);
// Digits only, within [low, high].
bool parseInteger(const std::string& text, int32_t low, int32_t high, int32_t& value);
// "WxH", each side within [minSide, maxSide].
bool parseSize(const std::string& text, int32_t minSide, int32_t maxSide, int32_t& width, int32_t& height);
// A beat the way a person writes it: "224", "12.5".
std::string formatBeat(double beat);
// The text of --version, GNU style: "PROGRAM (Selvara) VERSION" and the copyright line.
std::string versionText(const char* program);

}  // namespace selvara
