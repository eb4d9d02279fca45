#include <gtest/gtest.h>

#include "demo/Rehearsal.h"

using namespace selvara;

namespace {

TEST(RehearsalTest, PartAtFollowsThePartTable) {
    EXPECT_EQ(partAt(-0.5f), -1);
    EXPECT_EQ(partAt(0.0f), 0);
    EXPECT_EQ(partAt(127.9f), 0);
    EXPECT_EQ(partAt(128.0f), 1);
    EXPECT_EQ(partAt(613.9f), 6);
    EXPECT_EQ(partAt(614.0f), -1);
}

TEST(RehearsalTest, StepsByAPart) {
    struct Case {
        float beat;
        int direction;
        float target;
    };
    const Case cases[] = {
        {10.0f, 1, 128.0f},    // into the next part
        {128.0f, 1, 224.0f},   // from a part's first beat on to the one after
        {600.0f, 1, 600.0f},   // the last part has no next
        {150.0f, -1, 128.0f},  // back to the start of the current part
        {129.0f, -1, 0.0f},    // just after a start: the part before
        {1.0f, -1, 0.0f},      // the first part has none before
        {-0.2f, -1, 0.0f},     // the moment before the first sample counts as the first part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beat);
        EXPECT_EQ(partStepTarget(c.beat, c.direction), c.target) << c.direction;
    }
}

TEST(RehearsalTest, SeeksStayInsideTheShow) {
    EXPECT_EQ(seekTarget(-3.0f, 614.0f), 0.0f);
    EXPECT_EQ(seekTarget(300.0f, 614.0f), 300.0f);
    EXPECT_EQ(seekTarget(618.0f, 614.0f), 614.0f);
}

}  // namespace
