#pragma once
// Live editing while the show rehearses: a watch over the data folder (its own thread; only changed
// paths cross over) and, between two frames, the reload of what changed. A shader stage or include
// rebuilds every registered program made from it, in place under its name; a texture file is decoded
// again and taken over by the registered texture; a part's data, scene or field file reloads that part
// alone into its place on the timeline. Whatever fails to load keeps the old one running and is told
// on stderr with its file (and, for shaders, the line). Main thread, GL context current; never used
// outside --rehearse, since the show proper loads nothing while it plays.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "engine/resources/FileWatcher.h"

namespace selvara {

class LiveReload {
public:
    // folder: the data folder as the show names its files ("data").
    explicit LiveReload(std::string folder = "data");

    // Starts the watch and notes every file's time and size for the first F5. False when the folder
    // cannot be watched (the F5 key still works).
    bool start();
    void stop();

    // Reloads what the watch reported since the last call. The number of files acted on.
    int applyWatched();
    // Reloads every file whose time or size differs from when it was last loaded or reloaded, for
    // editors that write in ways the watch misses (F5).
    int applyEverythingChanged();
    // Reloads one file (a path under the folder, as the show names it). True when the file belongs to
    // something the show reloads, whatever the outcome; false for files nothing reloads.
    bool reloadFile(const std::string& path);

    // The last reload's outcome: "post/blit reloaded", or the first line of what went wrong.
    const std::string& lastResult() const { return result; }
    bool lastFailed() const { return failed; }
    // Counts reloads tried; the overlay shows a result for a while after it changes.
    int32_t reloadCount() const { return reloads; }

    // Each outcome goes to stderr; a benchmark that reloads over and over keeps quiet.
    bool tell = true;

private:
    bool reloadPrograms(const std::string& path);
    bool reloadTexture(const std::string& path);
    bool reloadPart(const std::string& path);
    void succeed(const std::string& message);
    // first: the overlay's line; details: what stderr gets below it (may be empty).
    void fail(const std::string& first, const std::string& details);
    std::map<std::string, std::pair<int64_t, int64_t>> stampFiles() const;

    std::string dataFolder;
    greyfern::FileWatcher watcher;
    std::map<std::string, std::pair<int64_t, int64_t>> stamps;
    std::string result;
    bool failed = false;
    int32_t reloads = 0;
};

}  // namespace selvara
