/*
 * Matches a path's extension against a loader's colon-separated list, one entry at a time.
 */
#include "engine/resources/Loader.h"

namespace greyfern {

bool Loader::canLoad(std::string_view path) const {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = path.substr(dot + 1);
    std::string_view list = extensions;
    for (;;) {
        const size_t colon = list.find(':');
        // Without a further colon `substr` takes the rest, so the last entry is compared too.
        if (list.substr(0, colon) == extension) return true;
        if (colon == std::string_view::npos) return false;
        list.remove_prefix(colon + 1);
    }
}

}  // namespace greyfern
