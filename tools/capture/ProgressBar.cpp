/*
 * Builds and prints progress reports. line() makes the text from its arguments alone, update()
 * decides when it is printed, and finish() closes the report. Whether the stream is a terminal is
 * tested once, at construction.
 */
#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace selvara {

namespace {

// Rounds to whole seconds and shows negative times as zero: 59.6 becomes 1:00 and 3725 becomes
// 1:02:05.
std::string clock(double seconds) {
    const int64_t whole = static_cast<int64_t>(std::llround(std::max(0.0, seconds)));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                      static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                      static_cast<long long>(whole % 60));
    return text;
}

}  // namespace

// A total of at least 1 keeps the division in update() valid.
ProgressBar::ProgressBar(int64_t total, std::FILE* stream)
    : total(std::max<int64_t>(total, 1)), stream(stream), terminal(::isatty(::fileno(stream)) != 0),
      start(Clock::now()), lastDrawn(start) {}

double ProgressBar::elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string ProgressBar::line(int64_t done, int64_t total, double elapsedSeconds) {
    constexpr int Width = 30;
    total = std::max<int64_t>(total, 1);
    done = std::clamp<int64_t>(done, 0, total);
    // Rounded down, so the bar is full only when all frames are done: 89 of 90 gives 29 marks.
    const int filled = static_cast<int>(done * Width / total);
    std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                      std::string(static_cast<size_t>(Width - filled), '.') + "]";
    const double rate = elapsedSeconds > 0.0 ? static_cast<double>(done) / elapsedSeconds : 0.0;
    // 50 of 200 frames in 10 seconds is 5 frames/s, so 150 / 5 = 30 seconds are left.
    const std::string left = rate > 0.0 ? clock(static_cast<double>(total - done) / rate) : "?";
    char text[160];
    std::snprintf(text, sizeof text, "%s %lld/%lld frames  %.1f frames/s  %s left", bar.c_str(),
                  static_cast<long long>(done), static_cast<long long>(total), rate, left.c_str());
    return text;
}

void ProgressBar::update(int64_t done) {
    // Stored before the early returns, so finish() knows the count even when nothing was drawn.
    lastDone = done;
    const Clock::time_point now = Clock::now();
    if (terminal) {
        if (done < total && now - lastDrawn < std::chrono::milliseconds(250)) return;
        lastDrawn = now;
        std::fprintf(stream, "\r%s", line(done, total, elapsed()).c_str());
    } else {
        // 25 of 200 is tenth 1, then silence until 40. The start value of -1 lets the first call
        // print.
        const int64_t tenth = done * 10 / total;
        if (tenth == lastTenth) return;
        lastTenth = tenth;
        std::fprintf(stream, "%s\n", line(done, total, elapsed()).c_str());
    }
    std::fflush(stream);
}

void ProgressBar::finish() {
    const double seconds = elapsed();
    // Redraws because update() may have skipped the latest count.
    if (terminal) std::fprintf(stream, "\r%s\n", line(lastDone, total, seconds).c_str());
    std::fprintf(stream, "%lld frames in %s\n", static_cast<long long>(lastDone), clock(seconds).c_str());
    std::fflush(stream);
}

}  // namespace selvara
