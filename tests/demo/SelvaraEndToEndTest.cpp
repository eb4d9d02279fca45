// Runs the show's executable as a user would, on a virtual display of its own, and drives its windows
// with xdotool: the setup dialog, the message box and the show's window.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demo/parts/PartDataLayout.h"
#include "engine/animation/Envelope.h"
#include "engine/core/Ref.h"
#include "engine/resources/DataManifest.h"
#include "support/Mp3Writer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* WindowTitle = "Selvara / Tollemark at 1891";
using Clock = std::chrono::steady_clock;

std::string buildFolder() {
    char executable[PATH_MAX] = {};
    if (readlink("/proc/self/exe", executable, sizeof(executable) - 1) <= 0) return ".";
    return fs::path(executable).parent_path().string();
}

// An Xvfb server of the test's own, so that no other test's windows get in the way.
class PrivateDisplay {
public:
    PrivateDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        server = fork();
        if (server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&waiting, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~PrivateDisplay() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    std::string name;

private:
    pid_t server = -1;
};

struct Window {
    std::string id;
    std::string title;
    int width = 0, height = 0, x = 0, y = 0;
};

class ShowRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(display.name.empty()) << "Xvfb did not start";
        char pattern[] = "/tmp/selvara-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::create_directories(folder + "/data");
        fs::copy_file(buildFolder() + "/selvara", folder + "/selvara");
        // Everything the show loads but the soundtrack, which each test places (or leaves out) itself.
        for (const fs::directory_entry& entry : fs::directory_iterator(buildFolder() + "/data")) {
            if (entry.path().filename() == "Selvara-Skaldmere.mp3") continue;
            fs::create_symlink(entry.path(), folder + "/data/" + entry.path().filename().string());
        }
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(folder);
    }

    // The folder then is one the content tool could have made with a shorter song: its manifest
    // lists that song.
    void placeSoundtrack(double seconds) {
        ASSERT_TRUE(selvara::test::writeToneMp3(folder + "/data/Selvara-Skaldmere.mp3", seconds));
        fs::remove(folder + "/data/" + greyfern::DataManifest::FileName);
        ASSERT_TRUE(greyfern::DataManifest::write(folder + "/data"));
    }

    // Started from another working directory, so that only the executable's own folder can lead it
    // to its data.
    void start(bool withDisplay = true, const std::vector<std::string>& args = {}) {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("SDL_AUDIODRIVER=", 0) == 0) continue;
            variables.push_back(variable);
        }
        if (withDisplay) variables.push_back("DISPLAY=" + display.name);
        variables.push_back("SDL_AUDIODRIVER=dummy");
        variables.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, (folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, (folder + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, "/");
        const std::string program = folder + "/selvara";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    std::string shell(const std::string& command) const {
        std::string output;
        FILE* pipe = popen(("DISPLAY=" + display.name + " " + command + " 2>/dev/null").c_str(), "r");
        if (!pipe) return output;
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, read);
        pclose(pipe);
        return output;
    }

    // Top-level windows with the title, as the server lists them (xdotool cannot read the names of
    // every toolkit's windows).
    std::vector<Window> windowsNamed(const std::string& title) const {
        std::vector<Window> found;
        std::istringstream tree(shell("xwininfo -root -children"));
        for (std::string text; std::getline(tree, text);) {
            // Lines read: 0x600002 "Title": (class)  WIDTHxHEIGHT+X+Y  +X+Y
            const size_t id = text.find("0x");
            const size_t open = text.find('"');
            const size_t close = text.rfind("\": (");
            if (id == std::string::npos || open == std::string::npos || close == std::string::npos || close <= open)
                continue;
            if (text.compare(open + 1, close - open - 1, title) != 0 || close - open - 1 != title.size()) continue;
            const size_t geometry = text.find(')', close);
            Window window;
            window.id = text.substr(id, text.find(' ', id) - id);
            window.title = title;
            if (geometry == std::string::npos ||
                std::sscanf(text.c_str() + geometry + 1, " %dx%d+%d+%d", &window.width, &window.height, &window.x,
                            &window.y) != 4)
                continue;
            // Toolkits keep small unmapped helper windows under the same name.
            if (window.width > 50 && window.height > 50 && viewable(window)) found.push_back(window);
        }
        return found;
    }

    bool viewable(const Window& window) const {
        return shell("xwininfo -id " + window.id).find("Map State: IsViewable") != std::string::npos;
    }

    bool running() {
        if (pid <= 0) return false;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exitStatus = status;
            pid = -1;
            return false;
        }
        return true;
    }

    std::optional<Window> waitForWindow(const std::string& title, const std::function<bool(const Window&)>& accept,
                                        int seconds) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline && running()) {
            for (const Window& window : windowsNamed(title))
                if (accept(window)) return window;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    std::optional<Window> waitForDialog() {
        return waitForWindow(WindowTitle, [](const Window& w) { return w.width < 800; }, 180);
    }

    // A window may be mapped a moment before it listens to keys: press again until it is gone.
    void press(const Window& window, const char* key) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline && running()) {
            shell("xdotool windowfocus --sync " + window.id);
            shell(std::string("xdotool key ") + key);
            for (int i = 0; i < 30 && running(); ++i) {
                if (!viewable(window)) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }

    // Waits for the program to end, noting every window of the show's size seen meanwhile.
    bool waitForExit(int seconds, const std::function<void()>& whileRunning = nullptr) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (!running()) return true;
            if (whileRunning) whileRunning();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string errors() const { return readAll(folder + "/stderr.txt"); }
    std::string output() const { return readAll(folder + "/stdout.txt"); }
    static std::string readAll(const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Runs the program with args to its end; its exit status, or -1 when it did not end in time.
    int runToEnd(const std::vector<std::string>& args, int seconds = 300) {
        start(true, args);
        if (!waitForExit(seconds) || !WIFEXITED(exitStatus)) return -1;
        return WEXITSTATUS(exitStatus);
    }

    // Makes data/<relative> a file of the test's own: the folders on its way become real folders of
    // links, so that the build's data stays untouched.
    std::string ownCopy(const std::string& relative) {
        fs::path inside = folder + "/data";
        fs::path original = buildFolder() + "/data";
        for (const fs::path& part : fs::path(relative)) {
            inside /= part;
            original /= part;
            if (!fs::is_symlink(inside)) continue;
            fs::remove(inside);
            if (fs::is_directory(original)) {
                fs::create_directory(inside);
                for (const fs::directory_entry& entry : fs::directory_iterator(original))
                    fs::create_symlink(entry.path(), inside / entry.path().filename());
            } else {
                fs::copy_file(original, inside);
            }
        }
        return inside.string();
    }

    void screenshot(const Window& window, const std::string& path) {
        shell("xdotool mousemove 0 0");
        fs::create_directories(fs::path(path).parent_path());
        shell("ffmpeg -loglevel error -y -f x11grab -video_size " + std::to_string(window.width) + "x" +
              std::to_string(window.height) + " -i " + display.name + "+" + std::to_string(window.x) + "," +
              std::to_string(window.y) + " -frames:v 1 " + path);
    }

    PrivateDisplay display;
    std::string folder;
    pid_t pid = -1;
    int exitStatus = -1;
};

bool showWindow(const Window& w) { return w.width == 1280 && w.height == 800; }

TEST_F(ShowRun, EscInTheSetupDialogEndsWithoutOpeningTheShowsWindow) {
    start();
    const std::optional<Window> dialog = waitForDialog();
    ASSERT_TRUE(dialog) << errors();
    // Let the dialog finish drawing, then keep a picture of it beside the tests.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    screenshot(*dialog, buildFolder() + "/screenshots/setup-dialog.png");
    press(*dialog, "Escape");
    bool sawShowWindow = false;
    ASSERT_TRUE(waitForExit(60, [&] { sawShowWindow |= !windowsNamed(WindowTitle).empty() && showWindow(windowsNamed(WindowTitle).front()); }));
    ASSERT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);
    EXPECT_FALSE(sawShowWindow);
    // Without a soundtrack, a window would have led to "Failed to load demo".
    EXPECT_EQ(errors(), "");
}

