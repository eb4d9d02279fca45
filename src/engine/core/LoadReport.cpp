/*
 * Collects load problems in one process-wide list until clear empties it.
 */
#include "engine/core/LoadReport.h"

namespace greyfern::LoadReport {

namespace {

// Built on first use, so it exists whenever problem is first called.
std::vector<std::string>& recorded() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

void problem(std::string_view file, std::string_view what) {
    std::string line(file);
    line += ": ";
    line += what;
    recorded().push_back(std::move(line));
}

const std::vector<std::string>& problems() { return recorded(); }

void clear() { recorded().clear(); }

}  // namespace greyfern::LoadReport
