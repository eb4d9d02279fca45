#pragma once
// Writes captured frames on a thread of its own, so that the next frame renders while the last one
// is encoded (PNG) or handed down the encoder's pipe (video). One frame waits at most: handing over
// the next waits for the writer to be free, and the two frame buffers are swapped, never copied.
// Frames are written in the order handed over; the first failure stops the writing and is kept.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace selvara {

class FrameHandOff {
public:
    // Writes frame n; returns empty when written, otherwise the reason.
    using Write = std::function<std::string(const std::vector<uint8_t>& frame, int64_t n)>;

    explicit FrameHandOff(Write write);
    FrameHandOff(const FrameHandOff&) = delete;
    FrameHandOff& operator=(const FrameHandOff&) = delete;
    // Waits for the frame being written and stops the thread.
    ~FrameHandOff();

    // Takes frame n (frame gets back a buffer of the writer's to render the next frame into). False
    // once a write failed; error() says why.
    bool hand(std::vector<uint8_t>& frame, int64_t n);
    // Waits until every frame handed over is written. False when one failed.
    bool finish();

    // Frames written so far.
    int64_t written() const;
    std::string error() const;

private:
    void run();

    Write write;
    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<uint8_t> pending;
    int64_t pendingIndex = -1;
    bool busy = false;
    bool stopping = false;
    int64_t done = 0;
    std::string failure;
    std::thread worker;
};

}  // namespace selvara
