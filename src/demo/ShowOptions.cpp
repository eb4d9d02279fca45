/*
 * Turns the command line into a ShowOptions and holds the help text. A loop takes the arguments
 * from left to right, checks each by itself and notes which were given. Checks that compare
 * options with each other or with the length of the show wait until after the loop, so --from and
 * --to may come in either order. The first error ends the parse and is returned as a message in
 * the result.
 */
#include "demo/ShowOptions.h"

#include <cstdio>

#include "demo/OptionText.h"

namespace selvara {

// args must not contain the program name, because each entry is read as an option or its value.
// lastBeat is both the default end and the upper limit for --to.
ShowOptionsResult parseShowOptions(const std::vector<std::string>& args, double lastBeat) {
    ShowOptionsResult result;
    ShowOptions& options = result.options;
    options.toBeat = lastBeat;
    // choseOpening is set by the window, size and vsync switches and by --no-dialog. haveFrom and
    // haveTo tell a beat that was typed from a default.
    bool askedForDialog = false, choseOpening = false, haveFrom = false, haveTo = false;
    // Returns a copy of the result that also carries the options read so far, so a caller has to
    // look at error before using them.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    // A pair of opposite switches: repeating one is fine, giving both is not.
    auto setOnce = [&](std::optional<bool>& flag, bool value) -> bool {
        // An empty flag means neither switch was given yet. --window --window passes; --window
        // --fullscreen returns false and leaves the first choice in place.
        if (flag && *flag != value) return false;
        flag = value;
        choseOpening = true;
        return true;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        // GNU style: --name=value is the same as --name value.
        if (name.rfind("--", 0) == 0) {
            // Only the first equals sign splits: --size=a=b gives the name --size and the value
            // a=b.
            const size_t equals = name.find('=');
            if (equals != std::string::npos) {
                value = name.substr(equals + 1);
                name.erase(equals);
                inlineValue = true;
            }
        }
        const bool takesValue = name == "--size" || name == "--from" || name == "--to";
        // Decided before the name is looked up, so --mute=1 is refused here and does not reach its
        // branch.
        if (inlineValue && !takesValue) return fail(name + " takes no value");
        if (takesValue && !inlineValue) {
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            // The next argument is taken whatever it looks like: --from -5 hands -5 to parseNumber
            // instead of reading it as an option. Advancing i keeps the loop from parsing it
            // again.
            value = args[++i];
        }

        if (name == "--help" || name == "-h") {
            // Whatever follows --help is not read and the checks after the loop are skipped, but
            // an error in an earlier argument has already ended the parse.
            options.help = true;
            return result;
        } else if (name == "--window" || name == "--fullscreen") {
            if (!setOnce(options.fullscreen, name == "--fullscreen"))
                return fail("--window and --fullscreen exclude each other");
        } else if (name == "--vsync" || name == "--no-vsync") {
            if (!setOnce(options.vsync, name == "--vsync"))
                return fail("--vsync and --no-vsync exclude each other");
        } else if (name == "--no-dialog") {
            choseOpening = true;
            // Catches --dialog followed by --no-dialog; the reverse order is caught in the next
            // branch.
            if (askedForDialog) return fail("--dialog and --no-dialog exclude each other");
            options.dialog = false;
        } else if (name == "--dialog") {
            if (!options.dialog && !askedForDialog) return fail("--dialog and --no-dialog exclude each other");
            askedForDialog = true;
        } else if (name == "--size") {
            if (!parseSize(value, ShowOptions::MinSide, ShowOptions::MaxSide, options.width, options.height))
                return fail("--size needs WIDTHxHEIGHT, each from " + std::to_string(ShowOptions::MinSide) + " to " +
                            std::to_string(ShowOptions::MaxSide) + ", not '" + value + "'");
            choseOpening = true;
        } else if (name == "--from") {
            if (!parseNumber(value, options.fromBeat)) return fail("--from needs a beat, not '" + value + "'");
            haveFrom = true;
        } else if (name == "--to") {
            if (!parseNumber(value, options.toBeat)) return fail("--to needs a beat, not '" + value + "'");
            haveTo = true;
        } else if (name == "--mute") {
            options.mute = true;
        } else if (name == "--verbose") {
            options.verbose = true;
        } else if (name == "--rehearse") {
            options.rehearse = true;
        } else if (name == "--no-antialiasing") {
            options.effects.set(Effect::Antialiasing, false);
        } else if (name == "--check") {
            options.check = true;
        } else {
            return fail("unknown option '" + name + "'");
        }
    }

    // Done after the loop because clearing dialog earlier would make --window --dialog look like a
    // contradiction. As it is, --window alone skips the dialog, and with --dialog added in either
    // order it is kept.
    if (choseOpening && !askedForDialog) options.dialog = false;
    const std::string last = formatBeat(lastBeat);
    // With a lastBeat of 614, --from accepts 0 but not 614, where nothing would be left to play;
    // --to is the reverse and accepts 614 but not 0.
    if (haveFrom && (options.fromBeat < 0.0 || options.fromBeat >= lastBeat))
        return fail("--from " + formatBeat(options.fromBeat) + " is outside the show (0 to " + last + ")");
    if (haveTo && (options.toBeat <= 0.0 || options.toBeat > lastBeat))
        return fail("--to " + formatBeat(options.toBeat) + " is outside the show (0 to " + last + ")");
    // Typed beats are within the show by now, so only their order is left: --from 300 --to 200
    // fails, and so does the empty stretch from 200 to 200.
    if (options.fromBeat >= options.toBeat) return fail("--from must come before --to");
    // Options that shape playback are refused instead of being ignored; others, such as --mute or
    // --size, may stand beside --check.
    if (options.check && (haveFrom || haveTo || options.rehearse || askedForDialog))
        return fail("--check plays nothing: it takes no --from, --to, --rehearse or --dialog");
    return result;
}

// The text is not derived from the parser: a new option needs a line here and a branch in
// parseShowOptions. The default size and the last beat are plain numbers in the text and do not
// follow the values used there.
std::string showUsage() {
    return "Usage: selvara [OPTION]...\n"
           "\n"
           "Plays the show. Without options the setup dialog chooses how it opens.\n"
           "\n"
           "  --window, --fullscreen  open in a window or full screen\n"
           "  --size WxH              picture size in pixels (default 1280x800)\n"
           "  --vsync, --no-vsync     wait for the display's refresh, or not\n"
           "  --no-dialog             skip the setup dialog; any option above skips it too\n"
           "  --dialog                show the setup dialog anyway, starting from the options given\n"
           "  --from BEAT             start the music and the picture at this beat (the show runs 0 to 614)\n"
           "  --to BEAT               end the show at this beat\n"
           "  --mute                  no sound; the beat follows the system clock\n"
           "  --verbose               on stderr: each part as it starts, the load time of each stage and\n"
           "                          the frame rate every few seconds\n"
           "  --rehearse              seeking keys: Left/Right 4 beats back/on, Page Up/Page Down the\n"
           "                          previous/next part, Space pause, Home restart (Esc ends as always)\n"
           "  --no-antialiasing       leave the edges unsmoothed (faster on slow machines)\n"
           "  --check                 load everything the show loads, print one line per problem and\n"
           "                          exit with 0 when the data folder is sound, 1 otherwise\n"
           "  --help                  this text\n"
           "\n"
           "Reads its data folder beside the executable. A bad option exits with 2.\n";
}

}  // namespace selvara
