/*
 * Opens an SDL window with an OpenGL context, runs the frame loop on it and turns SDL events into
 * the virtual notifications that a derived class receives. Control starts in run(): setup() must
 * fill the settings first, because window, pixel format and swap interval are all derived from
 * them in init(). The window, context and video flags record what exists at the moment, so the
 * teardown functions can be called again without effect and the destructor clears up after a start
 * that stopped halfway. Teardown runs in reverse: loaded content, context, window, video
 * subsystem.
 */
#include "app/ApplicationSDL.h"

#include <GL/glew.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "app/KeyCodes.h"
#include "engine/core/Assert.h"
#include "engine/gpu/ContextSwitches.h"

namespace greyfern {

namespace {

// The show keeps to one thread on the first processor so that its timing never migrates between
// cores. A higher priority is asked for politely: where the system refuses, the default stands.
void pinCallingThread() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(0, &cpus);
    // Neither result is checked, so a refused call leaves the thread as it was. On Linux both
    // settings belong to the calling thread, and threads it starts later inherit them.
    pthread_setaffinity_np(pthread_self(), sizeof(cpus), &cpus);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -5);
}

// Returns 0 for buttons without a number here, such as the side buttons; dispatch() tests for that
// 0 and drops the event.
int mouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        default: return 0;
    }
}

}  // namespace

ApplicationSDL::ApplicationSDL() { pinCallingThread(); }

ApplicationSDL::~ApplicationSDL() {
    destroyContext();
    destroyWindow();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool ApplicationSDL::run() {
    if (!setup()) return false;
    if (!init()) return false;
    // Each pass takes at most one event off the queue, so ten waiting events are spread over ten
    // frames.
    while (pumpMessages()) {
        frame();
        swapBuffers();
    }
    // Content goes first, since releasing GL objects needs the context that the next call deletes.
    shutdown();
    destroyContext();
    destroyWindow();
    return true;
}

bool ApplicationSDL::init() {
    bool windowOpen = createWindow();
    // A Wayland display that gives no OpenGL window (no EGL, say) leaves the show to X11 when there is one.
    if (!windowOpen && videoStarted && SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0 &&
        SDL_getenv("DISPLAY")) {
        // Clearing the flag makes the second createWindow() start the video subsystem afresh,
        // which is when SDL reads the driver hint.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted = false;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        windowOpen = createWindow();
    }
    if (!windowOpen) return false;

    glewExperimental = GL_TRUE;
    // GLEW built for GLX loads every GL entry point and then finds no GLX display when the context is
    // EGL's (a Wayland window); the context check below tells whether the entry points are there.
    const GLenum glew = glewInit();
    // From here until load(), a failure returns with window and context still open; the destructor
    // destroys them. unload() isn't needed because nothing has been loaded yet.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        showStartupMessage("Unable to initiate GLEW");
        return false;
    }
    if (!checkContext()) {
        showStartupMessage("Unable to initiate OpenGL 3.3");
        return false;
    }

    // Context-wide switches made once, before any device exists.
    applyContextSwitches({settings.samples > 1, settings.srgb});
    // The swap interval applies to the current context, so this has to follow createWindow().
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);

    if (load()) return true;
    showStartupMessage("Failed to load demo");
    // Runs while the context is still current, so that a partly finished load can release its GL
    // objects.
    unload();
    destroyContext();
    destroyWindow();
    return false;
}

bool ApplicationSDL::checkContext() {
    GF_ASSERT(settings.contextVersion == 0);
    return GLEW_VERSION_3_3 != 0;
}

void ApplicationSDL::shutdown() { unload(); }

bool ApplicationSDL::pumpMessages() {
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return true;
    if (event.type == SDL_QUIT) return false;
    dispatch(event);
    return true;
}

