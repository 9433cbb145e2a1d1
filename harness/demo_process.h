// Runs a real demo program against an X server or a Wayland compositor and
// drives it as a user would: real key presses, a real close request,
// screenshots, exit status.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class SwayServer;
class WindowDriver;

// An RGB screenshot of the demo's window.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // row by row from the top, three bytes a pixel

    std::uint32_t pixel(int x, int y) const;  // 0xRRGGBB
    // Pixels whose colour is within `tolerance` of `colour` in every channel.
    int countNear(std::uint32_t colour, int tolerance) const;
    // Pixels that differ from the same pixel of `other` by more than `tolerance`.
    int countDifferent(const Screenshot& other, int tolerance) const;
    bool savePng(const std::string& path) const;
};

struct ExitResult {
    bool exited = false;   // ended through exit or a return from main
    int status = -1;       // its exit status
    bool signaled = false;
    int signal = 0;
    bool timedOut = false;  // still running at the deadline, then killed
};

// When set, the programs (and only they) are started with this as their
// LD_LIBRARY_PATH, to run them against another build of SDL 1.2.
constexpr const char* kProgramLibraryPathVariable = "DEMOS_PROGRAM_LIBRARY_PATH";
// When set, the programs (and only they) are started with this as their
// LD_PRELOAD: the sanitizer pass keeps Mesa's driver loaded until the leak
// check, which otherwise finds the driver's memory with the driver unloaded.
constexpr const char* kProgramPreloadVariable = "DEMOS_PROGRAM_PRELOAD";

struct DemoOptions {
    std::string program;    // absolute path
    // When set, what runs the program, its path as the last argument (the
    // Windows build's programs run under Wine's loader).
    std::vector<std::string> launcher;
    std::string workDir;    // the working directory it runs in
    std::string display;    // ":N", or empty to start it with no DISPLAY
    // When set, the program is shown on this compositor instead, with only
    // WAYLAND_DISPLAY (and the compositor's runtime directory) to find it.
    const SwayServer* wayland = nullptr;
    std::vector<std::pair<std::string, std::string>> env;  // extra variables
    // False: `start` returns once the window is mapped, for a program held
    // before its first frame.
    bool waitForFirstPicture = true;
};

class DemoProcess {
public:
    // Starts the program. On Xvfb a start sometimes fails in SDL_Init with
    // "Couldn't open X11 display" through no fault of the program; `start`
    // retries exactly that failure a few times and says so on standard
    // error. Returns once the window shows its first picture, or once the
    // program has ended.
    static DemoProcess start(const DemoOptions& options);

    DemoProcess(DemoProcess&& other) noexcept;
    DemoProcess& operator=(DemoProcess&&) = delete;
    DemoProcess(const DemoProcess&) = delete;
    ~DemoProcess();

    bool hasWindow() const { return window_ != 0; }
    // Closes the harness's own connection to the display server, before
    // that server is taken away; keys, closing and captures then do nothing.
    void closeDisplay();
    pid_t pid() const { return pid_; }

    void pressKey(unsigned long keysym);
    // Presses a key while the demo's window has no focus, so that it sees
    // only the release that follows.
    void pressKeyElsewhere(unsigned long keysym);
    void releaseKey(unsigned long keysym);
    void tapKey(unsigned long keysym);
    // Asks the window to close, as a window manager's close button does
    // (on X, WM_DELETE_WINDOW).
    void requestClose();
    Screenshot capture();
    // True while the process has not ended; never waits.
    bool stillRunning();
    // Waits for the process to end; kills it at the deadline.
    ExitResult waitForExit(int timeoutMs);
    // The process's resident memory in KiB, from /proc.
    long residentKiB() const;
    // The path of the first file mapped into the process whose name starts
    // with `prefix` (say "libSDL-1.2.so"), from /proc; empty when none is.
    std::string mappedFile(const std::string& prefix) const;

    std::string standardOutput() const;
    std::string standardError() const;

private:
    DemoProcess() = default;
    bool launch(const DemoOptions& options);
    bool waitForWindow(int timeoutMs);
    void waitForFirstPicture(int timeoutMs);

    pid_t pid_ = -1;
    std::unique_ptr<WindowDriver> driver_;
    unsigned long window_ = 0;  // the window last found, 0 before
    std::string outputDir_;
    ExitResult ended_;
    bool reaped_ = false;
};

// Sleeps for the given number of milliseconds.
void pauseMs(int ms);
