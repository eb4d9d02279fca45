#include "engine/gpu/Device.h"

#include "support/GlTest.h"

using namespace greyfern;
using selvara::test::GlCallRecorder;
using selvara::test::GlRecording;

namespace {

class DeviceTest : public selvara::test::GlTest {};

TEST_F(DeviceTest, SameBlendStateTwiceIssuesNoCall) {
    Ref<Device> device(new Device);
    BlendState state;
    state.enabled = true;
    state.bufferBlendMask = 1;
    state.srcColor = BlendFactor::One;
    state.dstColor = BlendFactor::One;
    device->applyBlendState(state);
    GlRecording recording;
    device->applyBlendState(state);
    EXPECT_EQ(GlCallRecorder::total(), 0) << GlCallRecorder::describe();
    device->resetState();
}

}  // namespace
