#include "engine/resources/FileWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>

namespace greyfern {

namespace {
// A file is ready once its writer closes it or it is moved into place (editors that save through a
// temporary file and a rename); a new folder is watched too.
constexpr uint32_t FileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;
}  // namespace

FileWatcher::~FileWatcher() { stop(); }

bool FileWatcher::start(const std::string& folder) {
    stop();
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify < 0 || wake < 0) {
        stop();
        return false;
    }
    watchTree(folder);
    if (folders.empty()) {
        stop();
        return false;
    }
    thread = std::thread([this] { run(); });
    return true;
}

void FileWatcher::stop() {
    if (thread.joinable()) {
        const uint64_t one = 1;
        if (write(wake, &one, sizeof one) < 0) {
            // The thread is blocked in poll and wakes on the eventfd only; a failed write cannot
            // happen with a counter this small.
        }
        thread.join();
    }
    if (inotify >= 0) close(inotify);
    if (wake >= 0) close(wake);
    inotify = wake = -1;
    folders.clear();
}

void FileWatcher::watchTree(const std::string& folder) {
    const int descriptor = inotify_add_watch(inotify, folder.c_str(), FileEvents | IN_ONLYDIR);
    if (descriptor < 0) return;
    folders[descriptor] = folder;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error)) watchTree(folder + "/" + it->path().filename().string());
}

void FileWatcher::run() {
    alignas(inotify_event) char buffer[16 * 1024];
    pollfd waits[2] = {{inotify, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) continue;
        if (waits[1].revents) return;
        const ssize_t length = read(inotify, buffer, sizeof buffer);
        if (length <= 0) continue;
        std::set<std::string> found;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            auto folder = folders.find(event->wd);
            if (folder == folders.end() || event->len == 0) continue;
            const std::string path = folder->second + "/" + event->name;
            if (event->mask & IN_ISDIR) {
                if (event->mask & (IN_CREATE | IN_MOVED_TO)) watchTree(path);
                continue;
            }
            // A created file is reported once it is closed after writing.
            if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) found.insert(path);
        }
        if (found.empty()) continue;
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> hold(lock);
        for (const std::string& path : found) changed[path] = now;
    }
}

std::set<std::string> FileWatcher::takeChanged() {
    std::set<std::string> taken;
    const auto quietSince = std::chrono::steady_clock::now() - std::chrono::milliseconds(SettleMs);
    std::lock_guard<std::mutex> hold(lock);
    for (auto it = changed.begin(); it != changed.end();) {
        if (it->second > quietSince) {
            ++it;
            continue;
        }
        taken.insert(it->first);
        it = changed.erase(it);
    }
    return taken;
}

}  // namespace greyfern
