/*
 * Samples a curve given by keys and fills it from binary or text records. Both readers hand their
 * keys to addKey, whose time order the span search in evaluate depends on. evaluate first brings a
 * time outside the keys back into their range or answers it directly, then finds the span around
 * it and blends the two end keys by the shape of the later one. outgoing and incoming supply the
 * tangents for that blend, and bezier2D handles spans whose control points also move in time. A
 * failed read leaves the keys it had already added.
 */
#include "engine/animation/Envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/animation/LineReader.h"
#include "engine/core/Assert.h"

namespace greyfern {

namespace {

// Cubic Bezier from p0 to p3, multiplied out into powers of s.
float bezier(float p0, float p1, float p2, float p3, float s) {
    float c = 3.0f * (p1 - p0);
    float b = 3.0f * (p2 - p1) - c;
    float a = p3 - p0 - c - b;
    return ((a * s + b) * s + c) * s + p0;
}

struct Wrapped {
    float time;
    double cycle;  // whole periods from the first key; negative before it
};

// The cycle stays a float: a corrupt time must not become an out-of-range integer conversion.
Wrapped wrap(float t, float lo, float hi) {
    float r = hi - lo;
    // All keys share one time, so there is no period to divide by.
    if (r == 0.0f) return {lo, 0.0};
    float v = t - r * std::floor((t - lo) / r);
    // For keys from 2 to 6, t = 11 gives time 3 and cycle 2, and t = 1 gives time 5 and cycle -1.
    // v - t is a whole number of periods up to rounding, so the half added before trunc picks the
    // nearest one.
    double n = -std::trunc(static_cast<double>(v - t) / r + (v > t ? 0.5 : -0.5));
    return {v, n};
}

// Compares with zero rather than one because fmod keeps the sign: cycle -1 gives -1 and must count
// as odd.
bool isOdd(double n) { return std::fmod(n, 2.0) != 0.0; }

// These checks name the first and last of numbers that run without gaps, so a number added past
// the end must be named here as well.
bool validBehavior(int32_t b) { return b >= EnvelopeBehavior::Reset && b <= EnvelopeBehavior::Linear; }
bool validShape(int32_t s) { return s >= EnvelopeShape::TCB && s <= EnvelopeShape::Hermite2; }

bool readBytes(std::istream& in, unsigned char* out, size_t size) {
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    // Reading exactly up to the end of the stream still counts as success.
    return static_cast<size_t>(in.gcount()) == size;
}

uint32_t littleEndian(const unsigned char* p) {
    // Built from single bytes, so neither the machine's byte order nor the alignment of p matters.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t int32At(const unsigned char* p) { return static_cast<int32_t>(littleEndian(p)); }
float floatAt(const unsigned char* p) {
    uint32_t bits = littleEndian(p);
    float f;
    static_assert(sizeof f == sizeof bits);
    __builtin_memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace

void Envelope::addKey(const EnvelopeKey& key) {
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const EnvelopeKey& k) { return t < k.time; });
    keys.insert(at, key);
}

// Tangent with which the curve leaves k0 towards k1, as a change of value over the whole span, not
// per beat. The shape of k0 selects the formula, although the span itself takes its shape from k1;
// a stepped k0 gives a flat start. Except for Bezier2D, a key before k0 scales the tangent by this
// span's share of the time between the two neighbours: keys at 0, 1 and 4 give 3/4, which evens
// out unequal spacing.
float Envelope::outgoing(size_t k0, size_t k1) const {
    const EnvelopeKey& a = keys[k0];
    const EnvelopeKey& b = keys[k1];
    const EnvelopeKey* p = k0 > 0 ? &keys[k0 - 1] : nullptr;
    float d = b.value - a.value;
    switch (a.shape) {
        case EnvelopeShape::TCB: {
            // With tension, continuity and bias at zero both weights are 1, and the tangent
            // follows the line between the neighbouring keys.
            float in = (1.0f - a.tension) * (1.0f + a.continuity) * (1.0f + a.bias);
            float out = (1.0f - a.tension) * (1.0f - a.continuity) * (1.0f - a.bias);
            if (!p) return out * d;
            return ((b.time - a.time) / (b.time - p->time)) * (in * (a.value - p->value) + out * d);
        }
        case EnvelopeShape::Linear:
            if (!p) return d;
            return ((b.time - a.time) / (b.time - p->time)) * (a.value - p->value + d);
        case EnvelopeShape::Hermite:
        case EnvelopeShape::Bezier:
        case EnvelopeShape::Hermite2:
            if (!p) return a.params[1];
            return a.params[1] * ((b.time - a.time) / (b.time - p->time));
        case EnvelopeShape::Bezier2D: {
            float out = a.params[3] * (b.time - a.time);
            // The handle's slope times the span: params[2] = 2 and params[3] = 1 on a span of 4
            // beats give 2. A nearly vertical handle gets a large finite factor instead of the
            // division.
            return std::fabs(a.params[2]) > 0.00001f ? out / a.params[2] : out * 100000.0f;
        }
        default:
            return 0.0f;
    }
}

// Tangent on arrival at k1, mirroring outgoing: k1's shape selects the formula and the neighbour
// is the key after it. Continuity enters with the opposite sign, so a nonzero value can make the
// two tangents at a key differ and put a corner there.
float Envelope::incoming(size_t k0, size_t k1) const {
    const EnvelopeKey& a = keys[k0];
    const EnvelopeKey& b = keys[k1];
    const EnvelopeKey* q = k1 + 1 < keys.size() ? &keys[k1 + 1] : nullptr;
    float d = b.value - a.value;
    switch (b.shape) {
        case EnvelopeShape::TCB: {
            float in = (1.0f - b.tension) * (1.0f - b.continuity) * (1.0f + b.bias);
            float out = (1.0f - b.tension) * (1.0f + b.continuity) * (1.0f - b.bias);
            if (!q) return in * d;
            return ((b.time - a.time) / (q->time - a.time)) * (out * (q->value - b.value) + in * d);
        }
        case EnvelopeShape::Linear:
            if (!q) return d;
            return ((b.time - a.time) / (q->time - a.time)) * (q->value - b.value + d);
        case EnvelopeShape::Hermite:
        case EnvelopeShape::Bezier:
        case EnvelopeShape::Hermite2:
            if (!q) return b.params[0];
            return b.params[0] * ((b.time - a.time) / (q->time - a.time));
        case EnvelopeShape::Bezier2D: {
            float in = b.params[1] * (b.time - a.time);
            return std::fabs(b.params[0]) > 0.00001f ? in / b.params[0] : in * 100000.0f;
        }
        default:
            return 0.0f;
    }
}

float Envelope::bezier2D(size_t ia, size_t ib, float t) const {
    const EnvelopeKey& a = keys[ia];
    const EnvelopeKey& b = keys[ib];
    bool aIs2D = a.shape == EnvelopeShape::Bezier2D;
    // A start key of another shape has no time handle, so its control point goes a third of the
    // span in, where a plain cubic has it. Its value offset below is a third of the tangent for
    // the same reason.
    float x1 = aIs2D ? a.time + a.params[2] : a.time + (b.time - a.time) / 3.0f;
    float x2 = b.time + b.params[0];
    float lo = 0.0f, hi = 1.0f;
    float s = 0.5f * (lo + hi);
    // Time is itself a cubic of s, so s is found by halving, which expects x to rise with s. The
    // cap ends the search at large times, where neighbouring floats can lie further apart than the
    // tolerance.
    for (int step = 0; step < 256; ++step) {
        s = 0.5f * (lo + hi);
        float x = bezier(a.time, x1, x2, b.time, s);
        // Written as a negation so that a NaN ends the search at once.
        if (!(std::fabs(t - x) > 0.0001f)) break;
        if (t < x)
            hi = s;
        else
            lo = s;
        s = 0.5f * (lo + hi);
    }
    float y1 = aIs2D ? a.value + a.params[3] : a.value + a.params[1] / 3.0f;
    float y2 = b.value + b.params[1];
    return bezier(a.value, y1, y2, b.value, s);
}

float Envelope::evaluate(float t) const {
    size_t n = keys.size();
    if (n == 0) return 0.0f;
    // A single key is a constant whatever the behaviours say; the code below may count on two
    // keys.
    if (n == 1) return keys[0].value;
    const EnvelopeKey& first = keys.front();
    const EnvelopeKey& last = keys.back();
    float offset = 0.0f;

    bool before = t < first.time;
    bool after = t > last.time;
    if (before || after) {
        int32_t behavior = before ? preBehavior : postBehavior;
        switch (behavior) {
            case EnvelopeBehavior::Reset:
                return 0.0f;
            case EnvelopeBehavior::Repeat:
                t = wrap(t, first.time, last.time).time;
                break;
            case EnvelopeBehavior::Oscillate: {
                Wrapped w = wrap(t, first.time, last.time);
                // Odd cycles run backwards: with keys from 2 to 6, t = 7 wraps to 3 in cycle 1 and
                // is read at 2 + 6 - 3 = 5.
                t = isOdd(w.cycle) ? first.time + last.time - w.time : w.time;
                break;
            }
            case EnvelopeBehavior::OffsetRepeat: {
                Wrapped w = wrap(t, first.time, last.time);
                t = w.time;
                // A period adds the curve's net rise, so the repeats join without a jump: a curve
                // from 0 to 10 gets 20 in cycle 2.
                offset = static_cast<float>(w.cycle * (last.value - first.value));
                break;
            }
            case EnvelopeBehavior::Linear:
                // The tangents cover a whole key interval, so dividing by its length in beats
                // gives the slope to extend.
                if (before)
                    return outgoing(0, 1) / (keys[1].time - first.time) * (t - first.time) + first.value;
                return incoming(n - 2, n - 1) / (last.time - keys[n - 2].time) * (t - last.time) + last.value;
            default:  // constant, and any value a file should not hold
                return before ? first.value : last.value;
        }
    }

    // The span [a, a + 1] is the first whose end is not before t (keys are kept sorted by time); a
    // NaN compares false and lands on the first span.
    const auto end = std::lower_bound(keys.begin() + 1, keys.end(), t,
                                      [](const EnvelopeKey& k, float time) { return k.time < time; });
    size_t a = size_t(end - keys.begin()) - 1;
    // Only reachable through rounding of a wrapped time, or a NaN.
    if (a + 1 >= n) return last.value + offset;
    size_t b = a + 1;
    const EnvelopeKey& ka = keys[a];
    const EnvelopeKey& kb = keys[b];
    // Of several keys at one time the search finds the first, while a slightly later t starts from
    // the last of them, which makes a jump. With t inside the keys, what passes both tests lies
    // strictly between ka and kb, so the divisor below is not zero.
    if (t == ka.time) return ka.value + offset;
    if (t == kb.time) return kb.value + offset;

    float u = (t - ka.time) / (kb.time - ka.time);
    switch (kb.shape) {
        case EnvelopeShape::TCB:
        case EnvelopeShape::Hermite:
        case EnvelopeShape::Bezier:
        case EnvelopeShape::Hermite2: {
            float o = outgoing(a, b);
            float i = incoming(a, b);
            float u2 = u * u, u3 = u2 * u;
            // Hermite weights: h1 and h2 blend the values and sum to 1; h3 and h4 add the tangents
            // and vanish at both keys. Halfway, h1 to h4 are 0.5, 0.5, 0.125 and -0.125.
            float h2 = 3.0f * u2 - 2.0f * u3;
            float h1 = 1.0f - h2;
            float h3 = u3 - 2.0f * u2 + u;
            float h4 = u3 - u2;
            return h1 * ka.value + h2 * kb.value + h3 * o + h4 * i + offset;
        }
        case EnvelopeShape::Linear:
            return ka.value + u * (kb.value - ka.value) + offset;
        case EnvelopeShape::Bezier2D:
            return bezier2D(a, b, t) + offset;
        default:  // stepped, and any value a file should not hold
            return ka.value + offset;
    }
}

bool Envelope::read(std::istream& in) {
    GF_ASSERT(keys.empty());
    unsigned char header[20];
    if (!readBytes(in, header, sizeof header)) return false;
    preBehavior = int32At(header + 4);
    postBehavior = int32At(header + 8);
    tag = int32At(header + 12);
    int32_t count = int32At(header + 16);
    if (!validBehavior(preBehavior) || !validBehavior(postBehavior)) return false;
    // A count of zero or less reads no keys and succeeds; evaluate then returns 0.
    for (int32_t i = 0; i < count; ++i) {
        unsigned char raw[BinaryKeySize];
        if (!readBytes(in, raw, sizeof raw)) return false;
        EnvelopeKey key;
        key.value = floatAt(raw);
        key.time = floatAt(raw + 4);
        key.shape = int32At(raw + 8);
        key.tension = floatAt(raw + 12);
        key.continuity = floatAt(raw + 16);
        key.bias = floatAt(raw + 20);
        for (int p = 0; p < 4; ++p) key.params[p] = floatAt(raw + 24 + 4 * p);
        if (!validShape(key.shape)) return false;
        // The record need not hold its keys in time order.
        addKey(key);
    }
    return true;
}

EnvelopeText Envelope::readText(LineReader& lines, Envelope& envelope, float timeScale) {
    if (!lines.next()) return EnvelopeText::Truncated;
    if (!lines.contains("{ Envelope")) return EnvelopeText::NotAnEnvelope;
    if (!lines.next()) return EnvelopeText::Truncated;  // the key count, which the keys themselves give
    while (lines.next()) {
        if (lines.contains("Key ")) {
            EnvelopeKey key;
            // %hd writes a short, while shape is an int32_t. Starting from the default keeps
            // Stepped when the line ends before the shape; other absent fields keep their defaults
            // likewise.
            short shape = static_cast<short>(key.shape);
            std::sscanf(lines.c_str(), "%*s %f %f %hd %f %f %f %f %f %f %f", &key.value, &key.time, &shape,
                        &key.tension, &key.continuity, &key.bias, &key.params[0], &key.params[1],
                        &key.params[2], &key.params[3]);
            key.shape = shape;
            // At a timeScale of 120, a key at 3 seconds lands on beat 6.
            key.time = key.time * timeScale / 60.0f;
            envelope.addKey(key);
        } else if (lines.contains("Behaviors ")) {
            short pre = static_cast<short>(envelope.preBehavior), post = static_cast<short>(envelope.postBehavior);
            std::sscanf(lines.c_str(), "%*s %hd %hd", &pre, &post);
            envelope.preBehavior = pre;
            envelope.postBehavior = post;
        } else if (lines.contains("}")) {
            return EnvelopeText::Read;
        }
    }
    return EnvelopeText::Truncated;
}

bool Envelope::readText(std::istream& in, Envelope& envelope, float timeScale) {
    // The reader takes single characters and keeps no read-ahead, so after a complete block the
    // stream stands at the next non-blank character.
    LineReader lines(in);
    return readText(lines, envelope, timeScale) == EnvelopeText::Read;
}

}  // namespace greyfern
