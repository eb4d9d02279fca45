#pragma once
// Catches GL errors for a checking tool. Off unless a tool switches it on, so the show pays nothing.
// Where the context offers KHR_debug (a debug context on Mesa), the driver's error messages arrive
// synchronously, inside the call at fault, and their text is kept; otherwise only glGetError's codes
// are seen, which `collect` drains. Errors are counted and the first few texts kept in fixed storage,
// so collecting allocates nothing. GL thread only; one watcher per process.
#include <cstdint>

namespace greyfern {

class DebugOutput {
public:
    static constexpr int32_t KeptMessages = 4;
    static constexpr int32_t MessageLength = 256;

    // Starts watching the current context; true when the driver's messages are on (KHR_debug), false
    // when only glGetError serves. Clears what was collected.
    static bool start();
    // Stops the driver's messages (if they were on).
    static void stop();
    static bool messagesOn();

    // Drains glGetError and returns how many errors arrived since the last call (driver messages
    // included). Texts of the first KeptMessages since `clear` stay readable through `message`.
    static int32_t collect();
    static int32_t keptCount();
    static const char* message(int32_t index);
    static void clear();
};

}  // namespace greyfern