TEST_F(ShowRun, EnterInTheSetupDialogStartsTheShowAndReleasingEscEndsIt) {
    // Longer than the test waits: the show ends with its song, and here Esc must be what ends it.
    placeSoundtrack(240.0);
    start();
    const std::optional<Window> dialog = waitForDialog();
    ASSERT_TRUE(dialog) << errors();
    press(*dialog, "Return");
    // No mode of the virtual display is 1280 × 800, so the preset full screen falls back to a window
    // of exactly the chosen size.
    const std::optional<Window> show = waitForWindow(WindowTitle, showWindow, 180);
    ASSERT_TRUE(show) << errors();
    // Loading runs behind the loading screen; Esc acts once the show's frames run, on its release.
    std::this_thread::sleep_for(std::chrono::seconds(20));
    press(*show, "Escape");
    ASSERT_TRUE(waitForExit(180, [&] { press(*show, "Escape"); })) << errors();
    ASSERT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);
    EXPECT_EQ(errors(), "") << "a 3.3 core context, GLEW and the soundtrack were all there";
}

TEST_F(ShowRun, MissingSoundtrackReportsFailedToLoadAndExitsWithZero) {
    start();
    const std::optional<Window> dialog = waitForDialog();
    ASSERT_TRUE(dialog) << errors();
    press(*dialog, "Return");
    const std::optional<Window> box = waitForWindow("Greyfern", [](const Window&) { return true; }, 180);
    ASSERT_TRUE(box) << errors();
    screenshot(*box, buildFolder() + "/screenshots/failed-to-load.png");
    press(*box, "Return");
    ASSERT_TRUE(waitForExit(60)) << errors();
    ASSERT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);
    EXPECT_EQ(errors(), "data/Selvara-Skaldmere.mp3: is missing\nFailed to load demo\n");
}

