// How the harness reaches a demo's window on one kind of display server,
// X (XTest and the X protocol) or a Wayland compositor (sway's IPC, grim
// and wtype): finding the window, keys, the close request, its pixels.
#pragma once

#include "demo_process.h"

#include <memory>
#include <string>
#include <sys/types.h>

class SwayServer;

class WindowDriver {
public:
    virtual ~WindowDriver() = default;
    // The window of the program with process `pid` once it is shown at the
    // demos' size, as a number that stays the same while the window does;
    // 0 while there is none. The calls below act on the window last found.
    virtual unsigned long findWindow(pid_t pid) = 0;
    virtual void pressKey(unsigned long keysym) = 0;
    // Presses a key while the window has no focus; the release that
    // follows gives the window the focus back.
    virtual void pressKeyElsewhere(unsigned long keysym) = 0;
    virtual void releaseKey(unsigned long keysym) = 0;
    virtual void tapKey(unsigned long keysym) = 0;
    // As a desktop's close button does.
    virtual void requestClose() = 0;
    virtual Screenshot capture() = 0;
};

// On the X server `display`; null when it cannot be reached.
std::unique_ptr<WindowDriver> connectToX(const std::string& display);
// On `sway`, which must outlive the driver.
std::unique_ptr<WindowDriver> connectToSway(const SwayServer& sway);

// The demos' window size, in pixels.
constexpr int kDemoWindowWidth = 640;
constexpr int kDemoWindowHeight = 480;
