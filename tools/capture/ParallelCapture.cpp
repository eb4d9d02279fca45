#include "ParallelCapture.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FrameSchedule.h"
#include "ProgressBar.h"
#include "VideoEncoder.h"

extern char** environ;

namespace selvara {

namespace fs = std::filesystem;

namespace {

// Below this many frames a piece spends a noticeable share of its time loading the show.
constexpr int64_t MinFramesPerJob = 48;
// A piece beyond one per process is worth its load from this many frames on.
constexpr int64_t MinFramesPerPiece = 240;

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

// Catches Ctrl-C, a hang-up and a polite kill while the pieces run, and puts the previous handlers
// back at the end.
class StopSignals {
public:
    StopSignals() {
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(Signals); ++i) ::sigaction(Signals[i], &action, &previous[i]);
        // Whoever started the capture may have left them blocked.
        sigset_t stops;
        sigemptyset(&stops);
        for (int signal : Signals) sigaddset(&stops, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &stops, &previousMask);
    }
    ~StopSignals() {
        ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        for (size_t i = 0; i < std::size(Signals); ++i) ::sigaction(Signals[i], &previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous[std::size(Signals)] {};
    sigset_t previousMask{};
};

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines a process's log says in its own name.
std::vector<std::string> ownLines(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        if (log.compare(start, 17, "selvara-capture: ") == 0) lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// What a process's log says went wrong: its last line of its own, else its last line.
std::string lastMessage(const std::string& log) {
    static const std::string Own = "selvara-capture: ";
    std::string last, own;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        if (!line.empty()) {
            last = line;
            if (line.compare(0, Own.size(), Own) == 0) own = line.substr(Own.size());
        }
        start = end + 1;
    }
    return own.empty() ? last : own;
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    return "ended";
}

bool succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

pid_t waitFor(pid_t pid, int& status) {
    pid_t result;
    while ((result = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Starts program with args in a process group of its own, standard input from /dev/null, standard
// output into outFd (or /dev/null when < 0) and standard error into errPath. Returns the pid or -1
// with the reason in error.
pid_t spawn(const std::string& program, std::vector<std::string> args, std::vector<std::string> environment,
            int outFd, const std::string& errPath, std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv = pointers(args), envp = pointers(environment);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        error = "cannot start " + program + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

// The environment with NAME=VALUE set.
std::vector<std::string> environmentWith(const std::string& name, const std::string& value) {
    std::vector<std::string> environment;
    const std::string prefix = name + "=";
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) environment.emplace_back(*entry);
    environment.push_back(prefix + value);
    return environment;
}

std::string selfExecutable() {
    std::error_code code;
    const fs::path self = fs::read_symlink("/proc/self/exe", code);
    return code ? std::string() : self.string();
}

struct Running {
    Piece piece;
    pid_t pid = -1;
    int progress = -1;
    int64_t done = 0;
    bool finished = false;
    int status = 0;
    fs::path log;
};

class Orchestra {
public:
    explicit Orchestra(const ParallelRequest& request)
        : request(request), options(*request.options), video(options.writesVideo()) {}

    int run();

private:
    int fail(const std::string& message);
    bool makeWorkFolder();
    bool startPiece(size_t index);
    // Waits for every piece; false when one failed or a stop was asked for.
    bool waitForPieces(ProgressBar& progress);
    void stopPieces();
    bool join();
    void removePartialOutput();
    fs::path piecePath(size_t index) const {
        char name[32];
        std::snprintf(name, sizeof name, "piece-%03zu.mp4", index);
        return work / name;
    }

    const ParallelRequest& request;
    const CaptureOptions& options;
    const bool video;
    std::string self;
    fs::path work;
    bool madeFolder = false;
    std::vector<Running> pieces;
    std::string failure;
};

int Orchestra::fail(const std::string& message) {
    stopPieces();
    removePartialOutput();
    std::fprintf(stderr, "selvara-capture: %s\n", message.c_str());
    return stopRequested ? 130 : 1;
}

bool Orchestra::makeWorkFolder() {
    // Beside the output, so that the joined video is renamed into place on the same file system.
    const fs::path out(options.out);
    std::error_code code;
    if (!video) {
        madeFolder = !fs::exists(out, code);
        fs::create_directories(out, code);
        if (!fs::is_directory(out, code)) {
            failure = "cannot make the folder '" + out.string() + "'" + (code ? ": " + code.message() : "");
            return false;
        }
    }
    std::string pattern = (out.parent_path() / ".selvara-capture-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        failure = "cannot make a work folder beside '" + out.string() + "': " + std::strerror(errno);
        return false;
    }
    work = pattern;
    return true;
}

bool Orchestra::startPiece(size_t i) {
    Running& running = pieces[i];
    running.log = work / ("piece-" + std::to_string(i) + ".log");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        failure = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args{self};
    args.insert(args.end(), request.args->begin(), request.args->end());
    const Piece& piece = running.piece;
    const std::string range =
        std::to_string(piece.first) + "," + std::to_string(piece.count) + "," + std::to_string(piece.cores);
    args.insert(args.end(), {"--jobs", "1", "--piece", range, "--out", video ? piecePath(i).string() : options.out});
    running.pid = spawn(self, args, environmentWith("LP_NUM_THREADS", std::to_string(piece.cores)), ends[1],
                        running.log.string(), failure);
    ::close(ends[1]);
    if (running.pid < 0) {
        ::close(ends[0]);
        return false;
    }
    running.progress = ends[0];
    return true;
}

bool Orchestra::waitForPieces(ProgressBar& progress) {
    // At most `jobs` pieces run at once; each one that ends well makes room for the next.
    char buffer[512];
    size_t started = 0, ended = 0;
    const size_t atOnce = std::max<size_t>(1, static_cast<size_t>(request.jobs));
    while (ended < pieces.size()) {
        while (started < pieces.size() && started - ended < atOnce)
            if (!startPiece(started++)) return false;
        if (stopRequested) {
            failure = "stopped; every piece was ended";
            return false;
        }
        std::vector<pollfd> watched;
        std::vector<size_t> owners;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].progress >= 0) {
                watched.push_back({pieces[i].progress, POLLIN, 0});
                owners.push_back(i);
            }
        if (::poll(watched.data(), watched.size(), 250) < 0 && errno != EINTR) {
            failure = std::string("cannot watch the pieces: ") + std::strerror(errno);
            return false;
        }
        for (size_t w = 0; w < watched.size(); ++w) {
            if (!(watched[w].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Running& running = pieces[owners[w]];
            const ssize_t got = ::read(running.progress, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                running.done += std::count(buffer, buffer + got, '\n');
                continue;
            }
            // The piece closed its output: it is ending.
            ::close(running.progress);
            running.progress = -1;
            ++ended;
            waitFor(running.pid, running.status);
            running.finished = true;
            if (!succeeded(running.status) || running.done < running.piece.count) {
                const size_t index = owners[w];
                std::string message = lastMessage(readWhole(running.log));
                if (message.empty()) message = describeStatus(running.status);
                failure = "piece " + std::to_string(index + 1) + " of " + std::to_string(pieces.size()) +
                          " (frames " + std::to_string(running.piece.first) + " to " +
                          std::to_string(running.piece.first + running.piece.count - 1) + ") failed: " + message;
                return false;
            }
        }
        int64_t done = 0;
        for (const Running& running : pieces) done += running.done;
        progress.update(done);
    }
    return true;
}

void Orchestra::stopPieces() {
    // What a piece has made is thrown away, so nothing needs it to end gently; the show's window
    // layer also takes SIGTERM and SIGINT as a request to quit, which a capture does not read. The
    // piece's encoder is in its group and goes with it.
    for (Running& running : pieces)
        if (running.pid > 0 && !running.finished) ::kill(-running.pid, SIGKILL);
    for (Running& running : pieces) {
        if (running.progress >= 0) {
            ::close(running.progress);
            running.progress = -1;
        }
        if (running.pid > 0 && !running.finished) {
            waitFor(running.pid, running.status);
            running.finished = true;
        }
    }
}

bool Orchestra::join() {
    // The concat demuxer's list names the pieces relative to itself: plain names, nothing to quote.
    const fs::path list = work / "pieces.txt";
    {
        std::ofstream out(list);
        // Each piece lasts exactly its frames: the next one starts on the frame grid.
        for (size_t i = 0; i < pieces.size(); ++i) {
            char duration[32];
            std::snprintf(duration, sizeof duration, "%.6f",
                          static_cast<double>(pieces[i].piece.count) / options.fps);
            out << "file '" << piecePath(i).filename().string() << "'\nduration " << duration << "\n";
        }
        if (!out) {
            failure = "cannot write " + list.string();
            return false;
        }
    }
    char start[32], length[32];
    std::snprintf(start, sizeof start, "%.6f", request.audioStart);
    std::snprintf(length, sizeof length, "%.6f", request.duration);
    const fs::path joined = work / "joined.mp4";
    const std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        "-f", "concat", "-i", "file:" + list.string(),
        "-ss", start, "-t", length, "-i", "file:" + request.soundtrackPath,
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy", "-c:a", "aac", "-b:a", "192k",
        "-movflags", "+faststart", "file:" + joined.string(),
    };
    const std::string program = VideoEncoder::findProgram("ffmpeg");
    const fs::path log = work / "join.log";
    const pid_t pid = spawn(program, args, environmentWith("AV_LOG_FORCE_NOCOLOR", "1"), -1, log.string(), failure);
    if (pid < 0) return false;
    int status = 0;
    waitFor(pid, status);
    if (!succeeded(status)) {
        const std::string message = lastMessage(readWhole(log));
        failure = "joining the pieces failed: " + (message.empty() ? "ffmpeg " + describeStatus(status) : message);
        return false;
    }
    std::error_code code;
    fs::rename(joined, options.out, code);
    if (code) {
        failure = "cannot move the video to '" + options.out + "': " + code.message();
        return false;
    }
    return true;
}

void Orchestra::removePartialOutput() {
    std::error_code code;
    if (!work.empty()) fs::remove_all(work, code);
    if (video) return;
    // The frames of this range, and the folder when the capture made it and nothing else is in it.
    const FrameSchedule whole([&] {
        CaptureOptions range = options;
        range.pieceFirst = -1;
        return range;
    }());
    for (int64_t n = 0; n < whole.frameCount(); ++n) {
        const fs::path frame = fs::path(options.out) / whole.fileName(n);
        if (fs::is_regular_file(fs::symlink_status(frame, code))) fs::remove(frame, code);
    }
    if (madeFolder && fs::is_empty(options.out, code)) fs::remove(options.out, code);
}

int Orchestra::run() {
    CaptureOptions range = options;
    range.pieceFirst = -1;
    const int64_t frames = FrameSchedule(range).frameCount();
    const std::vector<Piece> plan =
        planPieces(frames, chosenPieces(frames, request.jobs), request.jobs, usableProcessors());
    const StopSignals signals;
    if (!makeWorkFolder()) return fail(failure);
    self = selfExecutable();
    if (self.empty()) return fail("cannot find this executable to start the pieces");
    for (const Piece& piece : plan) pieces.push_back(Running{piece});
    std::fprintf(stderr, "selvara-capture: %lld frames in %zu pieces, %d at a time\n", static_cast<long long>(frames),
                 plan.size(), std::min<int32_t>(request.jobs, static_cast<int32_t>(plan.size())));
    ProgressBar progress(frames, stderr);
    if (!waitForPieces(progress)) {
        progress.finish();
        return fail(failure);
    }
    progress.finish();
    // What the pieces warned of (beats no part owns), each once.
    std::vector<std::string> said;
    for (const Running& running : pieces)
        for (const std::string& line : ownLines(readWhole(running.log)))
            if (std::find(said.begin(), said.end(), line) == said.end()) said.push_back(line);
    for (const std::string& line : said) std::fprintf(stderr, "%s\n", line.c_str());
    if (video && !join()) return fail(failure);
    std::error_code code;
    fs::remove_all(work, code);
    std::fprintf(stderr, "selvara-capture: wrote %s\n", options.out.c_str());
    return 0;
}

}  // namespace

std::vector<Piece> planPieces(int64_t frames, int32_t pieces, int32_t jobs, int32_t processors) {
    std::vector<Piece> plan;
    if (frames <= 0) return plan;
    const int64_t count = std::clamp<int64_t>(pieces, 1, frames);
    const int64_t running = std::clamp<int64_t>(jobs, 1, count);
    processors = std::max(processors, 1);
    int64_t first = 0;
    for (int64_t k = 0; k < count; ++k) {
        Piece piece;
        piece.first = first;
        piece.count = frames / count + (k < frames % count ? 1 : 0);
        const int64_t slot = k % running;
        piece.cores = static_cast<int32_t>(
            std::max<int64_t>(1, processors / running + (slot < processors % running ? 1 : 0)));
        first += piece.count;
        plan.push_back(piece);
    }
    return plan;
}

int32_t chosenPieces(int64_t frames, int32_t jobs) {
    // Parts differ in cost by three times, so equal pieces, one per process, would leave processes
    // idle while the dearest piece finishes. Up to four pieces a process even that out, as long as a
    // piece is long enough that its load (about a second) does not count.
    const int64_t longEnough = std::max<int64_t>(1, frames / MinFramesPerPiece);
    return static_cast<int32_t>(std::clamp<int64_t>(longEnough, jobs, static_cast<int64_t>(jobs) * 4));
}

int32_t usableProcessors() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return std::max<int32_t>(1, ::sysconf(_SC_NPROCESSORS_ONLN));
    return std::max(1, CPU_COUNT(&cpus));
}

int32_t chosenJobs(int64_t frames, int32_t processors) {
    const int64_t worthwhile = std::max<int64_t>(1, frames / MinFramesPerJob);
    return static_cast<int32_t>(std::clamp<int64_t>(std::min<int64_t>(processors, worthwhile), 1, CaptureOptions::MaxJobs));
}

int runParallelCapture(const ParallelRequest& request) { return Orchestra(request).run(); }

}  // namespace selvara
