#pragma once
// A one-line progress report for a long capture: a bar, frames done of the total, the rate in frames
// per second and the time left at that rate. On a terminal the line is redrawn in place a few times a
// second; into a file or pipe a new line is written every tenth of the way, so logs stay short.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace selvara {

class ProgressBar {
public:
    ProgressBar(int64_t total, std::FILE* stream);

    // done frames finished so far.
    void update(int64_t done);
    // The last line, with the total time, and a line break.
    void finish();

    // The text of one report (without line break or carriage return).
    static std::string line(int64_t done, int64_t total, double elapsedSeconds);

private:
    using Clock = std::chrono::steady_clock;
    double elapsed() const;

    int64_t total;
    std::FILE* stream;
    bool terminal;
    Clock::time_point start;
    Clock::time_point lastDrawn;
    int64_t lastTenth = -1;
    int64_t lastDone = 0;
};

}  // namespace selvara
