#pragma once
// The show as an application: fixes its settings (after the setup dialog), loads everything behind
// the loading screen, starts the soundtrack and turns the song position into the beat every frame.
// The show ends at the last beat (or the one --to names), when the song has played to its end, when no
// registered part owns the beat, when Esc is released or the window closes.
// Data is read from the data folder beside the executable, wherever the process was started.
#include <cstdint>
#include <string>

#include "app/ApplicationAdapter.h"
#include "demo/LoadingScreen.h"
#include "demo/PartTable.h"
#include "demo/SharedLists.h"
#include "demo/ShowOptions.h"
#include "engine/core/Ref.h"
#include "engine/sound/Song.h"
#include "engine/sound/SoundDevice.h"

namespace greyfern {
class Device;
}

namespace selvara {

class Selvara : public greyfern::ApplicationAdapter {
public:
    static constexpr const char* Title = "Selvara / Tollemark at 1891";
    static constexpr const char* Soundtrack = SoundtrackFile;
    static constexpr int32_t BeatsPerMinute = ShowTempo;
    static constexpr float BeatsPerMs = float(BeatsPerMinute) / 60000.0f;
    static constexpr float LastBeat = ShowLastBeat;
    static constexpr int FadeSteps = 32;
    static constexpr int FadeStepMs = 25;
    // How much decoded sound the song keeps ahead of the device, asked for once a frame.
    static constexpr int SongBufferMs = 200;

    Selvara();
    ~Selvara() override;

    // How this run opens and plays (the command line); the defaults are the show's usual start.
    void setOptions(const ShowOptions& chosen) { options = chosen; }
    // Which switchable effects the parts draw (all of them unless the options turned some off).
    void setEffects(const EffectSwitches& chosen) { options.effects = chosen; }
    // Loads everything the show loads in a hidden window, prints one line per problem on stdout and
    // returns the exit status: 0 when every file loaded, 1 otherwise.
    int checkData();

    bool setup() override;
    bool load() override;
    void unload() override;
    void frame() override;
    void keyDown(int key, int repeat) override;
    void keyUp(int key, int repeat) override;
    void resize(int width, int height) override;

    // The settings the show starts from before the dialog: the engine's defaults, then its own.
    static greyfern::ApplicationSettings presetSettings();
    // path (relative to the data folder's parent) resolved beside the executable, or in the folder
    // given to setDataFolderParent.
    static std::string resolveDataPath(const char* path);
    // Reads data from <folder>/data instead of the executable's (a test's copy of the data folder);
    // an empty folder goes back to the executable's. The files the show names relative to the working
    // directory follow only when the process works in that folder too.
    static void setDataFolderParent(const std::string& folder);

protected:
    // What an offscreen renderer of the show (the capture tool) shares with load and frame, so that
    // it draws exactly what the show draws. loadShow is the part of the load sequence that needs no
    // window or sound: noise tables, shared resources, the part table and loading the parts; the
    // device must exist. renderFrame is the frame after the clock: device reset, clear, then the
    // timeline at beat and frameTime into the window's framebuffer; false once no part owns the beat.
    bool createDevice();
    bool loadShow();
    bool renderFrame(float beat, float frameTime);
    const greyfern::Ref<greyfern::Device>& showDevice() const { return device; }
    // Registers every part of the show on the timeline, in timeline order.
    void registerParts();
    // Fades the loading screen in or out over FadeSteps frames; a test that loads the show many times
    // may skip the wait.
    virtual void fadeLoadingScreen(bool in);

private:
    bool createLoadingScreen();
    void drawLoadingScreen(float level);
    void releaseLoadingScreen();
    void resetDevice();
    void clearFrame();
    bool openSoundtrack();
    void initializeNoiseTables();
    bool createSharedResources();
    // Loads the registered parts in timeline order; a check goes on past a part that fails.
    bool loadEveryPart();
    bool loadForCheck();
    void clearRegistries();
    // The beat clock: the song's position, or the performance counter when muted; held while paused.
    float clockBeat() const;
    // True once the playing song has handed its last sample to the device.
    bool songEnded() const;
    void startClock(float beat);
    void seek(float beat);
    void togglePause();
    void reportFrame(float beat);
    // Runs one load stage, timing it under --verbose.
    template <typename Stage>
    bool stage(const char* name, Stage&& run);

    greyfern::Ref<greyfern::SoundDevice> soundDevice;
    greyfern::Ref<greyfern::Song> song;
    greyfern::Ref<greyfern::Device> device;
    int64_t lastCounter = 0;
    int64_t counterFrequency = 0;
    double frameTime = 0.0;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t smallTargetWidth = 0;
    int32_t smallTargetHeight = 0;
    greyfern::Ref<LoadingScreen> loadingScreen;

    ShowOptions options;
    bool checking = false;
    bool checkLoaded = false;
    // Muted clock: the beat at clockCounter.
    int64_t clockCounter = 0;
    float clockStart = 0.0f;
    bool paused = false;
    float pausedBeat = 0.0f;
    // --verbose: the part last entered and the frames counted since rateCounter.
    int32_t lastPart = -2;
    int32_t ratedFrames = 0;
    int64_t rateCounter = 0;
    // The show has reached its end and asked the window to close.
    bool ending = false;
};

}  // namespace selvara
