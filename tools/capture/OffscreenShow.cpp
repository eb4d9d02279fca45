#include "OffscreenShow.h"

#include <SDL2/SDL.h>
#include <pthread.h>
#include <sched.h>

#include <cstring>

#include "engine/core/LoadReport.h"
#include "engine/gpu/Device.h"

namespace selvara {

namespace {

// The processors the capture was started on (every one, or those a `taskset` gave it), read before
// anything runs.
const cpu_set_t startingProcessors = [] {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof(cpus), &cpus) != 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &cpus);
    return cpus;
}();

// The application frame keeps the show on the first processor for steady timing. A capture is not
// real time and the software rasteriser's threads inherit the mask, so it gets the processors it
// was started on back.
void allowEveryProcessor() { pthread_setaffinity_np(pthread_self(), sizeof(startingProcessors), &startingProcessors); }

}  // namespace

OffscreenShow::OffscreenShow(int32_t width, int32_t height)
    : frameWidth(width), frameHeight(height), rgba(static_cast<size_t>(width) * height * 4) {
    allowEveryProcessor();
}

OffscreenShow::~OffscreenShow() {
    if (opened) shutdown();
}

bool OffscreenShow::setup() {
    settings = presetSettings();
    settings.width = frameWidth;
    settings.height = frameHeight;
    settings.fullscreen = false;
    settings.vsync = false;
    settings.alwaysOnTop = false;
    settings.resizable = false;
    settings.showCursor = true;
    return true;
}

bool OffscreenShow::open() {
    setup();
    if (!init()) {
        failure = "no OpenGL 3.3 window could be opened (is there a display? try xvfb-run)";
        return false;
    }
    opened = true;
    if (!loaded) {
        // The show's load records why it failed; the capture says it itself.
        const std::vector<std::string>& problems = greyfern::LoadReport::problems();
        failure = "the show did not load: ";
        failure += problems.empty() ? "no file was named as the cause" : problems.front();
        for (size_t i = 1; i < problems.size(); ++i) failure += "\n  " + problems[i];
        return false;
    }
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(windowHandle()), &drawableWidth, &drawableHeight);
    if (drawableWidth != frameWidth || drawableHeight != frameHeight) {
        failure = "the window's framebuffer is " + std::to_string(drawableWidth) + "x" + std::to_string(drawableHeight) +
                  ", not the frame size";
        return false;
    }
    return true;
}

bool OffscreenShow::load() {
    // Nobody watches: the window only lends its framebuffer.
    SDL_HideWindow(static_cast<SDL_Window*>(windowHandle()));
    greyfern::LoadReport::clear();
    loaded = createDevice();
    if (loaded) {
        showDevice()->resetState();
        loaded = loadShow();
    }
    // A failed load is reported by open(): the frame's start-up message box would wait for a click
    // that never comes on a headless machine.
    return true;
}

bool OffscreenShow::render(float beat, float frameTime) { return renderFrame(beat, frameTime); }

void OffscreenShow::readFrame(std::vector<uint8_t>& rgb) {
    // The composite ends every frame on the window's framebuffer; the device reads what it holds.
    showDevice()->bindFramebuffer(nullptr);
    showDevice()->readPixels(frameWidth, frameHeight, rgba);

    rgb.resize(static_cast<size_t>(frameWidth) * frameHeight * 3);
    const size_t rowPixels = static_cast<size_t>(frameWidth);
    for (int32_t y = 0; y < frameHeight; ++y) {
        const uint8_t* from = rgba.data() + static_cast<size_t>(frameHeight - 1 - y) * rowPixels * 4;
        uint8_t* to = rgb.data() + static_cast<size_t>(y) * rowPixels * 3;
        for (size_t x = 0; x < rowPixels; ++x) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            from += 4;
            to += 3;
        }
    }
}

}  // namespace selvara
