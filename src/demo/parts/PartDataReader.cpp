/*
 * Fills the reader from one stream in a fixed sequence of composite settings, envelopes and
 * floats, and stops at the first that fails. Each step starts where the one before left the
 * stream, so the steps cannot be reordered.
 */
#include "demo/parts/PartDataReader.h"

#include <cstdint>
#include <cstring>

using namespace greyfern;

namespace selvara {

bool PartDataReader::read(std::istream& in, const PartDataLayout& layout, BlitEngine& composite) {
    envelopes.clear();
    floats.clear();
    problem.clear();
    if (!composite.read(in)) {
        problem = "ends inside the composite settings";
        return false;
    }
    envelopes.reserve(size_t(layout.envelopeCount));
    for (int32_t i = 0; i < layout.envelopeCount; ++i) {
        Ref<Envelope> envelope(new Envelope);
        bool complete = envelope->read(in);
        // Stored before the result is tested, so after a failure the last entry is the envelope
        // that did not read completely.
        envelopes.push_back(envelope);
        if (!complete) {
            problem = "envelope " + std::to_string(i + 1) + " of " + std::to_string(layout.envelopeCount) + " is cut short or corrupt";
            return false;
        }
    }
    floats.assign(size_t(layout.floatGroups) * 4, 0.0f);
    for (float& value : floats) {
        unsigned char bytes[4];
        if (!in.read(reinterpret_cast<char*>(bytes), 4)) {
            problem = "ends inside the parameter vectors";
            return false;
        }
        // Little-endian float32.
        const uint32_t bits = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                              uint32_t(bytes[3]) << 24;
        // The bytes 00 00 80 3F give the bits 0x3F800000, which is 1.0.
        std::memcpy(&value, &bits, 4);
    }
    return true;
}

}  // namespace selvara
