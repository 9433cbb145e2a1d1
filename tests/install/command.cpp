// Runs a command with fork and exec, its output read back from files.
#include "command.h"
#include "test_support.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

// The child sends its output to two files in a fresh temporary directory, and the parent waits for
// it to end before reading them, so a large output cannot fill a pipe and block both.
CommandResult runCommand(const std::vector<std::string>& argv, const CommandOptions& options) {
    CommandResult result;
    const std::filesystem::path dir = argv.empty() ? std::filesystem::path() : newTempDirectory("install-test-run");
    // An empty argv or a failed directory leaves the defaults, exited false and status -1.
    if (dir.empty()) return result;
    const std::string outPath = (dir / "stdout").string();
    const std::string errPath = (dir / "stderr").string();
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit skips the exit handlers and stdio buffers inherited from the parent; 126 marks a
        // failed chdir, 127 a failed exec.
        if (chdir(options.workDir.c_str()) != 0) _exit(126);
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        // Set before execvp, so a PATH given here also decides where the command is found.
        for (const auto& [name, value] : options.env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // A child killed by a signal keeps status -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    }
    result.output = readFile(outPath);
    result.errors = readFile(errPath);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}

std::filesystem::path newTempDirectory(const std::string& label) {
    std::error_code unknown;
    std::string pattern = (std::filesystem::temp_directory_path(unknown) / (label + "-XXXXXX")).string();
    if (unknown) pattern = "/tmp/" + label + "-XXXXXX";
    // mkdtemp replaces the Xs in place, so pattern then holds the real name.
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}
