// Runs the harness's helper programs with an environment of their own.
#include "helper_command.h"

#include "deadline.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Forks helper programs with an edited copy of the harness's environment. Foreground runs collect
// standard output through a pipe until end of file or the deadline, then reap the child;
// background runs hand back a pid that must later go to stopHelper, which ends and reaps it. Both
// start through forkHelper, so they share its redirections and its tie to the harness's life.
extern char** environ;

namespace {
// The harness's environment with `changes` applied, as "NAME=value" strings.
std::vector<std::string> environmentWith(const EnvironmentChanges& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool changed = false;
        // Whole names are compared, so a change to DISPLAY drops "DISPLAY=:0" and leaves
        // "WAYLAND_DISPLAY=wayland-1" alone. Dropping the old entry first means a replaced
        // variable does not appear twice.
        for (const auto& change : changes) changed = changed || change.first == name;
        if (!changed) result.push_back(variable);
    }
    for (const auto& [name, value] : changes) {
        if (value) result.push_back(name + "=" + *value);
    }
    return result;
}

// The result points into `strings`, which must outlive it and stay unmodified; the closing null is
// the end marker the exec call needs.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// Forks; the child gets /dev/null as standard input and error, `out` (or
// /dev/null) as standard output, and dies with the harness.
pid_t forkHelper(std::vector<std::string> argv, const EnvironmentChanges& env, int out) {
    // Built before the fork, so the child has no strings to assemble between fork and exec.
    std::vector<std::string> variables = environmentWith(env);
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(variables);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0) return child;
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, STDIN_FILENO);
    dup2(out >= 0 ? out : devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the harness died between the fork and the prctl call, no death signal will come, but the
    // parent's pid has changed by then.
    if (getppid() != parent) _exit(127);
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
}

void reap(pid_t pid, int* status) {
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}
}  // namespace

HelperResult runHelper(const std::vector<std::string>& argv, const EnvironmentChanges& env, int timeoutMs) {
    HelperResult result;
    int channel[2];
    // The close-on-exec flag keeps both original descriptors out of the helper; the copy dup2 puts
    // on standard output does not inherit the flag.
    if (pipe2(channel, O_CLOEXEC) != 0) return result;
    const pid_t child = forkHelper(argv, env, channel[1]);
    // While the harness held its own write end, the read loop would never see end of file.
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        return result;
    }
    const Deadline deadline(timeoutMs);
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        const int left = deadline.remainingMs();
        pollfd readable{channel[0], POLLIN, 0};
        // Poll is skipped once no time is left, because a negative timeout would make it wait
        // without limit.
        const int ready = left > 0 ? poll(&readable, 1, left) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    reap(child, &status);
    // A timed-out run keeps the output read so far but counts as not run, even if the child
    // managed to exit just before the kill.
    result.ran = !timedOut && WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

pid_t startHelper(const std::vector<std::string>& argv, const EnvironmentChanges& env) {
    return forkHelper(argv, env, -1);
}

void stopHelper(pid_t pid) {
    // A pid of 0 or -1, such as startHelper's failure value, would make kill signal a whole group
    // of processes.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    reap(pid, &status);
}

bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    }
    return false;
}
