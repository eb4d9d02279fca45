/*
 * Checks envelopes, curves of keyed values over time: how they evaluate inside and outside their
 * keys, and how they are read from binary records and from text. The evaluation tests build an
 * Envelope with addKey and compare evaluate with values worked out by hand or by a plain walk over
 * the keys. The reading tests assemble their input in memory, the binary form through Record and
 * header, and pass it on as a string stream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/animation/Envelope.h"

using namespace greyfern;

namespace {

// Takes the time before the value, the reverse of Record::key, which follows the order of the
// binary record.
EnvelopeKey key(float time, float value, int32_t shape) {
    EnvelopeKey k;
    k.time = time;
    k.value = value;
    k.shape = shape;
    return k;
}

// Rises from 0 to 10 over one beat, so a cycle is 1 long, the slope is 10 and the expected values
// can be worked out in the head.
Envelope linearRamp(int32_t pre, int32_t post) {
    Envelope e;
    e.addKey(key(0, 0, EnvelopeShape::Linear));
    e.addKey(key(1, 10, EnvelopeShape::Linear));
    e.preBehavior = pre;
    e.postBehavior = post;
    return e;
}

// A binary record as the data files hold it.
struct Record {
    std::string bytes;
    // Copies the four bytes in the machine's own byte order.
    void int32(int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void float32(float v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    // Ten fields of four bytes, so a key takes 40 bytes: value, time, shape and seven more floats,
    // left at zero.
    void key(float value, float time, int32_t shape) {
        float32(value);
        float32(time);
        int32(shape);
        for (int i = 0; i < 7; ++i) float32(0.0f);
    }
};

// Five fields, 20 bytes in all. The count is written as given and need not match the keys that
// follow, which the malformed records make use of.
Record header(int32_t pre, int32_t post, int32_t tag, int32_t count) {
    Record r;
    r.int32(0);
    r.int32(pre);
    r.int32(post);
    r.int32(tag);
    r.int32(count);
    return r;
}

}  // namespace

TEST(EnvelopeTest, EmptyIsZeroAndOneKeyIsItsValueWhateverTheBehaviours) {
    Envelope empty;
    EXPECT_EQ(empty.evaluate(3.0f), 0.0f);
    for (int32_t behavior = 0; behavior <= 5; ++behavior) {
        Envelope single;
        single.addKey(key(2, 7.5f, EnvelopeShape::TCB));
        single.preBehavior = single.postBehavior = behavior;
        for (float t : {-10.0f, 2.0f, 99.0f}) EXPECT_EQ(single.evaluate(t), 7.5f) << behavior << " " << t;
    }
}

TEST(EnvelopeTest, BehavioursExtendTheCurve) {
    using B = std::pair<int32_t, int32_t>;
    // The pair holds the behaviour before the first key and the one after the last; the side not
    // being tested is mostly 1, constant. For example, offset repeat at 1.25 is 0.25 into the
    // second cycle, 2.5, plus the 10 gained by the first. Oscillate runs that cycle backwards and
    // gives 7.5, then forwards again in the next.
    struct Case {
        const char* name;
        B behaviors;
        float time;
        float expected;
    } cases[] = {
        {"inside", {1, 1}, 0.5f, 5.0f},
        {"constant before", {1, 1}, -1.0f, 0.0f},
        {"constant after", {1, 1}, 2.0f, 10.0f},
        {"reset after", {1, 0}, 2.0f, 0.0f},
        {"reset before", {0, 1}, -1.0f, 0.0f},
        {"repeat", {1, 2}, 1.25f, 2.5f},
        {"offset repeat", {1, 4}, 1.25f, 12.5f},
        {"offset repeat before", {4, 1}, -0.75f, -7.5f},
        {"oscillate", {1, 3}, 1.25f, 7.5f},
        {"oscillate second cycle", {1, 3}, 2.25f, 2.5f},
        {"linear after", {1, 5}, 3.0f, 30.0f},
        {"linear before", {5, 1}, -2.0f, -20.0f},
    };
    for (const Case& c : cases) {
        Envelope e = linearRamp(c.behaviors.first, c.behaviors.second);
        EXPECT_NEAR(e.evaluate(c.time), c.expected, 1e-5f) << c.name;
    }
}

TEST(EnvelopeTest, PreOscillateMirrorsTheCycleBeforeTheFirstKey) {
    // The first key lies at 2, not at 0, so the mirror has to be the key's time: 1.5 is half a
    // beat before it and matches 2.5, where the value is 0.5 / 2 * 10 = 2.5.
    Envelope e;
    e.addKey(key(2, 0, EnvelopeShape::Linear));
    e.addKey(key(4, 10, EnvelopeShape::Linear));
    e.preBehavior = EnvelopeBehavior::Oscillate;
    EXPECT_NEAR(e.evaluate(1.5f), e.evaluate(2.5f), 1e-6f);
    EXPECT_NEAR(e.evaluate(1.5f), 2.5f, 1e-5f);
}

TEST(EnvelopeTest, LinearPostBehaviourContinuesTheLastSlope) {
    Envelope e;
    // The first span is flat, so a slope taken from it or averaged over the whole curve would miss
    // the expected 15 + 10 = 25.
    e.addKey(key(0, 5, EnvelopeShape::Linear));
    e.addKey(key(2, 5, EnvelopeShape::Linear));
    e.addKey(key(3, 15, EnvelopeShape::Linear));
    e.postBehavior = EnvelopeBehavior::Linear;
    // The incoming tangent of a last linear key is the span's own difference: slope 10 per beat.
    EXPECT_NEAR(e.evaluate(4.0f), 25.0f, 1e-4f);
}

TEST(EnvelopeTest, EqualTimeKeyGoesAfterAndTheEarlierWinsAtThatTime) {
    Envelope e;
    e.addKey(key(0, 0, EnvelopeShape::Linear));
    e.addKey(key(1, 4, EnvelopeShape::Linear));
    e.addKey(key(1, 8, EnvelopeShape::Linear));
    e.addKey(key(2, 8, EnvelopeShape::Linear));
    ASSERT_EQ(e.keyCount(), 4);
    EXPECT_EQ(e.allKeys()[1].value, 4.0f);
    EXPECT_EQ(e.allKeys()[2].value, 8.0f);
    EXPECT_EQ(e.evaluate(1.0f), 4.0f);
    EXPECT_NEAR(e.evaluate(0.5f), 2.0f, 1e-6f);
}

// A long path finds its span by bisection: every time lands in the span a walk from the first key
// would pick, runs of equal times included (the earliest key wins at its time).
TEST(EnvelopeTest, LongEnvelopeFindsTheSpanOfEveryTime) {
    Envelope e;
    std::vector<EnvelopeKey> walk;
    // Keys 6 and 7 are the first pair to share a time, 3.0, with the values 2 and 6; evaluate has
    // to give 2 there.
    for (int i = 0; i < 300; ++i) {
        // Every seventh key repeats the time before it.
        const float time = float(i - i / 7) * 0.5f;
        walk.push_back(key(time, float((i * 37) % 11), EnvelopeShape::Linear));
        e.addKey(walk.back());
    }
    // Key times are multiples of 0.5 and the step is 0.125, both exact in binary, so t meets the
    // key times exactly and the results can be compared without a tolerance.
    for (float t = 0.0f; t <= walk.back().time; t += 0.125f) {
        size_t a = 0;
        while (a + 1 < walk.size() && t > walk[a + 1].time) ++a;
        const EnvelopeKey& ka = walk[a];
        const EnvelopeKey& kb = walk[a + 1];
        // No division by zero here: past the first span the walk stops only where t is later than
        // the start key and not later than the end key, so it never settles on a span between two
        // equal times.
        const float expected = t == ka.time   ? ka.value
                               : t == kb.time ? kb.value
                                              : ka.value + (t - ka.time) / (kb.time - ka.time) * (kb.value - ka.value);
        ASSERT_EQ(e.evaluate(t), expected) << t;
    }
    // Comparisons with NaN are false, so a search could end in some arbitrary span; the result
    // must still be NaN and not a plausible value.
    EXPECT_TRUE(std::isnan(e.evaluate(std::nanf(""))));
}

TEST(EnvelopeTest, TCBWithZeroParametersGivesTheCatmullRomValue) {
    Envelope e;
    e.addKey(key(0, 0, EnvelopeShape::TCB));
    e.addKey(key(1, 1, EnvelopeShape::TCB));
    e.addKey(key(2, 0, EnvelopeShape::TCB));
    // The middle key's tangent is (0 - 0) / 2 = 0 and the end key's is its span's slope, 1.
    // Halfway, Hermite gives 0.5 from the values plus 0.125 * 1 from the tangent.
    EXPECT_NEAR(e.evaluate(0.5f), 0.625f, 1e-6f);
    EXPECT_NEAR(e.evaluate(1.5f), 0.625f, 1e-6f);
}

TEST(EnvelopeTest, ShapesOfTheSpanDecideTheCurve) {
    struct Case {
        const char* name;
        int32_t shape;
        float params[4];
        float expected;
    } cases[] = {
        {"stepped holds the first value", EnvelopeShape::Stepped, {0, 0, 0, 0}, 2.0f},
        {"linear", EnvelopeShape::Linear, {0, 0, 0, 0}, 4.0f},
        // Hermite with zero tangents is the smoothstep between the values.
        {"hermite flat", EnvelopeShape::Hermite, {0, 0, 0, 0}, 4.0f},
        {"shape six is hermite", 6, {0, 0, 0, 0}, 4.0f},
        // Zero-length handles make the 2-D Bezier the straight line.
        {"2-D bezier", EnvelopeShape::Bezier2D, {0, 0, 0, 0}, 4.0f},
    };
    for (const Case& c : cases) {
        Envelope e;
        EnvelopeKey a = key(0, 2, c.shape), b = key(2, 6, c.shape);
        // The size comes from the key, so its params must not be larger than the four floats in
        // Case, or the copy would read past them.
        std::memcpy(a.params, c.params, sizeof a.params);
        std::memcpy(b.params, c.params, sizeof b.params);
        e.addKey(a);
        e.addKey(b);
        EXPECT_NEAR(e.evaluate(1.0f), c.expected, 1e-3f) << c.name;
    }
    // Both values and the other tangent are zero, so the result comes from the outgoing tangent
    // alone.
    Envelope hermite;
    EnvelopeKey a = key(0, 0, EnvelopeShape::Hermite), b = key(1, 0, EnvelopeShape::Hermite);
    a.params[1] = 1.0f;  // outgoing tangent
    hermite.addKey(a);
    hermite.addKey(b);
    // h3(0.5) = 0.125
    EXPECT_NEAR(hermite.evaluate(0.5f), 0.125f, 1e-6f);
}

TEST(EnvelopeTest, BinaryRecordIsReadKeyByKey) {
    Record r = header(2, 3, 77, 2);
    r.key(1.0f, 0.0f, EnvelopeShape::Linear);
    r.key(3.0f, 4.0f, EnvelopeShape::Linear);
    r.int32(12345);  // the next record's first field stays unread
    std::istringstream in(r.bytes);
    Envelope e;
    ASSERT_TRUE(e.read(in));
    EXPECT_EQ(e.preBehavior, 2);
    EXPECT_EQ(e.postBehavior, 3);
    EXPECT_EQ(e.tag, 77);
    ASSERT_EQ(e.keyCount(), 2);
    EXPECT_EQ(e.lastKey()->time, 4.0f);
    EXPECT_NEAR(e.evaluate(2.0f), 2.0f, 1e-6f);
    // The header and two keys, 100 bytes, are consumed; the reader must stop there because records
    // follow one another in the stream.
    EXPECT_EQ(in.tellg(), std::streampos(20 + 80));
}

TEST(EnvelopeTest, MalformedBinaryRecordsFailCleanly) {
    struct Case {
        const char* name;
        Record record;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", Record{}});
    Record shortHeader = header(1, 1, 0, 0);
    // 13 bytes end inside the fourth field, the tag.
    shortHeader.bytes.resize(13);
    cases.push_back({"short header", shortHeader});
    // Promises over two billion keys but holds one, so the read has to fail when the data runs
    // out.
    Record hugeCount = header(1, 1, 0, 0x7fffffff);
    hugeCount.key(1, 0, 3);
    cases.push_back({"count beyond the data", hugeCount});
    Record cutKey = header(1, 1, 0, 1);
    cutKey.key(1, 0, 3);
    // Leaves 39 of the key's 40 bytes, so only its last float is incomplete.
    cutKey.bytes.resize(cutKey.bytes.size() - 1);
    cases.push_back({"key cut short", cutKey});
    Record badShape = header(1, 1, 0, 1);
    badShape.key(1, 0, 9);
    cases.push_back({"shape out of range", badShape});
    // 5 is the highest behaviour, so 6 is the first value out of range. With a count of zero,
    // nothing but the header can cause the refusal.
    Record badBehaviour = header(6, 1, 0, 0);
    cases.push_back({"behaviour out of range", badBehaviour});
    for (const Case& c : cases) {
        std::istringstream in(c.record.bytes);
        Envelope e;
        EXPECT_FALSE(e.read(in)) << c.name;
    }
    // A negative count is not an error: it reads as an envelope without keys.
    Record negative = header(1, 1, 0, -5);
    std::istringstream in(negative.bytes);
    Envelope e;
    EXPECT_TRUE(e.read(in));
    EXPECT_EQ(e.keyCount(), 0);
}

TEST(EnvelopeTest, TextBlockConvertsKeyTimesWithTheTempo) {
    // A key line gives value, time in seconds, then shape. At 140 beats a minute 1.5 s becomes 1.5
    // * 140 / 60 = 3.5 beats, and 2 s becomes 4.667. The later key comes first in the text, so the
    // reader also has to sort, and one line ends in a carriage return that must do no harm.
    std::istringstream in(
        "{ Envelope\n  2\n  Key 1.5 2 3 0 0 0 0 0 0 0\r\n  Key 0 1.5 0 0 0 0 0 0 0 0\n"
        "  Behaviors 4 2\n}\nNextLine\n");
    Envelope e;
    ASSERT_TRUE(Envelope::readText(in, e, 140.0f));
    ASSERT_EQ(e.keyCount(), 2);
    EXPECT_FLOAT_EQ(e.firstKey()->time, 3.5f);
    EXPECT_FLOAT_EQ(e.lastKey()->time, 4.6666665f);
    EXPECT_EQ(e.lastKey()->shape, EnvelopeShape::Linear);
    EXPECT_EQ(e.lastKey()->value, 1.5f);
    EXPECT_EQ(e.preBehavior, 4);
    EXPECT_EQ(e.postBehavior, 2);
}

TEST(EnvelopeTest, TextBlockThatDoesNotStartOrEndIsRefused) {
    // In turn: a foreign line before the opening brace, a block with its key but no closing brace,
    // and no text at all.
    for (const char* text : {"Channel 1\n{ Envelope\n 1\n Key 1 0 0 0 0 0 0 0 0 0\n}\n",
                             "{ Envelope\n  1\n  Key 1 0 0 0 0 0 0 0 0 0\n", ""}) {
        std::istringstream in(text);
        Envelope e;
        EXPECT_FALSE(Envelope::readText(in, e, 140.0f)) << text;
    }
}
