#include "demo/Selvara.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/KeyCodes.h"
#include "app/SetupDialog.h"
#include "demo/DataFolder.h"
#include "demo/LiveReload.h"
#include "demo/PartFactory.h"
#include "demo/Rehearsal.h"
#include "demo/RehearsalOverlay.h"
#include "demo/SharedResources.h"
#include "demo/Timeline.h"
#include "engine/core/LoadReport.h"
#include "engine/resources/DataManifest.h"
#include "engine/gpu/Device.h"
#include "engine/resources/PNGWriter.h"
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

namespace {
std::string& dataFolderParent() {
    static std::string folder;
    return folder;
}
}  // namespace

void Selvara::setDataFolderParent(const std::string& folder) {
    dataFolderParent() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string Selvara::resolveDataPath(const char* path) {
    if (!dataFolderParent().empty()) return dataFolderParent() + path;
    const std::string executableDirectory = runningExecutableDirectory();
    // Without a data folder anywhere, paths name the place beside the executable.
    const std::string found = findDataFolderParent(executableDirectory);
    return (found.empty() ? executableDirectory : found) + path;
}

bool Selvara::setup() {
    ApplicationSettings working = presetSettings();
    if (options.fullscreen) working.fullscreen = *options.fullscreen;
    if (options.vsync) working.vsync = *options.vsync;
    if (options.hasSize()) {
        working.width = options.width;
        working.height = options.height;
    }
    if (!options.dialog) {
        settings = working;
        return true;
    }
    const int outcome = greyfern::showSetupDialog(working);
    // Whatever happened, the show runs with what the dialog left in the working copy: the choices
    // after "Run", the preset after "Cancel" or when no dialog could be shown.
    settings = working;
    return outcome != 0;
}

template <typename Stage>
bool Selvara::stage(const char* name, Stage&& run) {
    const Uint64 start = SDL_GetPerformanceCounter();
    const bool ok = run();
    if (options.verbose) {
        const double ms = static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        std::fprintf(stderr, "selvara: loaded %s in %.0f ms%s\n", name, ms, ok ? "" : " (failed)");
    }
    return ok;
}

bool Selvara::load() {
    greyfern::LoadReport::clear();
    if (checking) {
        checkLoaded = loadForCheck();
        // The check reports for itself; the start-up box would wait for a click nobody gives.
        return true;
    }
    if (options.verbose) {
        const Uint32 flags = SDL_GetWindowFlags(static_cast<SDL_Window*>(windowHandle()));
        std::fprintf(stderr, "selvara: video driver %s, %s\n", SDL_GetCurrentVideoDriver(),
                     flags & SDL_WINDOW_FULLSCREEN ? "full screen" : "in a window");
    }
    const bool loaded = [&] {
        if (!stage("the loading screen", [&] { return createLoadingScreen(); })) return false;
        if (!createDevice()) return false;
        resetDevice();
        fadeLoadingScreen(true);

        // The last faded-in frame stays on screen while everything else loads.
        if (!options.mute) {
            if (!stage("the soundtrack", [&] { return openSoundtrack(); })) return false;
            song->setTempo(BeatsPerMinute, BeatsPerMs);
        }
        if (!loadShow()) return false;

        fadeLoadingScreen(false);
        releaseLoadingScreen();
        return true;
    }();
    if (!loaded) {
        // The box says the load failed; the first problem recorded says why.
        const auto& problems = greyfern::LoadReport::problems();
        if (!problems.empty()) std::fprintf(stderr, "%s\n", problems.front().c_str());
        return false;
    }

    lastCounter = static_cast<int64_t>(SDL_GetPerformanceCounter());
    counterFrequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    rateCounter = lastCounter;
    frameTime = 0.0;
    ending = false;
    if (options.rehearse) startRehearsal();
    startClock(static_cast<float>(options.fromBeat));
    return true;
}

bool Selvara::loadShow() {
    initializeNoiseTables();
    // The parts are built on the shared resources: without them they are not loaded at all. Past
    // that, a check goes on after a failing part so that it can name every broken file.
    const size_t before = greyfern::LoadReport::problems().size();
    if (!stage("the shared resources", [&] { return createSharedResources(); })) {
        // Every failure is told with a reason, even one no loader put into words.
        if (greyfern::LoadReport::problems().size() == before)
            greyfern::LoadReport::problem("shared resources", "did not load");
        return false;
    }
    registerParts();
    if (!stage("the parts", [&] { return loadEveryPart(); })) return false;
    resetDevice();
    return true;
}

bool Selvara::loadEveryPart() {
    bool ok = true;
    for (const PartEntry& entry : registeredParts()) {
        const size_t before = greyfern::LoadReport::problems().size();
        if (entry.part->load()) continue;
        ok = false;
        // A part that failed without saying why is named with the files it is built from.
        if (greyfern::LoadReport::problems().size() == before) {
            const PartInfo* info = nullptr;
            for (const PartInfo& row : PartTable)
                if (entry.name == row.name) info = &row;
            if (info)
                greyfern::LoadReport::problem(info->sceneFile, entry.name + " cannot be built from it and " +
                                                                   info->dataFile);
            else
                greyfern::LoadReport::problem(entry.name, "the part did not load");
        }
        // The show stops at its first failure; a check goes on to name every broken file.
        if (!checking) return false;
    }
    return ok;
}

bool Selvara::loadForCheck() {
    // Nobody watches a check: the window only lends its context.
    SDL_HideWindow(static_cast<SDL_Window*>(windowHandle()));
    bool ok = createLoadingScreen();
    if (!ok && greyfern::LoadReport::problems().empty())
        greyfern::LoadReport::problem("data/loading", "the loading screen did not load");
    createDevice();
    resetDevice();
    soundDevice = new greyfern::SoundDevice();
    if (soundDevice->initialize(44100)) {
        soundDevice = nullptr;
        ok = openSoundtrack() && ok;
    } else {
        // Without a device the song cannot be opened; its file can still be looked for.
        std::fprintf(stderr, "selvara: no sound device, so the soundtrack was only looked for\n");
        std::error_code error;
        if (!std::filesystem::exists(resolveDataPath(Soundtrack), error)) {
            greyfern::LoadReport::problem(Soundtrack, "is missing");
            ok = false;
        }
    }
    ok = loadShow() && ok;
    releaseLoadingScreen();
    return ok;
}

int Selvara::checkData() {
    checking = true;
    settings = presetSettings();
    settings.fullscreen = false;
    settings.vsync = false;
    settings.alwaysOnTop = false;
    settings.width = options.hasSize() ? options.width : 320;
    settings.height = options.hasSize() ? options.height : 200;
    // First the folder against the content tool's list of what it made, then the load as the show
    // runs it, which names what fails to load.
    const std::vector<std::string> differences = greyfern::DataManifest::check(resolveDataPath(""));
    for (const std::string& difference : differences) std::printf("%s\n", difference.c_str());
    std::fflush(stdout);
    if (!init()) {
        std::fprintf(stderr, "selvara: no OpenGL 3.3 window could be opened (is there a display?)\n");
        return 1;
    }
    shutdown();
    for (const std::string& problem : greyfern::LoadReport::problems()) std::printf("%s\n", problem.c_str());
    if (!checkLoaded && greyfern::LoadReport::problems().empty())
        std::printf("the show did not load, and no file was named as the cause\n");
    if (checkLoaded && differences.empty()) std::printf("selvara: every file loaded\n");
    if (checkLoaded && !differences.empty())
        std::printf("selvara: every file loaded, but the data folder is not the one the content tool made\n");
    std::fflush(stdout);
    return checkLoaded && differences.empty() ? 0 : 1;
}

void Selvara::unload() {
    // A load that failed behind the loading screen leaves it standing.
    releaseLoadingScreen();
    liveReload = nullptr;
    overlay = nullptr;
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

    const float beat = clockBeat();
    if (song) song->update(SongBufferMs);
    if (options.verbose) reportFrame(beat);
    // Paused, the picture holds still: the same beat with no time passing.
    const float passed = paused ? 0.0f : static_cast<float>(frameTime);
    rehearseBeforeFrame();
    const bool drawn = beat < static_cast<float>(options.toBeat) && !songEnded() && renderFrame(beat, passed);
    if (drawn) rehearseAfterFrame(beat);
    if (!drawn) {
        if (options.verbose && !ending)
            std::fprintf(stderr, "selvara: the show ends at beat %.1f\n", static_cast<double>(beat));
        ending = true;
        close();
    }
}

bool Selvara::songEnded() const {
    // A song shorter than the show stops its position at its length, short of the last beat (and the
    // position heard lags the handed one by the device's latency): the show ends with the song. The
    // last device frame of a resampled song may round down by less than a millisecond.
    return song && !paused && song->positionSeconds() + 0.001 >= song->lengthSeconds();
}

float Selvara::clockBeat() const {
    if (paused) return pausedBeat;
    // Started or sought past the beginning, the picture waits at that beat until its sound is heard,
    // rather than showing the moment before it.
    if (song) return clockStart > 0.0f ? std::max(song->beatPosition(), clockStart) : song->beatPosition();
    const double seconds = static_cast<double>(static_cast<int64_t>(SDL_GetPerformanceCounter()) - clockCounter) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
    return clockStart + static_cast<float>(seconds * 1000.0 * static_cast<double>(BeatsPerMs));
}

void Selvara::startClock(float beat) {
    paused = false;
    clockStart = beat;
    clockCounter = static_cast<int64_t>(SDL_GetPerformanceCounter());
    if (song) song->play(static_cast<double>(beat) / (1000.0 * static_cast<double>(BeatsPerMs)));
}

void Selvara::seek(float beat) {
    const float target = seekTarget(beat, static_cast<float>(options.toBeat));
    if (options.verbose) std::fprintf(stderr, "selvara: seek to beat %.1f\n", static_cast<double>(target));
    if (paused) {
        pausedBeat = target;
        return;
    }
    startClock(target);
}

void Selvara::togglePause() {
    if (paused) {
        if (options.verbose) std::fprintf(stderr, "selvara: playing from beat %.1f\n", static_cast<double>(pausedBeat));
        startClock(pausedBeat);
        return;
    }
    pausedBeat = clockBeat();
    if (song) song->stop();
    paused = true;
    if (options.verbose) std::fprintf(stderr, "selvara: paused at beat %.1f\n", static_cast<double>(pausedBeat));
}

void Selvara::reportFrame(float beat) {
    const int32_t part = partAt(beat);
    if (part != lastPart && part >= 0)
        std::fprintf(stderr, "selvara: part %s at beat %.1f\n", PartTable[size_t(part)].name, static_cast<double>(beat));
    lastPart = part;
    ++ratedFrames;
    const double seconds = static_cast<double>(lastCounter - rateCounter) / static_cast<double>(counterFrequency);
    if (seconds >= 5.0) {
        std::fprintf(stderr, "selvara: %.1f frames per second at beat %.1f\n", ratedFrames / seconds,
                     static_cast<double>(beat));
        ratedFrames = 0;
        rateCounter = lastCounter;
    }
}

void Selvara::startRehearsal() {
    liveReload = std::make_unique<LiveReload>();
    if (!liveReload->start())
        std::fprintf(stderr, "selvara: the data folder cannot be watched; F5 reloads whatever changed\n");
    reloadsSeen = 0;
    if (!options.overlay) return;
    overlay = std::make_unique<RehearsalOverlay>();
    const size_t before = greyfern::LoadReport::problems().size();
    if (overlay->load()) return;
    const auto& problems = greyfern::LoadReport::problems();
    std::fprintf(stderr, "selvara: rehearsing without the overlay: %s\n",
                 problems.size() > before ? problems[before].c_str() : "it did not load");
    overlay = nullptr;
}

// Reloads land between two frames; the song's decoder plays on meanwhile, so a slow one shows as a
// dropped frame and never as a gap in the sound.
void Selvara::rehearseBeforeFrame() {
    if (!liveReload) return;
    liveReload->applyWatched();
    if (liveReload->reloadCount() != reloadsSeen) {
        reloadsSeen = liveReload->reloadCount();
        resultCounter = lastCounter;
    }
}

void Selvara::rehearseAfterFrame(float beat) {
    if (!options.rehearse) return;
    const int32_t width = clientWidth > 0 ? clientWidth : settings.width;
    const int32_t height = clientHeight > 0 ? clientHeight : settings.height;
    // The show's own picture, before the overlay goes over it.
    if (saveNextFrame) {
        saveNextFrame = false;
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        device->bindFramebuffer(nullptr);
        device->readPixels(width, height, rgba);
        char name[64];
        std::snprintf(name, sizeof name, "selvara-frame-%03d.png", ++savedFrames);
        const std::string failure = greyfern::writeReadBackPng(name, rgba, width, height);
        if (failure.empty())
            std::fprintf(stderr, "selvara: saved the frame at beat %.2f to %s\n", static_cast<double>(beat), name);
        else
            std::fprintf(stderr, "selvara: %s: %s\n", name, failure.c_str());
    }
    if (!overlay || !liveReload) return;
    const double seconds = static_cast<double>(lastCounter) / static_cast<double>(counterFrequency);
    const double age = static_cast<double>(lastCounter - resultCounter) / static_cast<double>(counterFrequency);
    overlay->draw(*device, width, height, beat, seconds, liveReload->lastResult(), liveReload->lastFailed(),
                  reloadsSeen == 0 ? RehearsalOverlay::ResultSeconds : age);
}

bool Selvara::renderFrame(float beat, float frameTime) {
    resetDevice();
    clearFrame();
    return renderParts(*device, beat, frameTime);
}

void Selvara::keyDown(int key, int repeat) {
    if (!options.rehearse) return;
    const float beat = clockBeat();
    switch (key) {
        case greyfern::KeyLeft: seek(beat - RehearsalStepBeats); break;
        case greyfern::KeyRight: seek(beat + RehearsalStepBeats); break;
        case greyfern::KeyPageUp: seek(partStepTarget(beat, -1)); break;
        case greyfern::KeyPageDown: seek(partStepTarget(beat, 1)); break;
        case greyfern::KeyHome: seek(static_cast<float>(options.fromBeat)); break;
        case ' ': togglePause(); break;
        case greyfern::KeyF5:
            if (liveReload) liveReload->applyEverythingChanged();
            break;
        case greyfern::KeyF12: saveNextFrame = true; break;
        default: break;
    }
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
    if (!soundDevice->initialize(44100)) {
        greyfern::LoadReport::problem("sound device", "cannot be opened (--mute plays without one)");
        return false;
    }
    song = greyfern::Song::open(resolveDataPath(Soundtrack).c_str(), soundDevice);
    if (!song) {
        std::error_code error;
        const bool present = std::filesystem::exists(resolveDataPath(Soundtrack), error);
        greyfern::LoadReport::problem(Soundtrack, present ? "is not a readable MP3" : "is missing");
    }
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
    sizes.effectDivisor = options.effects.supersampling;
    if (!createRenderTextures(sizes)) return false;
    smallTargetWidth = sizes.smallTargetWidth;
    smallTargetHeight = sizes.smallTargetHeight;
    if (!checking)
        return createFramebuffers(sizes) && loadSharedPrograms() && loadSharedTextures() && loadSharedMeshes();
    bool ok = createFramebuffers(sizes);
    ok = loadSharedPrograms() && ok;
    ok = loadSharedTextures() && ok;
    return loadSharedMeshes() && ok;
}

// Every part under its row of the part table, in timeline order. A beat no registered part owns ends
// the show. Each part learns the effect switches before it loads.
void Selvara::registerParts() {
    for (int32_t id = 0; id < PartCount; ++id) {
        greyfern::Ref<Part> part = createPart(PartId(id));
        part->setEffects(options.effects);
        registerPart(PartId(id), part);
    }
}

}  // namespace selvara
