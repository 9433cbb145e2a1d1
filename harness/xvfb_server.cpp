// Starts and stops a private Xvfb for the real-window tests, starting another
// where one stays silent.
#include "xvfb_server.h"

#include "deadline.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kStartAttempts = 4;  // with the first wait of 5 s: 75 s in all at most
constexpr int kStopWaitMs = 2000;  // for a silent server to go on SIGTERM, before SIGKILL
constexpr int kPollMs = 10;
constexpr int kExecFailed = 127;

// What Xvfb writes to -displayfd once it accepts clients, "N\n", as far as
// it got by the deadline; less when it ended or stayed silent.
std::string readReport(int fd, const Deadline& deadline) {
    std::string text;
    while (text.empty() || text.back() != '\n') {
        pollfd ready{fd, POLLIN, 0};
        const int got = poll(&ready, 1, deadline.remainingMs());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        char c;
        const ssize_t read1 = read(fd, &c, 1);
        if (read1 < 0 && errno == EINTR) continue;
        if (read1 <= 0) break;  // the server ended, or could not be run
        text += c;
    }
    return text;
}

// The display number in a complete report; empty otherwise.
std::string displayNumber(const std::string& report) {
    if (report.size() < 2 || report.back() != '\n') return "";
    const std::string number = report.substr(0, report.size() - 1);
    if (number.find_first_not_of("0123456789") != std::string::npos) return "";
    return number;
}

// Ends a server that never reported, SIGKILL if SIGTERM is not enough, and
// reaps it; its wait status.
int stopSilent(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    for (const Deadline deadline(kStopWaitMs); !deadline.passed();) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return status;
        usleep(kPollMs * 1000);
    }
    ::kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extraArgs, const XvfbStart& start) {
    std::vector<std::string> args = {start.command, "-displayfd", "", "-screen", "0", start.screen,
                                     "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    int waitMs = start.firstWaitMs;
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt, waitMs *= 2) {
        if (startOnce(args, waitMs) || !failure_.empty()) return;
        if (attempt < kStartAttempts) {
            std::fprintf(stderr, "[xvfb harness] %s reported no display within %d ms (start %d); starting another\n",
                         start.command.c_str(), scaledMs(waitMs), attempt);
        }
    }
    failure_ = start.command + " reported no display in " + std::to_string(kStartAttempts) + " starts (the last " +
               lastEnd_ + ")";
}

bool XvfbServer::startOnce(const std::vector<std::string>& baseArgs, int waitMs) {
    ++startsTried_;
    int channel[2];
    if (pipe(channel) != 0) {
        failure_ = "pipe failed";
        return false;
    }
    std::vector<std::string> args = baseArgs;
    args[2] = std::to_string(channel[1]);

    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(kExecFailed);
    }
    close(channel[1]);
    if (child < 0) {
        failure_ = "fork failed";
        close(channel[0]);
        return false;
    }
    const std::string number = displayNumber(readReport(channel[0], Deadline(waitMs)));
    close(channel[0]);
    if (!number.empty()) {
        pid_ = child;
        display_ = ":" + number;
        return true;
    }
    const int status = stopSilent(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kExecFailed) {
        failure_ = "could not run " + args[0] + " (is it installed?)";
    }
    lastEnd_ = WIFEXITED(status) ? "ended with status " + std::to_string(WEXITSTATUS(status))
                                 : "stopped by signal " + std::to_string(WTERMSIG(status));
    return false;
}

XvfbServer::~XvfbServer() { kill(SIGTERM); }

void XvfbServer::kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
