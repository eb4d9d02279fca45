#pragma once
// The application frame on SDL2: one window with an OpenGL 3.3 core, forward-compatible context, the
// main loop (at most one window event per iteration, then exactly one frame and a buffer swap) and the
// translation of SDL's input events into the engine's notifications. The calling thread of the
// constructor becomes the program's only rendering thread; everything here runs on it.
#include <SDL2/SDL.h>

#include "app/Application.h"

namespace greyfern {

class ApplicationSDL : public Application {
public:
    ApplicationSDL();
    ~ApplicationSDL() override;

    bool run() override;
    bool init() override;
    void shutdown() override;
    bool pumpMessages() override;
    void swapBuffers() override;
    void close() override;
    void* windowHandle() override { return window; }

    // Caption of every start-up message box.
    static constexpr const char* MessageCaption = "Greyfern";
    // Shows a start-up failure to the user: a warning box over the window (when a display exists)
    // and the same text on stderr.
    void showStartupMessage(const char* text);

protected:
    // Window plus context: true leaves the window shown, the context current and resize() called
    // once with the client size. A full-screen request the display cannot honour clears the
    // fullscreen flag and opens a window of the requested client size instead.
    bool createWindow();
    void destroyContext();
    void destroyWindow();

private:
    bool switchToFullscreenMode();
    void applyContextAttributes() const;
    bool checkContext();
    void dispatch(const SDL_Event& event);

    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    bool videoStarted = false;
};

}  // namespace greyfern
