#pragma once
// GoogleTest fixture for tests that need the process's GL context (see GlTestContext).
#include <gtest/gtest.h>

#include "support/GlCallRecorder.h"
#include "support/GlTestContext.h"

namespace selvara::test {

class GlTest : public ::testing::Test {
protected:
    void SetUp() override { GlTestContext::instance().makeCurrent(); }
    void TearDown() override { GlCallRecorder::stop(); }
};

}  // namespace selvara::test
