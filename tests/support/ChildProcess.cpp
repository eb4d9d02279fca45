/*
 * Runs another program with its output sent to files, then collects its exit code and text.
 * startProgram builds the child's environment and arguments, redirects its streams and returns
 * without waiting; finishProgram takes the value it returned, waits for the end and only then
 * reads the files. With files in place of pipes, the child cannot stall because nobody is reading
 * yet.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace selvara::test {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

fs::path scratchFolder(const std::string& prefix, const std::string& name) {
    const fs::path folder = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid())) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

StartedProgram startProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& out,
                            const fs::path& err, const std::vector<std::string>& environmentChanges) {
    StartedProgram started{-1, out, err.empty() ? out : err};
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        // Names are compared with their '=' included, so a change PATH=/x drops the inherited
        // PATH=/bin but keeps PATHEXT=1.
        for (const std::string& change : environmentChanges)
            replaced |= text.substr(0, text.find('=') + 1) == change.substr(0, change.find('=') + 1);
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), environmentChanges.begin(), environmentChanges.end());

    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // argv and envp point into the strings of argvText and environment, so neither vector may
    // change before the spawn.
    std::vector<char*> argv, envp;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Duplicating the descriptor opened just above gives both streams one file position; opening
    // the file twice would let them overwrite each other.
    if (err.empty())
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawnp(&started.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

ProgramOutcome finishProgram(const StartedProgram& started) {
    ProgramOutcome outcome;
    int status = 0;
    // Without the pid test, waitpid(-1) would wait for whichever child ends first. A child killed
    // by signal 9 gives 128 + 9 = 137.
    if (started.pid > 0 && waitpid(started.pid, &status, 0) == started.pid)
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readFile(started.out);
    outcome.err = started.err == started.out ? std::string() : readFile(started.err);
    return outcome;
}

}  // namespace selvara::test