TEST_F(ShowRun, WithoutADisplayTheProgramEndsQuietlyWithZero) {
    placeSoundtrack(1.0);
    start(false);
    ASSERT_TRUE(waitForExit(120)) << errors();
    ASSERT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);
}

TEST_F(ShowRun, ARangeOfBeatsPlaysMutedInAWindowAndEnds) {
    // No soundtrack at all: a muted show never opens it.
    EXPECT_EQ(runToEnd({"--from", "224", "--to", "232", "--no-dialog", "--window", "--mute", "--size", "160x100",
                        "--verbose"}),
              0)
        << errors();
    const std::string told = errors();
    EXPECT_NE(told.find("selvara: part SpikeRoom at beat 224."), std::string::npos) << told;
    EXPECT_EQ(told.find("part Churchbells"), std::string::npos) << told;
    EXPECT_NE(told.find("selvara: loaded the parts in"), std::string::npos) << told;
    EXPECT_EQ(told.find("Failed to load demo"), std::string::npos) << told;
}

TEST_F(ShowRun, RehearsalKeysMoveTheBeat) {
    start(true, {"--no-dialog", "--window", "--size", "160x100", "--mute", "--rehearse", "--verbose", "--from", "8"});
    const std::optional<Window> show = waitForWindow(WindowTitle, [](const Window& w) { return w.width == 160; }, 180);
    ASSERT_TRUE(show) << errors();
    const auto deadline = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < deadline && running() && errors().find("part Intro at beat 8.") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(errors().find("part Intro at beat 8."), std::string::npos) << errors();

    // The window takes one event a frame and a software-rendered frame is slow: a key gets plenty of
    // time to act before it is pressed again. On a loaded machine a press can take many seconds to
    // show; pressing a toggle again too early would undo it (space, pressed twice, plays on).
    // Only what the show says after the first press counts: an earlier seek's line must not pass
    // for this one's.
    auto pressUntil = [&](const char* key, const std::string& told) {
        const size_t before = errors().size();
        for (int attempt = 0; attempt < 4 && running(); ++attempt) {
            shell("xdotool windowfocus --sync " + show->id);
            shell(std::string("xdotool key ") + key);
            for (int i = 0; i < 600; ++i) {
                if (errors().find(told, before) != std::string::npos) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    };
    auto beatAfter = [&](const std::string& text) {
        const std::string told = errors();
        const size_t at = told.rfind(text);
        return at == std::string::npos ? -1.0 : std::atof(told.c_str() + at + text.size());
    };
    ASSERT_TRUE(pressUntil("Next", "selvara: seek to beat 128.0\nselvara: part Churchbells at beat 128.")) << errors();
    ASSERT_TRUE(pressUntil("space", "selvara: paused at beat ")) << errors();
    const double pausedAt = beatAfter("selvara: paused at beat ");
    // Paused, a seek only moves the beat the show resumes from.
    ASSERT_TRUE(pressUntil("Left", "selvara: seek to beat ")) << errors();
    EXPECT_NEAR(beatAfter("selvara: seek to beat "), pausedAt - 4.0, 0.06) << errors();
    ASSERT_TRUE(pressUntil("Home", "selvara: seek to beat 8.0")) << errors();
    ASSERT_TRUE(pressUntil("space", "selvara: playing from beat 8.0")) << errors();
    press(*show, "Escape");
    ASSERT_TRUE(waitForExit(120, [&] { press(*show, "Escape"); })) << errors();
    ASSERT_TRUE(WIFEXITED(exitStatus));
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0);
}

// The whole show as a user starts it: the dialog answered with Enter, the baked soundtrack on the dummy
// audio driver, every part in turn, and the end of the song at beat 614 ends the show. It runs as long
// as the song, about 263 s, plus the load (up to a couple of minutes under the sanitizers on the
// software renderer), so it has a ctest timeout of its own (tests/CMakeLists.txt). A small window keeps
// the frames frequent enough for every part to get some; the beat comes from the song whatever the
// frame rate.
TEST_F(ShowRun, TheWholeShowPlaysEveryPartInOrderAndEndsWithTheSong) {
    fs::create_symlink(buildFolder() + "/data/Selvara-Skaldmere.mp3", folder + "/data/Selvara-Skaldmere.mp3");
    // --dialog keeps the setup dialog that --size and --window would otherwise skip; no listed mode
    // matches the size, so Enter runs it as given.
    start(true, {"--dialog", "--window", "--size", "160x100", "--verbose"});
    const std::optional<Window> dialog = waitForDialog();
    ASSERT_TRUE(dialog) << errors();
    press(*dialog, "Return");
    ASSERT_TRUE(waitForExit(1200)) << errors();
    ASSERT_TRUE(WIFEXITED(exitStatus)) << errors();
    EXPECT_EQ(WEXITSTATUS(exitStatus), 0) << errors();

    const std::string told = errors();
    std::vector<std::string> entered;
    const std::string mark = "selvara: part ";
    for (size_t at = told.find(mark); at != std::string::npos; at = told.find(mark, at + 1))
        entered.push_back(told.substr(at + mark.size(), told.find(' ', at + mark.size()) - at - mark.size()));
    EXPECT_EQ(entered, (std::vector<std::string>{"Intro", "Churchbells", "SpikeRoom", "AllIsBlack", "LightShow",
                                                 "HexTerrain", "Hexagons"}))
        << told;
    // The song ends the show: its last beat, less the sound device's latency (well under a beat).
    const size_t end = told.find("selvara: the show ends at beat ");
    ASSERT_NE(end, std::string::npos) << told;
    EXPECT_GT(std::atof(told.c_str() + end + std::strlen("selvara: the show ends at beat ")), 613.0) << told;
    EXPECT_EQ(told.find("Failed to load demo"), std::string::npos) << told;
}

TEST_F(ShowRun, ASongShorterThanTheShowEndsItWithTheSong) {
    // Three seconds are seven beats: the song's position stops there, far short of the last beat.
    placeSoundtrack(3.0);
    EXPECT_EQ(runToEnd({"--no-dialog", "--window", "--size", "160x100", "--verbose"}), 0) << errors();
    const std::string told = errors();
    const size_t end = told.find("selvara: the show ends at beat ");
    ASSERT_NE(end, std::string::npos) << told;
    const double beat = std::atof(told.c_str() + end + std::strlen("selvara: the show ends at beat "));
    EXPECT_GT(beat, 6.0) << told;
    EXPECT_LT(beat, 7.5) << told;
}

TEST_F(ShowRun, BadOptionsExitWithTwoAndOneLine) {
    EXPECT_EQ(runToEnd({"--window", "--fullscreen"}, 60), 2);
    const std::string told = errors();
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find("--window and --fullscreen"), std::string::npos) << told;
}

