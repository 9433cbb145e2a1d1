// A private headless sway, the Wayland compositor of one group of
// real-window tests: one 1024x768 output drawn in software, no Xwayland, no
// input devices of its own, every window floating at the size it asks for,
// or, for the tests of a tiled window, every window tiled, filling the
// output. sway refuses to run as root: under root it runs as the user nobody.
#pragma once

#include "helper_command.h"

#include <string>
#include <sys/types.h>
#include <utility>

class SwayServer {
public:
    enum class Windows { kFloating, kTiled };

    // Starts sway in a fresh 0700 runtime directory owned by the user it
    // runs as, and waits until its output is there.
    explicit SwayServer(Windows windows = Windows::kFloating);
    // Ends sway, waits until it has gone, and removes its runtime directory.
    ~SwayServer();
    SwayServer(const SwayServer&) = delete;
    SwayServer& operator=(const SwayServer&) = delete;

    // Whether sway and the tools that drive it (swaymsg, grim, wtype) are
    // installed; without them there is nothing to start.
    static bool toolsInstalled();
    static const char* missingToolsMessage();

    bool running() const { return pid_ > 0 && !socketName_.empty(); }
    bool tilesWindows() const { return windows_ == Windows::kTiled; }
    pid_t pid() const { return pid_; }
    // Empty while sway runs; once it has ended by itself, how (a crash
    // under a test shows here).
    std::string endedHow();
    // sway 1.7 (Debian 12's) crashes when a window is gone before sway has
    // answered its activation request, which SDL 2 sends as the window
    // first shows: a program that ends at once after opening its window
    // takes the compositor with it. sway 1.8 and later check for that.
    bool survivesWindowsClosedAtOnce() const { return version_ >= std::pair{1, 8}; }
    const std::string& versionText() const { return versionText_; }
    const std::string& failure() const { return failure_; }
    const std::string& runtimeDir() const { return runtimeDir_; }
    const std::string& socketName() const { return socketName_; }  // WAYLAND_DISPLAY, "wayland-N"

    // What a client of this compositor needs, on top of the harness's own
    // environment: its runtime directory, WAYLAND_DISPLAY and sway's IPC
    // socket, and no DISPLAY, so that nothing goes to an X server instead.
    EnvironmentChanges clientEnvironment() const;
    // Runs swaymsg with `args` against this sway; its reply, or nothing
    // when swaymsg failed.
    std::optional<std::string> message(const std::vector<std::string>& args) const;

private:
    bool waitUntilReady();
    void readVersion();
    std::string lastLogLine() const;

    Windows windows_;
    pid_t pid_ = -1;
    std::pair<int, int> version_{0, 0};  // major, minor
    std::string versionText_;
    std::string runtimeDir_;
    std::string socketName_;
    std::string ipcSocket_;
    std::string failure_;
    std::string ended_;
};
