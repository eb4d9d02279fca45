#pragma once
// Review pictures: every texture and the loading image side by side on one PNG, and each mesh drawn
// from four directions by a small software rasteriser. Neither is part of the show's data.
#include <string>

namespace selvara::bake {

bool writeContactSheet(const std::string& path);
// One picture at full size as PNG, by its path below the data folder ("textures/brick03.jpg").
bool writePicture(const std::string& name, const std::string& path);
// Writes one PNG per mesh of the shared list (name.png) into the directory.
bool writeMeshPreviews(const std::string& directory);

}  // namespace selvara::bake
