// The whole show under the checks a capture can carry: no GL error in any pass of any part, no heap
// allocation and no file opened by a frame after the load, and the same frames from two captures of
// the same beats. The show is loaded in this process at a small size and rendered at a few beats
// spread over every part, each led up to by a few frames as a capture of the range would draw them.
// (Sanitizers, LeakSanitizer included, run over a whole capture as their own test: see
// tests/CMakeLists.txt.)
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "OffscreenShow.h"
#include "demo/PartTable.h"
#include "demo/Timeline.h"
#include "engine/gpu/DebugOutput.h"
#include "engine/gpu/GL.h"
#include "render/PassProfiler.h"
#include "support/AllocationCounter.h"
#include "support/ChildProcess.h"
#include "support/ExecutableDirectory.h"
#include "support/OpenCounter.h"

namespace selvara {
namespace {

namespace fs = std::filesystem;
using greyfern::DebugOutput;

constexpr int32_t Width = 160;
constexpr int32_t Height = 100;
constexpr float FrameTime = 1.0f / 30.0f;
constexpr float BeatsPerFrame = 140.0f / 60.0f * FrameTime;
// Frames drawn before each sampled beat.
constexpr int LeadFrames = 2;
// Where in each part's range the beats are sampled.
constexpr float Shares[] = {0.1f, 0.5f, 0.9f};

using test::executableDirectory;

struct Sample {
    const char* part;
    float beat;
};

// Every sampled beat, each preceded by its lead frames, part by part in show order.
std::vector<Sample> schedule() {
    std::vector<Sample> frames;
    for (const PartInfo& part : PartTable)
        for (float share : Shares) {
            const float beat = part.startBeat + share * (part.endBeat - part.startBeat);
            for (int lead = LeadFrames; lead >= 0; --lead) frames.push_back({part.name, beat - float(lead) * BeatsPerFrame});
        }
    return frames;
}

const char* passName(RenderPass pass) {
    static const char* const names[int32_t(RenderPass::Count)] = {
        "geometry",          "light type 0",     "light type 1",   "light type 2", "light type 3",
        "light type 4",      "light type 5",     "light type 6",   "light type 7", "light particles",
        "after lights",      "depth of field blur", "motion blur", "radial blur",  "glow",
        "light streaks",     "ambient occlusion", "composite",
        "antialiasing",
    };
    return names[int32_t(pass)];
}

// Collects the GL errors at the start and end of every pass, so each is laid at the door of the
// pass (or the stretch between passes) it happened in.
class PassErrorCheck : public PassProfiler {
public:
    void begin(RenderPass pass) override { check(std::string("before ") + passName(pass)); }
    void end(RenderPass pass) override { check(passName(pass)); }
    // After a frame: what came after its last pass.
    void endFrame() { check("after the last pass"); }

    std::string part;
    float beat = 0.0f;
    std::vector<std::string> faults;

private:
    void check(const std::string& where) {
        const int32_t errors = DebugOutput::collect();
        if (errors == 0) return;
        char line[160];
        std::snprintf(line, sizeof line, "%s at beat %.3f, %s: %d GL error(s)", part.c_str(), beat, where.c_str(), errors);
        faults.push_back(line);
    }
};

// The capture's show, in a debug context so that the driver explains each GL error.
class CheckedShow : public OffscreenShow {
public:
    using OffscreenShow::OffscreenShow;
    bool setup() override {
        OffscreenShow::setup();
        settings.debugContext = true;
        return true;
    }
};

class WholeShowChecks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(chdir(executableDirectory().c_str()), 0);
        show = new CheckedShow(Width, Height);
        if (!show->open()) openError = show->error();
    }
    static void TearDownTestSuite() {
        delete show;
        show = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(openError, "") << "the show did not open";
        ASSERT_EQ(registeredParts().size(), size_t(PartCount));
    }

    static CheckedShow* show;
    static std::string openError;
};

CheckedShow* WholeShowChecks::show = nullptr;
std::string WholeShowChecks::openError;

