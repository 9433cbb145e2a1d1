// xvfb-run in a process group of its own, and a demo's window on the server
// it started.
#include "xvfb_run_job.h"

#include "deadline.h"
#include "demo_process.h"
#include "x_window.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {
constexpr int kPollMs = 10;
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
constexpr std::string_view kTempDirSetting = "TMPDIR=";

// The program alone gets this run's libraries and preloads, and Mesa's
// software renderer as in every window test.
const char* const kCommand =
    "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\" > \"$1\"; export LD_LIBRARY_PATH=\"$2\" LD_PRELOAD=\"$3\" "
    "LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe; exec \"$4\"";
}  // namespace

XvfbRunJob::XvfbRunJob(const std::string& program, const std::string& workDir, const std::string& displayFile,
                       const std::string& outputFile, const std::string& tempDir) {
    const char* libraries = std::getenv(kProgramLibraryPathVariable);
    const char* preload = std::getenv(kProgramPreloadVariable);
    std::vector<std::string> args = {"xvfb-run", "-a", "sh", "-c", kCommand, "sh", displayFile,
                                     libraries ? libraries : "", preload ? preload : "", program};
    // The environment is made before the fork: the child only execs.
    std::vector<std::string> environment = {std::string(kTempDirSetting) + tempDir};
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).rfind(kTempDirSetting, 0) != 0) environment.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    group_ = fork();
    if (group_ == 0) {
        setpgid(0, 0);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        const int devnull = open("/dev/null", O_RDONLY);
        const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(devnull, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Set here too, so that the group exists whichever process runs first.
    if (group_ > 0) setpgid(group_, group_);
}

XvfbRunJob::~XvfbRunJob() {
    if (group_ <= 0) return;
    kill(-group_, SIGKILL);
    reap(true);
}

void XvfbRunJob::interrupt() { kill(-group_, SIGINT); }

bool XvfbRunJob::waitForAllToEnd(int timeoutMs) {
    for (const Deadline deadline(timeoutMs);; pauseMs(kPollMs)) {
        reap(false);
        if (reaped_ && kill(-group_, 0) != 0 && errno == ESRCH) return true;
        if (deadline.passed()) return false;
    }
}

void XvfbRunJob::reap(bool block) {
    if (reaped_) return;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(group_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    reaped_ = done == group_;
}

bool programWindowShows(const std::string& display, const std::string& authority, int timeoutMs) {
    // A first connection to a server that has just started is sometimes
    // refused, as the harness's own starts see: it is tried again.
    Display* x = nullptr;
    const Deadline deadline(timeoutMs);
    setenv("XAUTHORITY", authority.c_str(), 1);
    while (x == nullptr && !deadline.passed()) {
        x = XOpenDisplay(display.c_str());
        if (x == nullptr) pauseMs(kPollMs);
    }
    unsetenv("XAUTHORITY");
    if (!x) return false;
    // SDL replaces its windows while it sets the mode: one can vanish between
    // the lookup and its use, an error Xlib would otherwise end this test on.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    bool found = false;
    while (!found && !deadline.passed()) {
        found = findProgramWindow(x, kWindowWidth, kWindowHeight) != 0;
        if (!found) pauseMs(kPollMs);
    }
    XCloseDisplay(x);
    XSetErrorHandler(previous);
    return found;
}
