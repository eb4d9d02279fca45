#pragma once
// A fixed ring of bytes between exactly one writer thread and one reader thread, without locks: each
// side owns its own running count and only reads the other's, so neither ever waits for the other and
// the reader (the audio callback) never allocates. Sizing and clearing happen while neither side runs.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace greyfern {

class SampleRing {
public:
    // Allocates the storage and empties the ring. Not while a writer or reader is active.
    void reset(size_t capacityBytes) {
        storage.assign(capacityBytes, 0);
        clear();
    }
    // Empties the ring. Not while a writer or reader is active.
    void clear() {
        written.store(0, std::memory_order_relaxed);
        consumed.store(0, std::memory_order_relaxed);
    }

    size_t capacity() const { return storage.size(); }
    // Bytes written and not yet read; either side may ask.
    size_t size() const {
        // The reader's count first: the writer's, read after it, can only be further along.
        const uint64_t read = consumed.load(std::memory_order_acquire);
        return static_cast<size_t>(written.load(std::memory_order_acquire) - read);
    }

    // Writer side: copies as much of the bytes as fits, and returns how many that was.
    size_t write(const unsigned char* bytes, size_t count) {
        const uint64_t at = written.load(std::memory_order_relaxed);
        const size_t used = static_cast<size_t>(at - consumed.load(std::memory_order_acquire));
        const size_t n = std::min(count, storage.size() - used);
        const size_t offset = static_cast<size_t>(at % storage.size());
        const size_t first = std::min(n, storage.size() - offset);
        std::memcpy(storage.data() + offset, bytes, first);
        std::memcpy(storage.data(), bytes + first, n - first);
        written.store(at + n, std::memory_order_release);
        return n;
    }

    // Reader side: copies up to count waiting bytes out, and returns how many that was.
    size_t read(unsigned char* bytes, size_t count) {
        const uint64_t at = consumed.load(std::memory_order_relaxed);
        const size_t waiting = static_cast<size_t>(written.load(std::memory_order_acquire) - at);
        const size_t n = std::min(count, waiting);
        const size_t offset = static_cast<size_t>(at % storage.size());
        const size_t first = std::min(n, storage.size() - offset);
        std::memcpy(bytes, storage.data() + offset, first);
        std::memcpy(bytes + first, storage.data(), n - first);
        consumed.store(at + n, std::memory_order_release);
        return n;
    }

private:
    std::vector<unsigned char> storage;
    std::atomic<uint64_t> written{0};
    std::atomic<uint64_t> consumed{0};
};

}  // namespace greyfern
