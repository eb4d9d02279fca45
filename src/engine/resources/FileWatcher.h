#pragma once
// Watches a folder and every folder below it for files written or moved into place, on a thread of
// its own (inotify). Only the paths cross to the caller: `takeChanged` hands over, once each, the files
// changed since the last call, as the folder's path joined with the file's path below it, once they
// have been quiet for SettleMs (an editor that saves in more than one write is seen once). Folders
// made later are watched as they appear. Start and stop on one thread; takeChanged from any.
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

namespace greyfern {

class FileWatcher {
public:
    static constexpr int SettleMs = 50;

    FileWatcher() = default;
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Begins watching folder (a path without a trailing '/'). False when it cannot be watched.
    bool start(const std::string& folder);
    void stop();
    bool watching() const { return thread.joinable(); }

    // The files changed since the last call and quiet since, each once, in path order.
    std::set<std::string> takeChanged();

private:
    void watchTree(const std::string& folder);
    void run();

    int inotify = -1;
    // Woken by stop so that the thread leaves its wait.
    int wake = -1;
    std::thread thread;
    // Watch descriptor to the folder it watches; the watching thread's own once started.
    std::unordered_map<int, std::string> folders;
    std::mutex lock;
    // Changed files and when each last changed.
    std::map<std::string, std::chrono::steady_clock::time_point> changed;
};

}  // namespace greyfern
