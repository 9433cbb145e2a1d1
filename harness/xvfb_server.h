// A private Xvfb X server for one group of real-window tests, on a display
// number the server picks itself.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// 24 bits, so pixels read back exactly; 4:3, as the window is.
constexpr const char* kXvfbDefaultScreen = "1024x768x24";

// How a server is started; the defaults serve every test but the harness's own.
struct XvfbStart {
    std::string screen = kXvfbDefaultScreen;  // WIDTHxHEIGHTxDEPTH
    std::string command = "Xvfb";             // found on PATH, or a path
    // How long the first start may take to report its display; each new
    // server is given twice as long as the one before.
    int firstWaitMs = 5000;
};

class XvfbServer {
public:
    // Starts Xvfb with the extra arguments given (for example {"-extension",
    // "GLX"}) and waits until it accepts clients. On a busy machine an Xvfb
    // can take very long to report its display, or never do: one that has
    // not within its wait is stopped and another started, a few times,
    // each retry said on standard error.
    explicit XvfbServer(const std::vector<std::string>& extraArgs = {}, const XvfbStart& start = XvfbStart{});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    // Ends the server with `signal` (SIGTERM as at a logout, SIGKILL as in a
    // crash) and waits until it has gone: every client finds its
    // connection broken.
    void kill(int signal);
    const std::string& display() const { return display_; }  // ":N", empty when no start reported one
    const std::string& failure() const { return failure_; }
    int startsTried() const { return startsTried_; }

private:
    // One server started; true once it reported its display.
    bool startOnce(const std::vector<std::string>& args, int waitMs);

    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
    int startsTried_ = 0;
    std::string lastEnd_;  // how the last silent server ended, for the failure
};
