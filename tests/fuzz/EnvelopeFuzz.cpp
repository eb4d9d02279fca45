// Feeds arbitrary bytes to the binary envelope record reader, then evaluates whatever was read at a
// few times, including times far outside the keys (behaviours wrap or extrapolate there).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/animation/Envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (int record = 0; record < 4; ++record) {
        greyfern::Envelope envelope;
        bool read = envelope.read(in);
        for (float t : {-1e9f, -3.5f, 0.0f, 0.5f, 2.25f, 1e9f}) (void)envelope.evaluate(t);
        if (!read) break;
    }
    return 0;
}