TEST_F(ShowRun, CheckOfASoundDataFolderExitsWithZero) {
    placeSoundtrack(1.0);
    EXPECT_EQ(runToEnd({"--check"}), 0) << output() << errors();
}

struct BrokenFile {
    const char* name;
    const char* file;
    // What the report must name.
    const char* named;
    // Bytes the file keeps; a negative count removes it.
    long keep;
};

class BrokenDataFolder : public ShowRun, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(BrokenDataFolder, CheckExitsWithOneNamingTheFile) {
    placeSoundtrack(1.0);
    const BrokenFile& broken = GetParam();
    const std::string path = ownCopy(broken.file);
    if (broken.keep < 0) {
        fs::remove(path);
    } else {
        ASSERT_GT(fs::file_size(path), static_cast<uintmax_t>(broken.keep));
        fs::resize_file(path, static_cast<uintmax_t>(broken.keep));
    }
    EXPECT_EQ(runToEnd({"--check"}), 1) << output() << errors();
    EXPECT_NE(output().find(broken.named), std::string::npos) << output();
}

INSTANTIATE_TEST_SUITE_P(
    OneBrokenFile, BrokenDataFolder,
    ::testing::Values(BrokenFile{"TruncatedMesh", "models/box-1.rmsh", "box-1.rmsh", 40},
                      BrokenFile{"MissingShaderInclude", "shaders/include/gbuffer.glsl", "gbuffer.glsl", -1},
                      BrokenFile{"TruncatedPartData", "Intro.dat", "Intro.dat", 100}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// Live editing while the show rehearses: the show is paused at a beat and F12 saves its picture, so
// frames before and after an edit can be compared byte for byte.
struct LiveEdit {
    const char* name;
    // Under data/.
    const char* file;
    const char* beat;
    // The edited and the broken version of the file's bytes.
    std::string (*edit)(const std::string& original);
    std::string (*broken)(const std::string& original);
    // What stderr says after a good reload, and what it must name after a broken one.
    const char* reloaded;
    const char* named;
};

void PrintTo(const LiveEdit& edit, std::ostream* out) { *out << edit.name; }

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) return "the text to replace is not in the file: " + from;
    return text.replace(at, from.size(), to);
}

