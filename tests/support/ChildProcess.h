#pragma once
// Programs a test runs as the person would: an argument vector and no shell, nothing on stdin,
// stdout and stderr into files the test reads afterwards; and the scratch folders they write in.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace selvara::test {

// The whole file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// An empty folder `name` below the temporary folder's `prefix`-PID, made anew.
std::filesystem::path scratchFolder(const std::string& prefix, const std::string& name);

struct StartedProgram {
    pid_t pid = -1;  // -1: it could not be started
    std::filesystem::path out, err;
};

struct ProgramOutcome {
    // The exit status, 128 + the signal that ended it, or -1 when it never started.
    int exitCode = -1;
    std::string out, err;
};

// Starts program (looked up on PATH unless it names a path) with args. Its stdout goes to out and
// its stderr to err, or into out as well when err is empty. environmentChanges are NAME=VALUE
// entries that replace NAME in this process's environment.
StartedProgram startProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& out, const std::filesystem::path& err = {},
                            const std::vector<std::string>& environmentChanges = {});
// Waits for it to end and reads what it wrote.
ProgramOutcome finishProgram(const StartedProgram& started);

}  // namespace selvara::test
