#pragma once
// Counts the files one thread opens while counting is on, through open, openat and fopen (and their
// 64-bit forms) interposed in the test executable. Opens made by the GL driver (recognised by the
// library that calls) are not counted: a frame is judged by what the show's own code opens. The
// first few paths counted stay readable.
#include <string>
#include <vector>

namespace selvara::test {

class OpenCounter {
public:
    // Counts this thread's opens from now on, starting at 0.
    static void start();
    // Stops counting and returns how many opens were seen.
    static long stop();
    // Paths of the first opens counted since the last start.
    static std::vector<std::string> paths();
};

}  // namespace selvara::test
