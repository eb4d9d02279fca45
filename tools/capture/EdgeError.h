#pragma once
// How far a frame is from a supersampled reference where it matters for antialiasing: near the
// reference's edges. The reference is the same beat rendered at a whole multiple of the frame's size
// and shrunk with a box filter; the error is the mean absolute difference of the 8-bit channels over
// the pixels within a few pixels of a luma step of the shrunk reference. Frames are 8-bit RGB rows.
#include <cstdint>
#include <string>
#include <vector>

namespace selvara {

// Each factor x factor block of an RGB picture of width x height (both multiples of factor) averaged
// into one pixel, rounded to nearest.
std::vector<uint8_t> boxShrink(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, int32_t factor);

// 1 for every pixel within `radius` pixels (each way, a square) of an edge of the picture: a pixel
// whose luma differs from its right or lower neighbour's by at least `step` levels (both pixels of
// the pair count).
std::vector<uint8_t> edgeNeighbourhood(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, int32_t radius,
                                       int32_t step);

struct EdgeError {
    // Mean absolute difference per channel, in levels, over the pixels of the mask; 0 without any.
    double meanAbsolute = 0.0;
    int64_t pixels = 0;
};

EdgeError edgeError(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& reference,
                    const std::vector<uint8_t>& mask);

// Renders the beats at width x height with the selvara-capture executable at `program`, the given
// extra arguments (such as "--without", "grain") and its PNG frames in `folder` (made if needed, the
// frames left there), and reads them back as RGB rows, top row first. Each call is a fresh process,
// so every frame is exactly what the capture makes. Empty when done, otherwise the reason.
std::string captureBeats(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::vector<double>& beats, int32_t width, int32_t height,
                         std::vector<std::vector<uint8_t>>& frames);

}  // namespace selvara
