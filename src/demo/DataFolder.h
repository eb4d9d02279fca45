#pragma once
// Where the show's data folder lives. The build tree keeps data/ beside the executables; the installed
// tree keeps the executables in <prefix>/games and the data in <prefix>/share/games/selvara/data. Both
// are looked for relative to the executable, so an installed tree still works when moved as a whole.
#include <string>
#include <vector>

namespace selvara {

// The directory of the running executable, ending in '/' (empty if it cannot be told).
std::string runningExecutableDirectory();
// The folders that may hold data/, in the order they are looked at, each ending in '/'.
std::vector<std::string> dataFolderParents(const std::string& executableDirectory);
// The first of them that holds a data/ folder, or an empty string when none does.
std::string findDataFolderParent(const std::string& executableDirectory);
// One line naming every place looked at, for when none holds the data folder.
std::string missingDataFolderMessage(const std::string& executableDirectory);

}  // namespace selvara
