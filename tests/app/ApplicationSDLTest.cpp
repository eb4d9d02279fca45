/*
 * Runs an ApplicationAdapter subclass through run() with a real SDL window and checks what reaches
 * its callbacks. The probe writes load, unload, frames, resizes and input to a journal as text,
 * while a test's onFrame hook acts from inside the loop: it reads window state, pushes made-up SDL
 * events or calls close(). After run() returns, the test compares the journal and the captured
 * values with what it expects. Window state has to be captured during a frame, because the handle
 * is null once run() is over.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ApplicationAdapter.h"

using namespace greyfern;

namespace {

// Records what the frame hands it, and can be told to do something at a given frame.
class ProbeApplication : public ApplicationAdapter {
public:
    explicit ProbeApplication(const ApplicationSettings& wanted) { settings = wanted; }

    bool setup() override { return true; }
    bool load() override {
        journal.push_back("load");
        if (window) loadedWithWindow = true;
        GLint major = 0, minor = 0, profile = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        // Folds the version into one number, so 3.3 becomes 33 and a test can compare it with a
        // plain >=.
        glVersion = major * 10 + minor;
        coreProfile = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
        window = static_cast<SDL_Window*>(windowHandle());
        if (onLoad) onLoad(*this);
        return true;
    }
    void unload() override {
        journal.push_back("unload");
        // Asks the adapter again instead of using the pointer kept by load(), which would stay
        // non-null even if the window were already gone.
        windowAtUnload = windowHandle() != nullptr;
    }
    void frame() override {
        ++frames;
        // The entry is written before the hook runs, so whatever the hook causes appears after its
        // own "frame" in the journal.
        journal.push_back("frame");
        if (onFrame) onFrame(*this, frames);
        // Nothing in these tests runs for long; a runaway loop ends here.
        if (frames == 500) close();
    }
    void resize(int width, int height) override { journal.push_back("resize " + std::to_string(width) + "x" + std::to_string(height)); }
    // Tests compare these entries as exact strings. The repeat argument is left out, so equal
    // presses give equal entries.
    void keyDown(int key, int repeat) override { journal.push_back("keyDown " + std::to_string(key)); }
    void keyUp(int key, int repeat) override { journal.push_back("keyUp " + std::to_string(key)); }
    void mouseDown(int x, int y, int button) override { journal.push_back("mouseDown " + std::to_string(button)); }
    void mouseUp(int x, int y, int button) override { journal.push_back("mouseUp " + std::to_string(button)); }

    std::vector<std::string> journal;
    std::function<void(ProbeApplication&)> onLoad;
    std::function<void(ProbeApplication&, int)> onFrame;
    SDL_Window* window = nullptr;
    int frames = 0;
    int glVersion = 0;
    bool coreProfile = false;
    bool loadedWithWindow = false;
    bool windowAtUnload = false;
};

ApplicationSettings windowed(int width, int height) {
    ApplicationSettings settings;
    settings.title = "Greyfern test";
    settings.width = width;
    settings.height = height;
    return settings;
}

// One X connection held for the whole suite: a virtual server that resets when its last client leaves
// would otherwise refuse the next test's window for a moment.
class ApplicationSDLTest : public ::testing::Test {
protected:
    // SDL counts the initialisations of a subsystem, so this one keeps video up until the matching
    // quit in TearDownTestSuite().
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    // A quit request left by the previous test's window would end this one at once.
    void SetUp() override {
        // Pumping comes first: it moves what the window system holds into SDL's queue, where the
        // flush can reach it.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

// A failed ASSERT returns from this function only; the calling hook goes on, though the test is
// marked as failed.
void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

// Fields not set here stay zero, among them the scancode, the modifiers and the window id.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// Drops what the window system queued while the window appeared, so a test sees only its own events.
void drainQueue() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(ApplicationSDLTest, OpensACoreContextWithExactlyTheRequestedClientArea) {
    ProbeApplication app(windowed(640, 400));
    Uint32 flags = 0;
    int drawableWidth = 0, drawableHeight = 0;
    // The hook writes to locals by reference, which is sound because run() returns before they go
    // out of scope. Closing in the first frame keeps the run short.
    app.onFrame = [&](ProbeApplication& self, int frame) {
        flags = SDL_GetWindowFlags(self.window);
        SDL_GL_GetDrawableSize(self.window, &drawableWidth, &drawableHeight);
        self.close();
    };
    EXPECT_TRUE(app.run()) << SDL_GetError();
    EXPECT_GE(app.glVersion, 33);
    EXPECT_TRUE(app.coreProfile);
    EXPECT_EQ(drawableWidth, 640);
    EXPECT_EQ(drawableHeight, 400);
    // windowed() sets none of these flags, so the three checks also pin the defaults of
    // ApplicationSettings: on top, not resizable, not full screen.
    EXPECT_TRUE(flags & SDL_WINDOW_ALWAYS_ON_TOP);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
    // This has to be an ASSERT: the next lines index the journal, which would be out of bounds if
    // it were shorter.
    ASSERT_GE(app.journal.size(), 2u);
    EXPECT_EQ(app.journal[0], "resize 640x400") << "the client size is known before load";
    EXPECT_EQ(app.journal[1], "load");
    EXPECT_EQ(app.journal.back(), "unload");
    EXPECT_TRUE(app.windowAtUnload);
    EXPECT_EQ(app.windowHandle(), nullptr);
}

TEST_F(ApplicationSDLTest, ResizableOnlyWhenAskedAndNotTopMostWhenNotAsked) {
    ApplicationSettings settings = windowed(320, 200);
    settings.resizable = true;
    // Has to be switched off explicitly, as the default is on.
    settings.alwaysOnTop = false;
    ProbeApplication app(settings);
    Uint32 flags = 0;
    app.onFrame = [&](ProbeApplication& self, int) {
        flags = SDL_GetWindowFlags(self.window);
        self.close();
    };
    EXPECT_TRUE(app.run()) << SDL_GetError();
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_FALSE(flags & SDL_WINDOW_ALWAYS_ON_TOP);
}

// Depends on the display offering no 1000 x 600 mode; on one that has it, full screen could
// succeed and the expectations would not hold.
TEST_F(ApplicationSDLTest, FullscreenInAModeTheDisplayLacksFallsBackToAWindow) {
    ApplicationSettings settings = windowed(1000, 600);
    settings.fullscreen = true;
    ProbeApplication app(settings);
    Uint32 flags = 0;
    int width = 0, height = 0;
    app.onFrame = [&](ProbeApplication& self, int) {
        flags = SDL_GetWindowFlags(self.window);
        SDL_GL_GetDrawableSize(self.window, &width, &height);
        self.close();
    };
    EXPECT_TRUE(app.run()) << SDL_GetError();
    // Reads the application's own settings, not the local copy, which still asks for full screen.
    EXPECT_FALSE(app.settings.fullscreen) << "the rest of the program sees the mode it got";
    EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 600);
}

TEST_F(ApplicationSDLTest, HandlesOneEventPerIterationEachFollowedByAFrame) {
    ProbeApplication app(windowed(320, 200));
    app.onFrame = [](ProbeApplication& self, int frame) {
        // Acts in the first frame only; otherwise each later frame would queue ten more keys.
        if (frame == 1) {
            drainQueue();
            for (int i = 0; i < 10; ++i) push(keyEvent(SDL_KEYDOWN, SDLK_F5));
            // Called after the pushes, and still all ten keys are expected in the journal: the
            // close request must wait its turn behind them instead of stopping the loop at once.
            self.close();
        }
    };
    EXPECT_TRUE(app.run()) << SDL_GetError();
    std::vector<std::string> afterFirst;
    bool seenFirst = false;
    for (const std::string& entry : app.journal) {
        // Tested before the flag is set, so the first "frame" entry itself is not collected.
        if (seenFirst) afterFirst.push_back(entry);
        if (entry == "frame") seenFirst = true;
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 10; ++i) {
        // 286 is the translated code of F5. Ten presses give ten keyDown and frame pairs, and no
        // frame follows the close request.
        expected.push_back("keyDown 286");
        expected.push_back("frame");
    }
    expected.push_back("unload");
    EXPECT_EQ(afterFirst, expected);
}

TEST_F(ApplicationSDLTest, CloseBoxEndsTheLoopAfterTheCurrentFrameAndUnloadsBeforeTheWindowGoes) {
    ProbeApplication app(windowed(320, 200));
    app.onFrame = [](ProbeApplication& self, int frame) {
        if (frame == 1) {
            drainQueue();
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = SDL_GetWindowID(self.window);
            push(close);
        }
    };
    EXPECT_TRUE(app.run()) << SDL_GetError();
    // Frame 1, then the close event and the frame of that iteration; the close request queues behind
    // whatever the window system delivered meanwhile, and then the loop ends.
    EXPECT_GE(app.frames, 2);
    // The upper bound leaves room for a few stray window events, each of which brings a frame of
    // its own, while still failing if the loop ignores the close event and runs on to the probe's
    // limit.
    EXPECT_LE(app.frames, 6);
    EXPECT_EQ(app.journal.back(), "unload");
    EXPECT_TRUE(app.windowAtUnload);
}

TEST_F(ApplicationSDLTest, TranslatesMouseButtonsAndTheWheel) {
    ProbeApplication app(windowed(320, 200));
    app.onFrame = [](ProbeApplication& self, int frame) {
        if (frame != 1) return;
        drainQueue();
        // SDL numbers the middle button 2 and the right one 3, while the application is expected
        // to see right as 2 and middle as 3. The order here therefore yields 1, 2, 3 in the
        // journal.
        const Uint8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
        for (Uint8 button : buttons) {
            SDL_Event event{};
            event.type = SDL_MOUSEBUTTONDOWN;
            event.button.windowID = SDL_GetWindowID(self.window);
            event.button.button = button;
            push(event);
            // The same event is sent again with just its type changed, so press and release share
            // button and window.
            event.type = SDL_MOUSEBUTTONUP;
            push(event);
        }
        // The wheel arrives as button presses without a release: y = 1 is expected as mouseDown 5
        // and y = -1 as mouseDown 4.
        for (int y : {1, -1}) {
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = y;
            push(wheel);
        }
        push(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT));
        push(keyEvent(SDL_KEYUP, SDLK_ESCAPE));
        self.close();
    };
    EXPECT_TRUE(app.run()) << SDL_GetError();
    std::vector<std::string> input;
    // Keeps input entries only, so the frames run between the events and any resize do not matter
    // to the comparison.
    for (const std::string& entry : app.journal)
        if (entry.rfind("mouse", 0) == 0 || entry.rfind("key", 0) == 0) input.push_back(entry);
    EXPECT_EQ(input, (std::vector<std::string>{"mouseDown 1", "mouseUp 1", "mouseDown 2", "mouseUp 2", "mouseDown 3",
                                               "mouseUp 3", "mouseDown 5", "mouseDown 4", "keyDown 304", "keyUp 27"}));
}

TEST_F(ApplicationSDLTest, SuppressesTheScreenSaver) {
    ProbeApplication app(windowed(320, 200));
    // Starts as true so that the test fails if no frame ever runs. The state is read during a
    // frame, while the application is still running.
    bool saverEnabled = true;
    app.onFrame = [&](ProbeApplication& self, int) {
        saverEnabled = SDL_IsScreenSaverEnabled();
        self.close();
    };
    EXPECT_TRUE(app.run()) << SDL_GetError();
    EXPECT_FALSE(saverEnabled);
}

}  // namespace
