#pragma once
// A one-dimensional animation curve in the LightWave model: time-sorted keys, each with a value and
// the interpolation shape of the span that ends at it, and behaviours that extend the curve before
// the first and after the last key. Times are beats. Evaluation has no side effects and finds its
// span by bisection, so a long path evaluated hundreds of times a frame stays cheap.
#include <cstdint>
#include <istream>
#include <vector>

#include "engine/animation/EnvelopeShape.h"
#include "engine/core/Object.h"

namespace greyfern {

class LineReader;

struct EnvelopeKey {
    float value = 0.0f;
    float time = 0.0f;
    int32_t shape = EnvelopeShape::Stepped;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// How a text envelope block ended.
enum class EnvelopeText {
    Read,          // the closing "}" was read
    NotAnEnvelope, // the first line was not "{ Envelope"; that line is consumed
    Truncated,     // the input ended (or held an overlong line) inside the block
};

class Envelope : public Object {
public:
    // Size of one binary key: value, time, shape, tension, continuity, bias, four params.
    static constexpr size_t BinaryKeySize = 40;

    Envelope() = default;

    // Inserts keeping times ascending; a key whose time equals existing keys goes after them.
    void addKey(const EnvelopeKey& key);
    float evaluate(float time) const;

    // Reads one binary record (little-endian: ignored, pre, post, tag, key count, 40-byte keys).
    // False when the stream ends inside the record or a behaviour or shape is out of range; the
    // envelope must have no keys yet. Keys are read one by one, so a corrupt count cannot make it
    // allocate more than the stream holds.
    bool read(std::istream& in);

    // Reads one text block starting at the next line, converting key times from seconds to beats
    // with timeScale / 60 (timeScale is the tempo in beats per minute).
    static EnvelopeText readText(LineReader& lines, Envelope& envelope, float timeScale);
    static bool readText(std::istream& in, Envelope& envelope, float timeScale);

    int32_t keyCount() const { return static_cast<int32_t>(keys.size()); }
    const EnvelopeKey* firstKey() const { return keys.empty() ? nullptr : &keys.front(); }
    const EnvelopeKey* lastKey() const { return keys.empty() ? nullptr : &keys.back(); }
    const std::vector<EnvelopeKey>& allKeys() const { return keys; }

    int32_t tag = 0;
    int32_t preBehavior = EnvelopeBehavior::Constant;
    int32_t postBehavior = EnvelopeBehavior::Constant;

private:
    float outgoing(size_t k0, size_t k1) const;
    float incoming(size_t k0, size_t k1) const;
    float bezier2D(size_t a, size_t b, float time) const;

    std::vector<EnvelopeKey> keys;
};

}  // namespace greyfern
