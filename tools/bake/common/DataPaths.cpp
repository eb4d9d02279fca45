/*
 * Maps a show path into the bake folder by cutting the data folder prefix and joining the rest to
 * dataDir. Each function builds on the one before it, so the prefix rule sits in one place.
 */
#include "common/DataPaths.h"

#include <cassert>
#include <filesystem>

#include "demo/SharedLists.h"

namespace selvara::bake {

std::string belowDataFolder(std::string_view showPath) {
    const std::string_view folder = DataFolder;
    // substr stops at the end of a shorter path, which then simply compares unequal.
    const bool inside = showPath.substr(0, folder.size()) == folder;
    assert(inside);
    return std::string(inside ? showPath.substr(folder.size()) : showPath);
}

std::string bakedPath(const std::string& dataDir, std::string_view showPath) {
    return dataDir + "/" + belowDataFolder(showPath);
}

std::string preparedPath(const std::string& dataDir, std::string_view showPath) {
    std::string path = bakedPath(dataDir, showPath);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return path;
}

}  // namespace selvara::bake
