// What the show sends the driver in a frame of every part: no state call repeats the value the
// driver already holds for the same target, and after the frame the device remembers what the driver
// holds. The calls of two consecutive frames are recorded so that the second frame's first calls are
// judged against what the first left behind, as a trace of a running show would see them.
#include "support/ExecutableDirectory.h"
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "OffscreenShow.h"
#include "demo/PartTable.h"
#include "engine/gpu/GL.h"
#include "support/GlCallRecorder.h"

namespace selvara {
namespace {

using test::GlCall;
using test::GlCallRecorder;

constexpr int32_t Width = 96;
constexpr int32_t Height = 60;
constexpr float FrameTime = 1.0f / 30.0f;

using test::executableDirectory;

// Walks recorded calls keeping the last value of each piece of state they set; a call that sets the
// value already held is a repeat. Texture bindings are per unit and target, the element buffer per
// vertex array; what the walk has not seen set yet is unknown, so its first call never counts.
class StateWalk {
public:
    // A description of the call when it repeats the value held, otherwise an empty string.
    std::string step(const GlCall& call) {
        const std::string& f = call.function;
        const std::vector<double>& a = call.arguments;
        auto arg = [&](size_t i) { return i < a.size() ? a[i] : 0.0; };
        if (f == "glActiveTexture") {
            activeUnit = arg(0);
            return set(f, {}, a, call);
        }
        if (f == "glBindTexture") return set(f, {activeUnit, arg(0)}, {arg(1)}, call);
        if (f == "glBindVertexArray") {
            vertexArray = arg(0);
            return set(f, {}, a, call);
        }
        if (f == "glBindBuffer") {
            const double owner = arg(0) == GL_ELEMENT_ARRAY_BUFFER ? vertexArray : 0.0;
            return set(f, {arg(0), owner}, {arg(1)}, call);
        }
        if (f == "glBindFramebuffer") {
            if (arg(0) == GL_DRAW_FRAMEBUFFER || arg(0) == GL_FRAMEBUFFER) framebuffer = arg(1);
            return set(f, {arg(0)}, {arg(1)}, call);
        }
        // Draw and read buffers belong to the framebuffer bound.
        if (f == "glDrawBuffer" || f == "glDrawBuffers" || f == "glReadBuffer") return set(f, {framebuffer}, a, call);
        if (f == "glEnable" || f == "glDisable") return set("capability", {arg(0)}, {f == "glEnable" ? 1.0 : 0.0}, call);
        if (f == "glEnablei" || f == "glDisablei")
            return set("capability", {arg(0), arg(1)}, {f == "glEnablei" ? 1.0 : 0.0}, call);
        if (f == "glBlendFunc") return set("blend function", {}, {arg(0), arg(1), arg(0), arg(1)}, call);
        if (f == "glBlendFuncSeparate") return set("blend function", {}, a, call);
        if (f == "glClampColor") return set(f, {arg(0)}, {arg(1)}, call);
        static const char* const plain[] = {"glUseProgram",  "glViewport",  "glScissor",   "glBlendEquation",
                                            "glColorMask",   "glDepthFunc", "glDepthMask", "glStencilMask",
                                            "glStencilFunc", "glStencilOp", "glCullFace",  "glFrontFace",
                                            "glPointSize",   "glLineWidth"};
        for (const char* name : plain)
            if (f == name) return set(f, {}, a, call);
        return {};
    }

private:
    std::string set(const std::string& state, const std::vector<double>& target, const std::vector<double>& value,
                    const GlCall& call) {
        std::vector<double>& last = held[{state, target}];
        const bool repeat = !last.empty() && last == value;
        last = value;
        if (!repeat) return {};
        std::string text = call.function + "(";
        for (size_t i = 0; i < call.arguments.size(); ++i) {
            char number[32];
            std::snprintf(number, sizeof number, "%s%g", i ? ", " : "", call.arguments[i]);
            text += number;
        }
        return text + ")";
    }

    std::map<std::pair<std::string, std::vector<double>>, std::vector<double>> held;
    double activeUnit = -1.0;
    double vertexArray = -1.0;
    double framebuffer = -1.0;
};

GLint driverValue(GLenum what) {
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

TEST(StateCalls, NoFrameOfAnyPartRepeatsAStateCallAndTheDeviceRemembersWhatTheDriverHolds) {
    ASSERT_EQ(chdir(executableDirectory().c_str()), 0);
    OffscreenShow show(Width, Height);
    ASSERT_TRUE(show.open()) << show.error();
    greyfern::Device& device = show.device();
    for (const PartInfo& part : PartTable) {
        const float beat = part.startBeat + 0.5f * (part.endBeat - part.startBeat);
        size_t secondFrame = 0;
        {
            test::GlRecording recording;
            show.render(beat - 140.0f / 60.0f * FrameTime, FrameTime);
            secondFrame = GlCallRecorder::calls().size();
            show.render(beat, FrameTime);
        }
        StateWalk walk;
        int32_t stateCalls = 0, repeats = 0;
        std::string examples;
        const std::vector<GlCall>& calls = GlCallRecorder::calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            const std::string repeated = walk.step(calls[i]);
            if (i < secondFrame) continue;
            ++stateCalls;
            if (repeated.empty()) continue;
            if (++repeats <= 8) examples += "\n  " + repeated;
        }
        EXPECT_EQ(repeats, 0) << part.name << " at beat " << beat << " repeats what the driver holds:" << examples;
        std::printf("%s: %d calls in the frame, %d repeated\n", part.name, stateCalls, repeats);

        // The bindings the device remembers are the driver's.
        EXPECT_EQ(driverValue(GL_CURRENT_PROGRAM), device.program() ? GLint(device.program()->name) : 0) << part.name;
        const greyfern::Ref<greyfern::VertexArrayObject>& array =
            device.vertexArray() ? device.vertexArray() : device.defaultVertexArray();
        EXPECT_EQ(driverValue(GL_VERTEX_ARRAY_BINDING), GLint(array->name)) << part.name;
        EXPECT_EQ(driverValue(GL_DRAW_FRAMEBUFFER_BINDING), device.framebuffer() ? GLint(device.framebuffer()->name) : 0)
            << part.name;
        EXPECT_EQ(driverValue(GL_ARRAY_BUFFER_BINDING), device.vertexBuffer() ? GLint(device.vertexBuffer()->name) : 0)
            << part.name;
        if (!device.vertexArray())
            EXPECT_EQ(driverValue(GL_ELEMENT_ARRAY_BUFFER_BINDING),
                      device.indexBuffer() ? GLint(device.indexBuffer()->name) : 0)
                << part.name;
    }
}

}  // namespace
}  // namespace selvara