TEST_F(WholeShowChecks, NoPassOfAnyPartRaisesAGlError) {
    // The load ran before anyone watched; its errors are still flagged.
    EXPECT_EQ(DebugOutput::collect(), 0) << "the load raised a GL error: " << DebugOutput::message(0);
    const bool messages = DebugOutput::start();
    std::printf("GL errors seen through %s\n", messages ? "the driver's debug messages" : "glGetError");
    // A deliberate error is seen and named.
    {
        PassErrorCheck probe;
        probe.part = "probe";
        PassProfiler::active = &probe;
        {
            PassScope scope(RenderPass::Composite);
            GLint value = 0;
            glGetIntegerv(GL_NONE, &value);
        }
        PassProfiler::active = nullptr;
        ASSERT_EQ(probe.faults.size(), 1u);
        EXPECT_NE(probe.faults[0].find("composite"), std::string::npos) << probe.faults[0];
        DebugOutput::clear();
    }

    PassErrorCheck check;
    PassProfiler::active = &check;
    for (const Sample& sample : schedule()) {
        check.part = sample.part;
        check.beat = sample.beat;
        show->render(sample.beat, FrameTime);
        check.endFrame();
    }
    PassProfiler::active = nullptr;
    DebugOutput::stop();
    std::string messagesSeen;
    for (int32_t i = 0; i < DebugOutput::keptCount(); ++i) messagesSeen += std::string("\n  ") + DebugOutput::message(i);
    for (const std::string& fault : check.faults) ADD_FAILURE() << fault;
    EXPECT_TRUE(check.faults.empty()) << "the first errors said:" << messagesSeen;
}

// The show's per-frame path allocates nothing and opens nothing: everything is made at load.
TEST_F(WholeShowChecks, NoFrameOfAnyPartAllocatesOrOpensAFile) {
    if (!test::AllocationCounter::available()) GTEST_SKIP() << "allocations are counted in the sanitizer build only";
    // Both counters see what this thread does.
    test::AllocationCounter::start();
    test::OpenCounter::start();
    delete new std::string(100, 'x');
    std::fclose(std::fopen("data/Intro.dat", "rb"));
    EXPECT_GE(test::OpenCounter::stop(), 1);
    ASSERT_GE(test::AllocationCounter::stop(), 1);

    for (const Sample& sample : schedule()) {
        test::AllocationCounter::start();
        test::OpenCounter::start();
        show->render(sample.beat, FrameTime);
        const long opened = test::OpenCounter::stop();
        const long allocated = test::AllocationCounter::stop();
        EXPECT_EQ(allocated, 0) << sample.part << " at beat " << sample.beat;
        std::string paths;
        for (const std::string& path : test::OpenCounter::paths()) paths += " " + path;
        EXPECT_EQ(opened, 0) << sample.part << " at beat " << sample.beat << " opened" << paths;
    }
}

using test::readFile;

// Runs the capture executable beside this one, all it prints into log; its exit code.
int capture(const std::vector<std::string>& args, const fs::path& log) {
    return test::finishProgram(test::startProgram(executableDirectory() + "selvara-capture", args, log)).exitCode;
}

// Two captures in two processes of the same stretch of every part give the same bytes: nothing in a
// frame depends on the clock, on threads racing or on memory nobody wrote.
TEST(WholeShowCapture, TwoCapturesOfTheSameBeatsInEveryPartAreByteIdentical) {
    const fs::path base = fs::temp_directory_path() / ("selvara-determinism-" + std::to_string(::getpid()));
    fs::remove_all(base);
    std::string beats;
    int expected = 0;
    for (const Sample& sample : schedule()) {
        char beat[32];
        std::snprintf(beat, sizeof beat, "%s%.3f", beats.empty() ? "" : ",", sample.beat);
        beats += beat;
        ++expected;
    }
    for (const char* run : {"first", "second"}) {
        fs::create_directories(base / run);
        const fs::path log = base / (std::string(run) + ".log");
        ASSERT_EQ(capture({"--beats", beats, "--size", "160x100", "--out", (base / run).string()}, log), 0) << readFile(log);
    }
    int files = 0;
    for (const auto& entry : fs::directory_iterator(base / "first")) {
        ++files;
        const fs::path twin = base / "second" / entry.path().filename();
        ASSERT_TRUE(fs::exists(twin)) << twin;
        EXPECT_TRUE(readFile(entry.path()) == readFile(twin)) << entry.path().filename() << " differs";
    }
    EXPECT_EQ(files, expected);
    fs::remove_all(base);
}

}  // namespace
}  // namespace selvara
