// A private Xvfb X server for one group of real-window tests, on a display
// number the server picks itself.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class XvfbServer {
public:
    // Starts Xvfb with a 24-bit screen and the extra arguments given (for
    // example {"-extension", "GLX"}), and waits until it accepts clients.
    explicit XvfbServer(const std::vector<std::string>& extraArgs = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    // Ends the server with `signal` (SIGTERM as at a logout, SIGKILL as in a
    // crash) and waits until it has gone: every client finds its
    // connection broken.
    void kill(int signal);
    const std::string& display() const { return display_; }  // ":N"
    const std::string& failure() const { return failure_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};