constexpr const char* AlbedoLine = "    vec3 albedo = texture(diffuse, texCoord).rgb * detailFactor(";

// The records of a data file: its envelopes end it (the Churchbells file has no float groups after
// them), so the offsets where they start are found by reading records from each offset until one
// chain ends exactly at the end of the file.
std::vector<size_t> envelopeOffsets(const std::string& bytes, int count) {
    for (size_t start = 0; start + 20 <= bytes.size(); ++start) {
        std::istringstream in(bytes.substr(start));
        std::vector<size_t> offsets;
        for (int i = 0; i < count; ++i) {
            offsets.push_back(start + size_t(in.tellg()));
            greyfern::Ref<greyfern::Envelope> envelope(new greyfern::Envelope);
            if (!envelope->read(in)) break;
        }
        if (offsets.size() == size_t(count) && !in.fail() && in.peek() == EOF) return offsets;
    }
    return {};
}

std::string brighterGamma(const std::string& original) {
    const std::vector<size_t> offsets = envelopeOffsets(original, selvara::ChurchbellsData::Count);
    if (offsets.empty()) return "no envelopes found";
    std::string edited = original;
    const size_t record = offsets[selvara::ChurchbellsData::Gamma];
    int32_t keys = 0;
    std::memcpy(&keys, edited.data() + record + 16, 4);
    for (int32_t k = 0; k < keys; ++k) {
        float value = 0.0f;
        char* at = edited.data() + record + 20 + size_t(k) * 40;
        std::memcpy(&value, at, 4);
        value *= 1.8f;
        std::memcpy(at, &value, 4);
    }
    return edited;
}

std::string cutInTheGamma(const std::string& original) {
    const std::vector<size_t> offsets = envelopeOffsets(original, selvara::ChurchbellsData::Count);
    if (offsets.empty()) return original.substr(0, 10);
    return original.substr(0, offsets[selvara::ChurchbellsData::Gamma] + 30);
}

