#include "VideoEncoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace selvara {

namespace {

// Fixed notation with six decimals, so a small value never turns into an exponent: 0.00001 becomes
// 0.000010.
std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

}  // namespace

X264Choice x264Choice(VideoQuality quality) {
    // Measured on stretches of every part at 640x400 and 30 frames per second (bench/video-quality.sh):
    // draft about 52 MB for the whole show at 31 dB PSNR against the PNG frames, share about 76 MB at
    // 33.5 dB (the frame a viewer sees; the old veryfast/18 gave 205 MB at 38.5 dB), master about
    // 245 MB at 42 dB. The encoder shares the processors with the software renderer: for share,
    // x264's faster preset gives the file medium gives at CRF 26 (within 1 % in size, 0.06 dB lower)
    // for two thirds of the encoder's time, 9.5 ms a frame against 14.8 at 640x400.
    switch (quality) {
        case VideoQuality::Draft: return {"veryfast", 28};
        case VideoQuality::Master: return {"slow", 16};
        case VideoQuality::Share: break;
    }
    return {"faster", 26};
}

VideoEncoder::~VideoEncoder() {
    if (input >= 0) ::close(input);
    if (child > 0) {
        ::kill(child, SIGTERM);
        // Waiting collects the ended child, which would otherwise stay as a zombie.
        int status = 0;
        ::waitpid(child, &status, 0);
    }
}

std::string VideoEncoder::findProgram(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string directories = path;
    size_t start = 0;
    // The <= also tries an empty last entry: "/usr/bin:" gives /usr/bin and then the current
    // directory, which is what an empty PATH entry means.
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        std::string directory = directories.substr(start, end - start);
        if (directory.empty()) directory = ".";
        const std::string candidate = directory + "/" + program;
        struct stat info {};
        // Directories can carry the execute permission too, so only regular files count.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::vector<std::string> VideoEncoder::arguments(const VideoSettings& settings) {
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    const X264Choice choice = x264Choice(settings.quality);
    const bool withSound = !settings.soundtrackPath.empty();
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
        // The frames, exactly as the capture renders them.
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", size, "-framerate", std::to_string(settings.fps),
        "-i", "pipe:0",
    };
    if (withSound) {
        // The soundtrack from the first frame's second, as long as the frames.
        args.insert(args.end(), {"-ss", seconds(settings.audioStart), "-t", seconds(settings.duration), "-i",
                                 "file:" + settings.soundtrackPath, "-map", "0:v:0", "-map", "1:a:0"});
    } else {
        args.insert(args.end(), {"-map", "0:v:0"});
    }
    args.insert(args.end(), {"-c:v", "libx264", "-preset", choice.preset, "-crf", std::to_string(choice.crf),
                             "-pix_fmt", "yuv420p"});
    if (settings.threads > 0) args.insert(args.end(), {"-threads", std::to_string(settings.threads)});
    if (withSound) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    args.insert(args.end(), {"-movflags", "+faststart", "file:" + settings.outPath});
    return args;
}

bool VideoEncoder::open(const VideoSettings& settings) {
    // A dying encoder must show up as a failed write, not end the capture by a signal.
    ::signal(SIGPIPE, SIG_IGN);

    const std::string program = findProgram("ffmpeg");
    if (program.empty()) {
        failure = "the ffmpeg command was not found on PATH; it is needed to write a video";
        return false;
    }
    int pipeEnds[2];
    // Close-on-exec keeps the write end out of ffmpeg; holding it, ffmpeg would never see its
    // input end. The copy made by dup2 does not inherit the flag, so standard input stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        failure = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        return false;
    }

    const std::vector<std::string> args = arguments(settings);
    // These pointers lead into args, which must stay unchanged until the spawn returns.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // posix_spawn returns the error number itself, so the message below uses that and not errno.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    // The parent's read end is closed next; while it stayed open, writing to a dead ffmpeg would
    // block instead of failing.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    if (spawned != 0) {
        ::close(pipeEnds[1]);
        child = -1;
        failure = "cannot start " + program + ": " + std::strerror(spawned);
        return false;
    }
    input = pipeEnds[1];
    return true;
}

bool VideoEncoder::write(const std::vector<uint8_t>& rgb) {
    if (input < 0) return false;
    const uint8_t* data = rgb.data();
    size_t left = rgb.size();
    while (left > 0) {
        // A pipe may take only part of a frame: of 691200 bytes, 65536 may go first, leaving
        // 625664 for the next rounds.
        const ssize_t written = ::write(input, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            failure = "ffmpeg stopped taking frames";
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

bool VideoEncoder::finish() {
    // Must come before the wait, since ffmpeg reads until the pipe closes and both sides would
    // wait forever.
    if (input >= 0) {
        ::close(input);
        input = -1;
    }
    if (child <= 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Cleared once collected, so the destructor cannot signal an unrelated process that has been
    // given the same id.
    child = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    failure = WIFEXITED(status) ? "ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status))
                                : "ffmpeg was ended by a signal";
    return false;
}

}  // namespace selvara
