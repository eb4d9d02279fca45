/*
 * Looks for data/ relative to the executable. The search and the error message both walk the list
 * from dataFolderParents, so the message names exactly the places tried.
 */
#include "demo/DataFolder.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <system_error>

namespace selvara {

namespace {
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}
}  // namespace

std::string runningExecutableDirectory() {
    std::string directory;
    // SDL hands over a buffer that must go back through SDL_free; on null the directory stays
    // empty.
    if (char* base = SDL_GetBasePath()) {
        directory = base;
        SDL_free(base);
    }
    return directory;
}

std::vector<std::string> dataFolderParents(const std::string& executableDirectory) {
    const std::string beside = withSlash(executableDirectory);
    // From /opt/games/ this gives /opt/games/../share/games/selvara, folded below to
    // /opt/share/games/selvara/ by text alone, without resolving symbolic links.
    const std::filesystem::path installed = std::filesystem::path(beside) / "../share/games/selvara";
    return {beside, withSlash(installed.lexically_normal().string())};
}

std::string findDataFolderParent(const std::string& executableDirectory) {
    for (const std::string& parent : dataFolderParents(executableDirectory)) {
        // With an error code, a path that cannot be examined counts as no folder instead of
        // throwing.
        std::error_code error;
        if (std::filesystem::is_directory(parent + "data", error)) return parent;
    }
    return {};
}

std::string missingDataFolderMessage(const std::string& executableDirectory) {
    std::string message = "no data folder at ";
    const std::vector<std::string> parents = dataFolderParents(executableDirectory);
    for (size_t i = 0; i < parents.size(); ++i) {
        if (i > 0) message += i + 1 == parents.size() ? " or at " : ", at ";
        message += parents[i] + "data";
    }
    return message;
}

}  // namespace selvara
