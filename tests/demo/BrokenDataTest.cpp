// Every file the show loads, broken on purpose. Each case damages one file of a copied data folder,
// loads the show the way `selvara` loads it (the live load, which stops at the first failure) and
// unloads it again, all in one process: a failed load must name the file, leave no registered object
// and no part behind, and the next load must still work. The list of files is what a clean load
// opens (watched with inotify), so a file added to the show is broken here without anyone listing it.
// Every file is removed and cut to half its size; one file of each kind is also emptied, cut to one
// byte, cut inside its header and given flipped bytes in its header. Damage the show has no way to
// notice is marked in the table as such, and such a case must load.
//
// The cases are split over a few shards, each a test (and a process) of its own so that ctest runs
// them side by side. Each shard writes "<cases> <detected> <undetectable>" to
// broken-data-shard-<n>.txt beside the tests; the test command adds the shards up into one line.
#include <gtest/gtest.h>

#include <sanitizer/common_interface_defs.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/Selvara.h"
#include "demo/Timeline.h"
#include "engine/core/LoadReport.h"
#include "engine/resources/DataManifest.h"
#include "engine/resources/Registry.h"
#include "support/GlTestContext.h"

namespace fs = std::filesystem;
using namespace selvara;

namespace {

enum class Damage { Missing, Half, Empty, OneByte, HeaderCut, HeaderFlipped };

const char* describe(Damage damage) {
    switch (damage) {
        case Damage::Missing: return "missing";
        case Damage::Half: return "cut to half";
        case Damage::Empty: return "empty";
        case Damage::OneByte: return "cut to 1 byte";
        case Damage::HeaderCut: return "cut inside its header";
        case Damage::HeaderFlipped: return "with flipped header bytes";
    }
    return "?";
}

// One file of each kind, with where its header ends and which of its header bytes carry meaning.
struct KindSample {
    const char* kind;
    // Relative to the data folder.
    const char* file;
    size_t headerCut;
    size_t flipFrom;
    size_t flipCount;
};

const KindSample Samples[] = {
    {"shader", "shaders/deferred/pointlight.fs", 5, 0, 4},  // inside "#version"
    {"include", "shaders/include/gbuffer.glsl", 5, 0, 4},
    {"texture", "textures/brick03.jpg", 10, 0, 4},           // inside the JFIF segment
    {"cube face", "textures/cubemaps/viruslight_c02.png", 20, 0, 4},  // inside the signature and IHDR
    {"mesh", "models/box-1.rmsh", 3, 0, 4},                  // inside the "RMSH" chunk header
    {"scene", "scenes/intro.lws", 3, 0, 4},                  // inside "LWSC"
    {"part data", "Intro.dat", 6, 4, 4},                     // inside the composite settings
    {"placement file", "hexagons.hex", 3, 0, 4},             // inside the hexagon count
    {"terrain placement file", "models/terrain_hex-1.hexa", 5, 4, 4},  // inside the record count after the tag
    {"soundtrack", "Selvara-Skaldmere.mp3", 2, 0, 4},
    {"loading screen", "loading/loading.jpg", 10, 0, 4},
};

// Damage the show cannot tell from a good file: it loads, and the table says why that is fine (a
// check of the folder still names it, against the content tool's manifest: see the last test). A file
// starting with '*' stands for every file ending in the rest.
struct Undetectable {
    const char* file;
    Damage damage;
    const char* why;
};

const Undetectable CannotBeDetected[] = {
    {"*.gs", Damage::Missing, "a program has a geometry stage when its file is there, and runs without one otherwise"},
    {"Intro.dat", Damage::HeaderFlipped, "the settings block is free numbers: flipped, they are other settings"},
    {"Selvara-Skaldmere.mp3", Damage::Half, "a shorter song is still a song: the show ends with it"},
    {"Selvara-Skaldmere.mp3", Damage::HeaderFlipped, "MP3 has no file header: the decoder starts at the next whole frame"},
};

bool marks(const Undetectable& mark, const std::string& file) {
    const std::string pattern = mark.file;
    if (pattern.front() != '*') return file == pattern;
    const std::string suffix = pattern.substr(1);
    return file.size() >= suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Case {
    std::string file;
    Damage damage;
    const KindSample* sample = nullptr;
    const char* undetectableBecause = nullptr;

    std::string name() const { return file + " " + describe(damage); }
};

std::string buildFolder() {
    char executable[PATH_MAX] = {};
    if (readlink("/proc/self/exe", executable, sizeof(executable) - 1) <= 0) return ".";
    return fs::path(executable).parent_path().string();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// The show's own load and unload, without the pauses of its loading screen's fades and without the
// message box a failed load brings up (the frame around load() shows it; here the test looks).
class ShowLoad : public Selvara {
public:
    ShowLoad() {
        ShowOptions options;
        options.dialog = false;
        options.fullscreen = false;
        options.vsync = false;
        options.width = 160;
        options.height = 100;
        setOptions(options);
        setup();
    }

    // True when the show loaded; the problems the load recorded stay in the load report.
    bool loadAndUnload() {
        const bool loaded = load();
        unload();
        return loaded;
    }

protected:
    void fadeLoadingScreen(bool) override {}
};

// The files under folder that are opened while run() runs, relative to folder.
template <typename Run>
std::set<std::string> filesOpenedBy(const fs::path& folder, Run&& run) {
    const int watcher = inotify_init1(IN_NONBLOCK);
    std::map<int, fs::path> directories;
    auto watch = [&](const fs::path& directory) {
        const int id = inotify_add_watch(watcher, directory.c_str(), IN_OPEN);
        if (id >= 0) directories[id] = fs::relative(directory, folder);
    };
    watch(folder);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_directory()) watch(entry.path());
    run();
    std::set<std::string> opened;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t length; (length = read(watcher, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                opened.insert((directories[event->wd] / event->name).lexically_normal().string());
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    return opened;
}

// What a report must contain to name the file: its path under the data folder, or for a shader
// file its path under the shader folder (includes are named as the directive writes them).
std::string nameInReport(const std::string& file) {
    const std::string shaders = "shaders/";
    return file.rfind(shaders, 0) == 0 ? file.substr(shaders.size()) : file;
}

std::string damaged(const std::string& original, const Case& c) {
    switch (c.damage) {
        case Damage::Missing: return {};
        case Damage::Half: return original.substr(0, original.size() / 2);
        case Damage::Empty: return {};
        case Damage::OneByte: return original.substr(0, 1);
        case Damage::HeaderCut: return original.substr(0, c.sample->headerCut);
        case Damage::HeaderFlipped: {
            std::string bytes = original;
            for (size_t i = c.sample->flipFrom; i < c.sample->flipFrom + c.sample->flipCount && i < bytes.size(); ++i)
                bytes[i] = char(~bytes[i]);
            return bytes;
        }
    }
    return original;
}

const char* runningCase = nullptr;

void nameTheCaseThatDied() {
    if (runningCase) std::fprintf(stderr, "broken data: the process died in case \"%s\"\n", runningCase);
}

void caseHangs(int) {
    nameTheCaseThatDied();
    std::fprintf(stderr, "broken data: the case did not end within its time\n");
    _exit(3);
}

constexpr int ShardCount = 4;
// A load under the sanitizers on the software renderer takes seconds; a case that takes this long hangs.
constexpr unsigned CaseSeconds = 180;

class BrokenData : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        test::GlTestContext::instance().makeCurrent();
        char pattern[] = "/tmp/selvara-broken-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        fs::copy(buildFolder() + "/data", folder / "data", fs::copy_options::recursive);
        previousDirectory = fs::current_path();
        // The show names shared files relative to its working directory and the parts' files beside
        // the executable: both lead into the copy.
        fs::current_path(folder);
        Selvara::setDataFolderParent(folder.string());
    }
    void TearDown() override {
        Selvara::setDataFolderParent("");
        fs::current_path(previousDirectory);
        fs::remove_all(folder);
    }

    fs::path data() const { return folder / "data"; }

    std::vector<Case> casesOver(const std::set<std::string>& opened) const {
        std::vector<Case> cases;
        for (const std::string& file : opened) {
            cases.push_back({file, Damage::Missing});
            cases.push_back({file, Damage::Half});
        }
        for (const KindSample& sample : Samples)
            for (Damage damage : {Damage::Empty, Damage::OneByte, Damage::HeaderCut, Damage::HeaderFlipped})
                cases.push_back({sample.file, damage, &sample});
        for (Case& c : cases)
            for (const Undetectable& mark : CannotBeDetected)
                if (marks(mark, c.file) && c.damage == mark.damage) c.undetectableBecause = mark.why;
        return cases;
    }

    fs::path folder;
    fs::path previousDirectory;
};

TEST_P(BrokenData, EveryBrokenFileFailsTheLoadNamingIt) {
    const int shard = GetParam();
    ShowLoad show;
    bool cleanLoad = false;
    const std::set<std::string> opened = filesOpenedBy(data(), [&] { cleanLoad = show.loadAndUnload(); });
    ASSERT_TRUE(cleanLoad) << "the copied data folder does not load: "
                           << (greyfern::LoadReport::problems().empty() ? "" : greyfern::LoadReport::problems().front());
    for (const KindSample& sample : Samples)
        ASSERT_TRUE(opened.count(sample.file)) << sample.file << " stands for the " << sample.kind
                                               << " files but the show no longer opens it";
    for (const Undetectable& mark : CannotBeDetected)
        ASSERT_TRUE(std::any_of(opened.begin(), opened.end(), [&](const std::string& file) { return marks(mark, file); }))
            << mark.file << " is marked but the show no longer opens such a file";

    __sanitizer_set_death_callback(nameTheCaseThatDied);
    signal(SIGALRM, caseHangs);
    const std::vector<Case> cases = casesOver(opened);
    int run = 0, detected = 0, undetectable = 0;
    for (size_t i = size_t(shard); i < cases.size(); i += ShardCount) {
        const Case& c = cases[i];
        const std::string name = c.name();
        runningCase = name.c_str();
        alarm(CaseSeconds);
        const fs::path path = data() / c.file;
        const std::string original = readFile(path);
        if (c.damage == Damage::Missing)
            fs::remove(path);
        else
            writeFile(path, damaged(original, c));
        const bool loaded = show.loadAndUnload();
        writeFile(path, original);
        alarm(0);
        ++run;

        // A failed load leaves nothing behind: no registered object and no part.
        EXPECT_EQ(greyfern::TextureRegistry::size() + greyfern::ProgramRegistry::size() +
                      greyfern::MeshRegistry::size() + greyfern::FramebufferRegistry::size(),
                  0u)
            << name;
        EXPECT_TRUE(registeredParts().empty()) << name;

        const auto& problems = greyfern::LoadReport::problems();
        if (c.undetectableBecause) {
            ++undetectable;
            EXPECT_TRUE(loaded) << name << " is marked as undetectable (" << c.undetectableBecause
                                << ") but fails the load: take it off the table. It says: "
                                << (problems.empty() ? "nothing" : problems.front());
            continue;
        }
        if (loaded) {
            ADD_FAILURE() << name << " loads as if it were whole";
            continue;
        }
        ++detected;
        if (problems.empty()) {
            ADD_FAILURE() << name << " fails the load without naming a file";
            continue;
        }
        EXPECT_NE(problems.front().find(nameInReport(c.file)), std::string::npos)
            << name << " fails the load, but the report names another file: " << problems.front();
    }
    runningCase = nullptr;

    // Whatever the cases did, the whole folder still loads.
    EXPECT_TRUE(show.loadAndUnload()) << (greyfern::LoadReport::problems().empty()
                                              ? ""
                                              : greyfern::LoadReport::problems().front());
    std::printf("broken data files, shard %d of %d: %d cases, %d failures detected, %d cases that cannot be "
                "detected\n",
                shard + 1, ShardCount, run, detected, undetectable);
    std::ofstream(buildFolder() + "/broken-data-shard-" + std::to_string(shard + 1) + ".txt")
        << run << " " << detected << " " << undetectable << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shard, BrokenData, ::testing::Range(0, ShardCount));

// The same damage seen by `selvara --check` before any load: the folder against the content tool's
// manifest. Every file under data/ (the hand-written ones and the manifest too) is broken in the five
// ways of a damaged copy; each case must be named on a line of its own, and a whole folder gives none.
enum class Break { Missing, Empty, SeventeenBytes, Half, HeaderFlipped };

std::string broken(const std::string& original, Break how) {
    switch (how) {
        case Break::Missing:
        case Break::Empty: return {};
        case Break::SeventeenBytes: return original.substr(0, 17);
        case Break::Half: return original.substr(0, original.size() / 2);
        case Break::HeaderFlipped: {
            std::string bytes = original;
            for (size_t i = 0; i < 4 && i < bytes.size(); ++i) bytes[i] = char(~bytes[i]);
            return bytes;
        }
    }
    return original;
}

TEST(DataManifest, TheCheckNamesEveryMissingChangedOrUnexpectedFileOfEveryKind) {
    char pattern[] = "/tmp/selvara-manifest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    fs::copy(buildFolder() + "/data", folder / "data", fs::copy_options::recursive);
    ASSERT_EQ(greyfern::DataManifest::check(folder.string()), std::vector<std::string>{});

    // One file of each kind the folder holds (by extension), each broken five ways; with
    // SELVARA_EVERY_FILE=1 in the environment every file instead (about half a minute).
    const bool everyFile = std::getenv("SELVARA_EVERY_FILE") != nullptr;
    std::map<std::string, std::string> kinds;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder / "data"))
        if (entry.is_regular_file()) {
            const std::string file = fs::relative(entry.path(), folder).string();
            kinds.emplace(everyFile ? file : entry.path().extension().string(), file);
        }
    ASSERT_TRUE(kinds.count(everyFile ? "data/manifest.txt" : ".txt")) << "the manifest is missing";
    int cases = 0, named = 0;
    for (const auto& [extension, file] : kinds) {
        const fs::path path = folder / file;
        const std::string original = readFile(path);
        for (Break how : {Break::Missing, Break::Empty, Break::SeventeenBytes, Break::Half, Break::HeaderFlipped}) {
            if (how == Break::Missing)
                fs::remove(path);
            else
                writeFile(path, broken(original, how));
            const bool same = how != Break::Missing && broken(original, how) == original;
            const std::vector<std::string> lines = greyfern::DataManifest::check(folder.string());
            writeFile(path, original);
            if (same) continue;  // a file of 17 bytes or less cut to 17 bytes, say
            ++cases;
            const bool found = std::any_of(lines.begin(), lines.end(),
                                           [&](const std::string& line) { return line.rfind(file + ": ", 0) == 0; });
            named += found;
            EXPECT_TRUE(found) << file << " broken (" << int(how) << ") is not named";
            EXPECT_EQ(lines.size(), 1u) << file << " broken (" << int(how) << ") names other files too";
        }
    }
    // A file nobody made.
    writeFile(folder / "data" / "textures" / "stray.png", "not a picture");
    EXPECT_EQ(greyfern::DataManifest::check(folder.string()),
              std::vector<std::string>{"data/textures/stray.png: was not made by the content tool"});
    std::printf("data manifest: %zu kinds of file, %d broken copies, %d named\n", kinds.size(), cases, named);
    fs::remove_all(folder);
}

}  // namespace
