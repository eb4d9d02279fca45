#pragma once
// The abstract application: one life cycle (setup, init, main loop, shutdown) and the notifications a
// window delivers. A platform class implements the window side (run, init, the loop, presenting); a
// concrete application fills setup, load, unload, frame and resize. Used from the main thread only.
#include "app/ApplicationSettings.h"

namespace greyfern {

class Application {
public:
    virtual ~Application() = default;

    // The whole life cycle: setup, init, the main loop, shutdown and teardown. False when setup or
    // init gave up.
    virtual bool run() = 0;
    // Window, context, start-up checks, then load().
    virtual bool init() = 0;
    // unload(), then the platform's per-run buffers.
    virtual void shutdown() = 0;
    // Handles at most one pending window event; false means the loop must stop.
    virtual bool pumpMessages() = 0;
    // Presents the back buffer when a window and a context exist.
    virtual void swapBuffers() = 0;
    // Asks the loop to end after the current frame; may be called at any time.
    virtual void close() = 0;
    // The native window (null before init).
    virtual void* windowHandle() = 0;

    // Fills settings; false ends the program before any window exists.
    virtual bool setup() = 0;
    // Loads everything; false makes init report "Failed to load demo".
    virtual bool load() = 0;
    // Releases everything load made; also runs after a failed load.
    virtual void unload() = 0;
    // Renders one frame into the back buffer.
    virtual void frame() = 0;

    virtual void mouseMove(int x, int y) = 0;
    virtual void mouseDown(int x, int y, int button) = 0;
    virtual void mouseUp(int x, int y, int button) = 0;
    virtual void keyDown(int key, int repeat) = 0;
    virtual void keyUp(int key, int repeat) = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual void resize(int width, int height) = 0;

    ApplicationSettings settings;
};

}  // namespace greyfern
