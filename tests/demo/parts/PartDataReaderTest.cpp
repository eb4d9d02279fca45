// A part's data file read in the part's layout: the settings block, the envelope records, the float
// groups. A file that ends anywhere before the layout's last value fails with a reason; a longer one
// is read up to the layout's end and the rest is left alone.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "demo/parts/PartDataReader.h"
#include "support/PartDataFiles.h"

using namespace greyfern;

namespace selvara {
namespace {

// Two envelopes, the second the gamma, then one group of four floats.
constexpr PartDataLayout TwoEnvelopesOneGroup{2, -1, 1, 1};

EnvelopeKey key(float time, float value) {
    EnvelopeKey k;
    k.time = time;
    k.value = value;
    k.shape = EnvelopeShape::Linear;
    return k;
}

struct File {
    std::string settings = test::settingsBlock(1.5f);
    std::string first = test::envelopeRecord({key(0, 0), key(4, 2)});
    std::string second = test::envelopeRecord({key(0, 1)});
    std::string group = test::floatGroup(1, 2, 3, 4);
    std::string whole() const { return settings + first + second + group; }
};

struct ReadResult {
    bool complete;
    PartDataReader reader;
    Ref<BlitEngine> composite;
};

ReadResult read(const std::string& bytes) {
    ReadResult result{false, {}, Ref<BlitEngine>(new BlitEngine)};
    test::addStandInEngines(*result.composite);
    std::istringstream in(bytes);
    result.complete = result.reader.read(in, TwoEnvelopesOneGroup, *result.composite);
    return result;
}

TEST(PartDataReader, ReadsSettingsEnvelopesAndFloatGroupsInLayoutOrder) {
    ReadResult result = read(File().whole());
    ASSERT_TRUE(result.complete) << result.reader.problem;
    EXPECT_FLOAT_EQ(result.composite->gammaParams[0], 1.5f);
    ASSERT_EQ(result.reader.envelopes.size(), 2u);
    EXPECT_FLOAT_EQ(result.reader.envelopes[0]->evaluate(2.0f), 1.0f);
    EXPECT_EQ(result.reader.envelopes[1]->keyCount(), 1);
    EXPECT_EQ(result.reader.floats, (std::vector<float>{1, 2, 3, 4}));
}

TEST(PartDataReader, FileEndingBeforeTheLastValueFailsAndALongerOneIsFine) {
    const File file;
    const size_t settingsEnd = file.settings.size();
    const size_t secondEnd = settingsEnd + file.first.size() + file.second.size();
    const struct {
        const char* where;
        size_t length;
        bool complete;
        const char* problem;
    } cases[] = {
        {"inside the settings", settingsEnd - 7, false, "settings"},
        {"at the end of the settings", settingsEnd, false, "envelope 1 of 2"},
        {"inside the second envelope's keys", secondEnd - 10, false, "envelope 2 of 2"},
        {"inside the second envelope's header", settingsEnd + file.first.size() + 8, false, "envelope 2 of 2"},
        {"inside the float group", secondEnd + 6, false, "parameter vectors"},
        {"at the layout's end", file.whole().size(), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        ReadResult result = read(file.whole().substr(0, c.length));
        EXPECT_EQ(result.complete, c.complete);
        EXPECT_NE(result.reader.problem.find(c.problem), std::string::npos) << result.reader.problem;
    }
    ReadResult longer = read(file.whole() + test::floatGroup(9, 9, 9, 9) + test::envelopeRecord({key(0, 5)}));
    EXPECT_TRUE(longer.complete) << longer.reader.problem;
    EXPECT_EQ(longer.reader.floats, (std::vector<float>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace selvara
