#include "demo/Selvara.h"

#include <SDL2/SDL.h>

#include "app/KeyCodes.h"
#include "app/SetupDialog.h"
#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "demo/parts/AllIsBlack.h"
#include "demo/parts/Churchbells.h"
#include "demo/parts/Hexagons.h"
#include "demo/parts/Intro.h"
#include "demo/parts/SpikeRoom.h"
#include "engine/gpu/Device.h"
#include "engine/resources/Registry.h"
#include "render/GradientNoise.h"

namespace selvara {

using greyfern::ApplicationSettings;

Selvara::Selvara() = default;

Selvara::~Selvara() {
    loadingScreen = nullptr;
    device = nullptr;
    song = nullptr;
    soundDevice = nullptr;
}

ApplicationSettings Selvara::presetSettings() {
    ApplicationSettings preset;
    preset.resetToDefaults();
    preset.title = Title;
    preset.width = 1280;
    preset.height = 800;
    preset.fullscreen = true;
    preset.vsync = true;
    return preset;
}

std::string Selvara::resolveDataPath(const char* path) {
    std::string resolved;
    if (char* base = SDL_GetBasePath()) {
        resolved = base;
        SDL_free(base);
    }
    return resolved + path;
}

bool Selvara::setup() {
    ApplicationSettings working = presetSettings();
    const int outcome = greyfern::showSetupDialog(working);
    // Whatever happened, the show runs with what the dialog left in the working copy: the choices
    // after "Run", the preset after "Cancel" or when no dialog could be shown.
    settings = working;
    return outcome != 0;
}

bool Selvara::load() {
    if (!createLoadingScreen()) return false;
    if (!createDevice()) return false;
    resetDevice();
    fadeLoadingScreen(true);

    // The last faded-in frame stays on screen while everything else loads.
    if (!openSoundtrack()) return false;
    song->setTempo(BeatsPerMinute, BeatsPerMs);
    if (!loadShow()) return false;

    fadeLoadingScreen(false);
    releaseLoadingScreen();

    lastCounter = static_cast<int64_t>(SDL_GetPerformanceCounter());
    counterFrequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    frameTime = 0.0;
    song->play();
    return true;
}

bool Selvara::loadShow() {
    initializeNoiseTables();
    if (!createSharedResources()) return false;
    registerParts();
    if (!loadParts()) return false;
    resetDevice();
    return true;
}

void Selvara::unload() {
    unloadParts();
    clearRegistries();
    song = nullptr;
    soundDevice = nullptr;
    device = nullptr;
}

void Selvara::frame() {
    const int64_t now = static_cast<int64_t>(SDL_GetPerformanceCounter());
    const int64_t delta = now - lastCounter;
    lastCounter = now;
    frameTime = static_cast<double>(delta) / static_cast<double>(counterFrequency);

    const float beat = song->beatPosition();
    song->update(SongBufferMs);
    if (!renderFrame(beat, static_cast<float>(frameTime))) close();
}

bool Selvara::renderFrame(float beat, float frameTime) {
    resetDevice();
    clearFrame();
    return renderParts(*device, beat, frameTime);
}

void Selvara::keyUp(int key, int repeat) {
    if (key == greyfern::KeyEscape) close();
}

void Selvara::resize(int width, int height) {
    clientWidth = width;
    clientHeight = height;
}

void Selvara::fadeLoadingScreen(bool in) {
    for (int i = 0; i < FadeSteps; ++i) {
        const float step = static_cast<float>(static_cast<double>(i) / (FadeSteps - 1));
        drawLoadingScreen(in ? step : 1.0f - step);
        swapBuffers();
        SDL_Delay(FadeStepMs);
    }
}

bool Selvara::openSoundtrack() {
    soundDevice = new greyfern::SoundDevice();
    if (!soundDevice->initialize(44100)) return false;
    song = greyfern::Song::open(resolveDataPath(Soundtrack).c_str(), soundDevice);
    return static_cast<bool>(song);
}

bool Selvara::createDevice() {
    device = new greyfern::Device();
    return true;
}

void Selvara::resetDevice() { device->resetState(); }

void Selvara::clearFrame() {
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    device->clear(black, 1.0f, 0);
}

void Selvara::clearRegistries() {
    greyfern::TextureRegistry::clear();
    greyfern::FramebufferRegistry::clear();
    greyfern::ProgramRegistry::clear();
    greyfern::MeshRegistry::clear();
}

bool Selvara::createLoadingScreen() {
    loadingScreen = new LoadingScreen();
    return loadingScreen->load();
}

void Selvara::drawLoadingScreen(float level) { loadingScreen->draw(*device, level); }

void Selvara::releaseLoadingScreen() { loadingScreen = nullptr; }

void Selvara::initializeNoiseTables() { initNoiseTables(); }

bool Selvara::createSharedResources() {
    RenderTargetSizes sizes;
    sizes.width = settings.width;
    sizes.height = settings.height;
    sizes.clientWidth = clientWidth;
    sizes.clientHeight = clientHeight;
    if (!createRenderTextures(sizes)) return false;
    smallTargetWidth = sizes.smallTargetWidth;
    smallTargetHeight = sizes.smallTargetHeight;
    return createFramebuffers(sizes) && loadSharedPrograms() && loadSharedTextures() && loadSharedMeshes();
}

// Every part under its row of the part table, in timeline order. A beat no registered part owns ends
// the show.
void Selvara::registerParts() {
    registerPart(PartId::Intro, greyfern::Ref<Part>(new Intro));
    registerPart(PartId::Churchbells, greyfern::Ref<Part>(new Churchbells));
    registerPart(PartId::SpikeRoom, greyfern::Ref<Part>(new SpikeRoom));
    registerPart(PartId::AllIsBlack, greyfern::Ref<Part>(new AllIsBlack));
    registerPart(PartId::Hexagons, greyfern::Ref<Part>(new Hexagons));
}

}  // namespace selvara
