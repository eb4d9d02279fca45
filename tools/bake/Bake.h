#pragma once
// The content tool's entry points: one function per asset family, each writing its files under the
// data folder it is given and returning false (after saying why on stderr) when a file cannot be
// written. Every family is deterministic: the same source gives byte-identical files.
#include <string>

namespace selvara::bake {

// Bakes every family into dataDir, printing the time each took.
bool bakeAll(const std::string& dataDir);

}  // namespace selvara::bake