class LiveEditing : public ShowRun, public ::testing::WithParamInterface<LiveEdit> {
protected:
    // Presses the key until stderr has one more line with `told` than before.
    bool pressFor(const Window& show, const char* key, const std::string& told) {
        const size_t before = occurrences(told);
        for (int attempt = 0; attempt < 8 && running(); ++attempt) {
            shell("xdotool windowfocus --sync " + show.id);
            shell(std::string("xdotool key ") + key);
            for (int i = 0; i < 150; ++i) {
                if (occurrences(told) > before) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    }
    bool waitFor(const std::string& told, size_t count) {
        for (int i = 0; i < 1200 && running(); ++i) {
            if (occurrences(told) >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    size_t occurrences(const std::string& told) const {
        const std::string all = errors();
        size_t count = 0;
        for (size_t at = all.find(told); at != std::string::npos; at = all.find(told, at + 1)) ++count;
        return count;
    }
    // F12, then the bytes of the picture it saved.
    std::string frame(const Window& show) {
        if (!pressFor(show, "F12", "selvara: saved the frame at beat ")) return "no frame saved";
        char name[64];
        std::snprintf(name, sizeof name, "/selvara-frame-%03d.png", ++saved);
        return readAll(folder + name);
    }
    void rewrite(const std::string& path, const std::string& bytes) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << bytes;
    }
    int saved = 0;
};

TEST_P(LiveEditing, AnEditShowsAtOnceABrokenOneKeepsThePictureAndRestoringGivesTheFirstFrameBack) {
    const LiveEdit& edit = GetParam();
    // Long enough for the pause to land however slowly frames come on a busy machine.
    placeSoundtrack(300.0);
    const std::string path = ownCopy(edit.file);
    const std::string original = readAll(path);
    const std::string edited = edit.edit(original);
    const std::string broken = edit.broken(original);
    ASSERT_NE(edited, original);
    start(true, {"--no-dialog", "--window", "--size", "160x100", "--rehearse", "--verbose", "--from", edit.beat});
    const std::optional<Window> show = waitForWindow(WindowTitle, [](const Window& w) { return w.width == 160; }, 180);
    ASSERT_TRUE(show) << errors();
    ASSERT_TRUE(waitFor("selvara: part Churchbells at beat", 1)) << errors();
    ASSERT_TRUE(pressFor(*show, "space", "selvara: paused at beat ")) << errors();
    // Wherever the pause landed, Home takes the paused show back to the start beat.
    ASSERT_TRUE(pressFor(*show, "Home", std::string("selvara: seek to beat ") + edit.beat + ".0")) << errors();

    const std::string first = frame(*show);
    ASSERT_EQ(frame(*show), first) << "a paused picture holds still";
    rewrite(path, edited);
    ASSERT_TRUE(waitFor(edit.reloaded, 1)) << errors();
    const std::string changed = frame(*show);
    EXPECT_NE(changed, first);

    rewrite(path, broken);
    ASSERT_TRUE(waitFor(edit.named, 1)) << errors();
    EXPECT_EQ(frame(*show), changed) << "a broken edit keeps what was there";

    rewrite(path, original);
    ASSERT_TRUE(waitFor(edit.reloaded, 2)) << errors();
    EXPECT_EQ(frame(*show), first) << errors();
    EXPECT_EQ(occurrences(edit.named), 1u) << "told once per save:\n" << errors();

    // The pictures stay beside the tests to be looked at: first, edited, kept through the broken edit.
    fs::create_directories(buildFolder() + "/screenshots");
    for (int i : {1, 3, 4}) {
        char name[64];
        std::snprintf(name, sizeof name, "/selvara-frame-%03d.png", i);
        fs::copy_file(folder + name, buildFolder() + "/screenshots/live-edit-" + edit.name + "-" + std::to_string(i) + ".png",
                      fs::copy_options::overwrite_existing);
    }
    press(*show, "Escape");
    ASSERT_TRUE(waitForExit(120, [&] { press(*show, "Escape"); })) << errors();
}

INSTANTIATE_TEST_SUITE_P(
    OneFile, LiveEditing,
    ::testing::Values(
        LiveEdit{"FragmentShader", "shaders/deferred/geometry_dot3.fs", "170",
                 [](const std::string& text) {
                     return replaced(text, AlbedoLine, "    vec3 albedo = vec3(1.0, 0.25, 0.1) * detailFactor(");
                 },
                 [](const std::string& text) { return replaced(text, AlbedoLine, "    vec3 albedo = ) * ("); },
                 "selvara: deferred/geometry_dot3 reloaded", "data/shaders/deferred/geometry_dot3.fs:21: "},
        LiveEdit{"PartDataEnvelope", "Churchbells.dat", "170", brighterGamma, cutInTheGamma,
                 "selvara: Churchbells reloaded", "data/Churchbells.dat: "},
        LiveEdit{"Texture", "textures/metal2-diff.jpg", "170",
                 [](const std::string&) {
                     std::ifstream other(buildFolder() + "/data/textures/metal2-spec.jpg", std::ios::binary);
                     return std::string(std::istreambuf_iterator<char>(other), {});
                 },
                 [](const std::string& bytes) { return bytes.substr(0, 200); },
                 "selvara: metal2-diff.jpg reloaded", "data/textures/metal2-diff.jpg: "}),
    [](const ::testing::TestParamInfo<LiveEdit>& info) { return std::string(info.param.name); });

}  // namespace
