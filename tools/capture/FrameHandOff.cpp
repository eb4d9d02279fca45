/*
 * Passes frames from the capturing thread to one worker through a single slot guarded by `lock`.
 * `busy` marks the slot as full: hand() sets it, run() clears it after the write, and `changed`
 * announces both.
 */
#include "FrameHandOff.h"

namespace selvara {

// `worker` is the last member declared, so the state run() uses exists before the thread starts.
FrameHandOff::FrameHandOff(Write write) : write(std::move(write)), worker([this] { run(); }) {}

FrameHandOff::~FrameHandOff() {
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return !busy; });
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

void FrameHandOff::run() {
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
        changed.wait(guard, [&] { return busy || stopping; });
        if (!busy) return;
        const int64_t n = pendingIndex;
        // `busy` stays true while the lock is released, so hand() cannot swap `pending` during the
        // write.
        guard.unlock();
        std::string problem = write(pending, n);
        guard.lock();
        if (problem.empty()) ++done;
        else if (failure.empty()) failure = std::move(problem);
        busy = false;
        changed.notify_all();
    }
}

bool FrameHandOff::hand(std::vector<uint8_t>& frame, int64_t n) {
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return !busy; });
        if (!failure.empty()) return false;
        // The first call gives the caller an empty buffer, which needs resizing before use.
        pending.swap(frame);
        pendingIndex = n;
        busy = true;
    }
    changed.notify_all();
    return true;
}

bool FrameHandOff::finish() {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return !busy; });
    return failure.empty();
}

int64_t FrameHandOff::written() const {
    std::lock_guard<std::mutex> guard(lock);
    return done;
}

std::string FrameHandOff::error() const {
    std::lock_guard<std::mutex> guard(lock);
    return failure;
}

}  // namespace selvara