void ApplicationSDL::dispatch(const SDL_Event& event) {
    const Uint32 ours = window ? SDL_GetWindowID(window) : 0;
    switch (event.type) {
        case SDL_WINDOWEVENT:
            // Only window events are matched against our window; keyboard and mouse events are
            // passed on without looking at their window ID.
            if (event.window.windowID != ours) return;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: close(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: resize(event.window.data1, event.window.data2); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: activate(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: deactivate(); break;
                default: break;
            }
            return;
        case SDL_KEYDOWN:
            // The repeat argument is a constant 1: a held key shows up as further keyDown() calls,
            // not as a rising count.
            keyDown(translateKey(event.key.keysym), 1);
            return;
        case SDL_KEYUP:
            keyUp(translateKey(event.key.keysym), 1);
            return;
        case SDL_MOUSEMOTION:
            mouseMove(event.motion.x, event.motion.y);
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (int button = mouseButton(event.button.button)) mouseDown(event.button.x, event.button.y, button);
            return;
        case SDL_MOUSEBUTTONUP:
            if (int button = mouseButton(event.button.button)) mouseUp(event.button.x, event.button.y, button);
            return;
        case SDL_MOUSEWHEEL: {
            int y = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            int px = 0, py = 0;
            SDL_GetMouseState(&px, &py);
            // Away from the user is button 5, towards the user button 4.
            mouseDown(px, py, y > 0 ? 5 : 4);
            return;
        }
        default:
            return;
    }
}

void ApplicationSDL::swapBuffers() {
    if (window && glContext) SDL_GL_SwapWindow(window);
}

void ApplicationSDL::close() {
    if (!window) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The quit event joins the end of the queue, so events already waiting are dispatched first,
    // one per frame, before pumpMessages() returns false.
    SDL_PushEvent(&quit);
}

void ApplicationSDL::showStartupMessage(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    // The box blocks until dismissed, which is why the text is written and flushed to stderr
    // first. A null window is allowed and gives a box without a parent.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, MessageCaption, text, window);
}

void ApplicationSDL::applyContextAttributes() const {
    SDL_GL_ResetAttributes();
    const bool version40 = settings.contextVersion == 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, version40 ? 4 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, version40 ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG |
                                                  (settings.debugContext ? SDL_GL_CONTEXT_DEBUG_FLAG : 0));
    const int bits = settings.colorBits;
    // For example, 16 bits ask for 5-6-5 without alpha, 24 for 8-8-8 without alpha, and 32 for
    // 8-8-8-8.
    const int red = bits >= 24 ? 8 : 5, green = bits >= 24 ? 8 : 6, blue = bits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, bits >= 32 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, settings.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, settings.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, settings.samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, settings.samples > 1 ? settings.samples : 0);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, settings.srgb ? 1 : 0);
}

bool ApplicationSDL::switchToFullscreenMode() {
    // Only a mode the display really offers counts: SDL would otherwise pick the closest one and the
    // show would render at a size nobody asked for.
    const int display = 0;
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
        // Counts storage bytes, not used colour bits: a mode with 8-8-8 colour padded to four
        // bytes gives 32 and matches the default colorBits.
        const int bits = static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8;
        if (mode.w != settings.width || mode.h != settings.height || bits != settings.colorBits) continue;
        if (SDL_SetWindowDisplayMode(window, &mode) != 0) return false;
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return false;
}

bool ApplicationSDL::createWindow() {
    if (!videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        videoStarted = true;
    }
    SDL_DisableScreenSaver();
    // SDL chooses the window's pixel format from these attributes, so they must be set before
    // SDL_CreateWindow().
    applyContextAttributes();

    // The window stays hidden until its context exists, so a failed attempt never appears on
    // screen.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!settings.fullscreen) {
        if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
        if (settings.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    const int position = settings.fullscreen ? 0 : SDL_WINDOWPOS_UNDEFINED;
    window = SDL_CreateWindow(settings.title.c_str(), position, position, settings.width, settings.height, flags);
    if (!window) return false;

    if (settings.fullscreen && !switchToFullscreenMode()) {
        settings.fullscreen = false;
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        // Both properties were left out of the creation flags for a full-screen request, so the
        // windowed fallback applies them here.
        if (settings.alwaysOnTop) SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
        if (settings.resizable) SDL_SetWindowResizable(window, SDL_TRUE);
    }

    glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        SDL_DestroyWindow(window);
        // A null pointer here lets init() try again with another driver and keeps destroyWindow()
        // from destroying the window twice.
        window = nullptr;
        return false;
    }

    SDL_ShowWindow(window);
    if (!settings.showCursor) SDL_ShowCursor(SDL_DISABLE);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    // This call comes before GLEW is initialised and before load(), so an override of resize()
    // can't yet rely on GL entry points loaded by GLEW or on loaded content.
    resize(width, height);
    // A real mode change takes the display a moment to settle.
    if (settings.fullscreen) SDL_Delay(2000);
    return true;
}

void ApplicationSDL::destroyContext() {
    if (!glContext) return;
    // Uses the window, so destroyContext() has to come before destroyWindow().
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(glContext);
    glContext = nullptr;
}

void ApplicationSDL::destroyWindow() {
    if (!window) return;
    // SDL's cursor visibility isn't tied to one window, so what createWindow() hid is shown again
    // here.
    if (!settings.showCursor) SDL_ShowCursor(SDL_ENABLE);
    SDL_DestroyWindow(window);
    window = nullptr;
}

}  // namespace greyfern
