#pragma once
// Where a file the show reads lands in the folder the tool bakes into. The show names its files
// relative to the folder of its executable, all under DataFolder ("data/Intro.dat",
// "data/textures/"); the tool writes into the data folder it is given, so "data/Intro.dat" lies at
// dataDir + "/Intro.dat". Every name comes from the show's own tables (SharedLists.h, PartTable.h).
#include <string>
#include <string_view>

namespace selvara::bake {

// The show's path below its data folder: "data/textures/" gives "textures/". A path outside the data
// folder is a programming error (asserts).
std::string belowDataFolder(std::string_view showPath);
std::string bakedPath(const std::string& dataDir, std::string_view showPath);
// bakedPath, with the folders above the file made.
std::string preparedPath(const std::string& dataDir, std::string_view showPath);

}  // namespace selvara::bake
