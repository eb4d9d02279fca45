#pragma once
// Writes an 8-bit RGBA picture, bottom row first as GL reads it back, to a PNG file (top row first).
// Empty when written, otherwise the reason.
#include <cstdint>
#include <span>
#include <string>

namespace greyfern {

std::string writeReadBackPng(const std::string& path, std::span<const uint8_t> rgba, int32_t width, int32_t height);

}  // namespace greyfern
