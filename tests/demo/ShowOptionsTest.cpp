/*
 * Splits command lines into words, runs them through parseShowOptions and checks either the
 * options or the error text that comes back. An empty error means the options can be used, so the
 * tests of accepted lines look at it first. The end of the show is handed in with every call and
 * serves both as the default end beat and as the limit for given beats. Accepted and refused lines
 * are kept in tables, so a new case is usually one more row.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "demo/ShowOptions.h"

using namespace selvara;

namespace {

// The tables below repeat this value as 614, in numbers and in option text, so they must change
// along with it.
constexpr double LastBeat = 614.0;

// Splits at white space and knows no quotes: "--size 640x400" becomes two words, "--size=800x600"
// stays one. Both spellings of a value are tested this way.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

TEST(ShowOptionsTest, NoArgumentsIsTheUsualStart) {
    const ShowOptionsResult parsed = parseShowOptions({}, LastBeat);
    ASSERT_EQ(parsed.error, "");
    const ShowOptions& o = parsed.options;
    EXPECT_TRUE(o.dialog);
    // fullscreen and vsync are optionals, so here they are tested for being set at all; an
    // explicit "off" would fail this line too.
    EXPECT_FALSE(o.fullscreen || o.vsync || o.hasSize() || o.mute || o.verbose || o.rehearse || o.check || o.help);
    EXPECT_EQ(o.fromBeat, 0.0);
    EXPECT_EQ(o.toBeat, LastBeat);
}

// One accepted line with the options expected from it. The -1 keeps "not given" apart from an
// explicit off, and a width and height of 0 mean that no size was given.
struct Good {
    const char* line;
    bool dialog;
    int fullscreen;  // -1 unset, 0 window, 1 full screen
    int vsync;       // -1 unset
    int width, height;
    double from, to;
    bool mute, verbose, rehearse, check;
};

TEST(ShowOptionsTest, GoodCommandLines) {
    // Window, size and vsync options switch the dialog off unless --dialog asks for it again, and
    // --check switches it off as well. Repeating the same option is accepted.
    const Good cases[] = {
        {"--window", false, 0, -1, 0, 0, 0, 614, false, false, false, false},
        {"--fullscreen --fullscreen", false, 1, -1, 0, 0, 0, 614, false, false, false, false},
        {"--size 640x400", false, -1, -1, 640, 400, 0, 614, false, false, false, false},
        {"--size=800x600 --dialog", true, -1, -1, 800, 600, 0, 614, false, false, false, false},
        {"--no-vsync", false, -1, 0, 0, 0, 0, 614, false, false, false, false},
        {"--vsync --window --dialog", true, 0, 1, 0, 0, 0, 614, false, false, false, false},
        {"--no-dialog", false, -1, -1, 0, 0, 0, 614, false, false, false, false},
        // Playing options alone keep the dialog.
        {"--from 224 --to 232.5 --mute", true, -1, -1, 0, 0, 224, 232.5, true, false, false, false},
        {"--from=128 --verbose --rehearse", true, -1, -1, 0, 0, 128, 614, false, true, true, false},
        {"--to 8", true, -1, -1, 0, 0, 0, 8, false, false, false, false},
        {"--check --size 320x200", false, -1, -1, 320, 200, 0, 614, false, false, false, true},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.line);
        const ShowOptionsResult parsed = parseShowOptions(words(c.line), LastBeat);
        ASSERT_EQ(parsed.error, "");
        const ShowOptions& o = parsed.options;
        EXPECT_EQ(o.dialog, c.dialog);
        // The optional is read only when set; its bool then becomes 0 or 1 to match the table.
        EXPECT_EQ(o.fullscreen ? int(*o.fullscreen) : -1, c.fullscreen);
        EXPECT_EQ(o.vsync ? int(*o.vsync) : -1, c.vsync);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(o.fromBeat, c.from);
        EXPECT_EQ(o.toBeat, c.to);
        EXPECT_EQ(o.mute, c.mute);
        EXPECT_EQ(o.verbose, c.verbose);
        EXPECT_EQ(o.rehearse, c.rehearse);
        EXPECT_EQ(o.check, c.check);
    }
}

TEST(ShowOptionsTest, BadCommandLinesSayWhatIsWrongInOneLine) {
    // Contradicting options are refused in either order. 8x8 is well formed but too small. "nan"
    // needs its own refusal because it compares false with any limit. 614 is refused for --from,
    // as nothing would be left to play, though it is the default for --to.
    const std::pair<const char*, const char*> cases[] = {
        {"--windowed", "unknown option '--windowed'"},
        {"play", "unknown option 'play'"},
        {"--window --fullscreen", "--window and --fullscreen exclude each other"},
        {"--vsync --no-vsync", "--vsync and --no-vsync exclude each other"},
        {"--dialog --no-dialog", "--dialog and --no-dialog exclude each other"},
        {"--no-dialog --dialog", "--dialog and --no-dialog exclude each other"},
        {"--size", "--size needs a value"},
        {"--size 640", "--size needs WIDTHxHEIGHT"},
        {"--size 8x8", "--size needs WIDTHxHEIGHT"},
        {"--size -640x400", "--size needs WIDTHxHEIGHT"},
        {"--from abc", "--from needs a beat, not 'abc'"},
        {"--from nan", "--from needs a beat"},
        {"--from -1", "--from -1 is outside the show"},
        {"--from 614", "--from 614 is outside the show"},
        {"--to 700", "--to 700 is outside the show"},
        {"--from 232 --to 224", "--from must come before --to"},
        {"--mute=yes", "--mute takes no value"},
        {"--check --from 8", "--check plays nothing"},
    };
    for (const auto& [line, reason] : cases) {
        SCOPED_TRACE(line);
        const ShowOptionsResult parsed = parseShowOptions(words(line), LastBeat);
        // A match at position 0 is required, so the table may give just the start of a message and
        // leave out its tail.
        EXPECT_EQ(parsed.error.rfind(reason, 0), 0u) << parsed.error;
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
    }
}

TEST(ShowOptionsTest, HelpWinsAndTheUsageNamesEveryOption) {
    // The unknown --bogus follows --help, yet help must still be set.
    EXPECT_TRUE(parseShowOptions(words("--window --help --bogus"), LastBeat).options.help);
    const std::string usage = showUsage();
    for (const char* option : {"--window", "--fullscreen", "--size", "--vsync", "--no-vsync", "--no-dialog", "--dialog",
                               "--from", "--to", "--mute", "--verbose", "--rehearse", "--check", "--no-antialiasing",
                               "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(ShowOptionsTest, AntialiasingIsOnUnlessTurnedOff) {
    EXPECT_TRUE(parseShowOptions({}, LastBeat).options.effects.on(Effect::Antialiasing));
    // Switching one effect off must leave the others alone, which Grain stands for here.
    const ShowOptions off = parseShowOptions(words("--no-antialiasing --window"), LastBeat).options;
    EXPECT_FALSE(off.effects.on(Effect::Antialiasing));
    EXPECT_TRUE(off.effects.on(Effect::Grain));
    // It changes the picture, not how the show opens: the dialog still asks.
    EXPECT_TRUE(parseShowOptions(words("--no-antialiasing"), LastBeat).options.dialog);
}

}  // namespace
