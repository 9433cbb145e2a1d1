// Starts and stops a private Xvfb for the real-window tests.
#include "xvfb_server.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kStartTimeoutMs = 10000;
const char* const kScreenGeometry = "1024x768x24";  // 24 bits, so pixels read back exactly

// Reads the display number Xvfb writes to -displayfd once it is ready.
std::string readDisplayNumber(int fd) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, kStartTimeoutMs) > 0) {
        char c;
        const ssize_t got = read(fd, &c, 1);
        if (got <= 0 || c == '\n') break;
        number += c;
    }
    return number;
}
}  // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& extraArgs) {
    int channel[2];
    if (pipe(channel) != 0) {
        failure_ = "pipe failed";
        return;
    }
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(channel[1]), "-screen", "0",
                                     kScreenGeometry, "-nolisten", "tcp", "-noreset"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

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
        _exit(127);
    }
    close(channel[1]);
    if (child < 0) {
        failure_ = "fork failed";
        close(channel[0]);
        return;
    }
    pid_ = child;
    const std::string number = readDisplayNumber(channel[0]);
    close(channel[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not report a display (is it installed?)";
        return;
    }
    display_ = ":" + number;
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
