#pragma once
// selvara-capture as a function: checks the command line and everything the capture needs before the
// show is loaded, then renders every frame of the schedule through the show's own per-frame path and
// hands it to the PNG writer, the video encoder or a contact sheet, with progress on stderr. Returns
// the process exit code: 0 done, 1 the capture failed, 2 a bad command line.
#include <string>
#include <vector>

namespace selvara {

// args excludes the program name.
int runCapture(const std::vector<std::string>& args);

}  // namespace selvara
