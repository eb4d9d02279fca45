#pragma once
// What went wrong while the show loaded, in words a person can act on: each problem names the file and
// what was wrong with it ("data/models/virus-1.rmsh: range 1 ends past the index buffer"). Loaders
// still return false or an empty Ref; they record a problem here where they can say why. The show
// prints the first one under its "Failed to load demo" box; a check of the data folder prints all.
// Load time only, on the loading thread.
#include <string>
#include <string_view>
#include <vector>

namespace greyfern::LoadReport {

// Records "file: what".
void problem(std::string_view file, std::string_view what);
const std::vector<std::string>& problems();
void clear();

}  // namespace greyfern::LoadReport
