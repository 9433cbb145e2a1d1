// Times each program from exec to its window and its first picture on the X
// server, against a bare program with the same window; for tools/run-benchmarks.
#include "statistics.h"
#include "x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 7;
constexpr int kAttempts = 5;  // Xvfb sometimes refuses a connection at once
constexpr int kWindowWidth = 640;   // pixels
constexpr int kWindowHeight = 480;  // pixels
// Rows about the middle of the window: the horizon crosses every tree of
// spiralgrove there, tumblebox's floor covers its centre, the bare frame all.
constexpr int kBandTop = 232;
constexpr int kBandRows = 16;
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr auto kStartDeadline = std::chrono::seconds(20);
constexpr auto kExitDeadline = std::chrono::seconds(5);

struct Program {
    const char* name;
    const char* path;
};

struct StartTimes {
    bool ok = false;
    double mappedMs = 0.0;
    double pictureMs = 0.0;
};

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// A window with anything but black in the band has shown its first frame:
// the X server starts with a black root (Xvfb -br) and the window is black
// until the program swaps.
bool showsPicture(Display* x, Window window) {
    XImage* image = XGetImage(x, window, 0, kBandTop, kWindowWidth, kBandRows, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long colour = image->red_mask | image->green_mask | image->blue_mask;
    bool seen = false;
    for (int y = 0; y < kBandRows && !seen; ++y) {
        for (int px = 0; px < kWindowWidth && !seen; ++px) seen = (XGetPixel(image, px, y) & colour) != 0;
    }
    XDestroyImage(image);
    return seen;
}

pid_t launch(const Program& program) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(DEMOS_RUN_DIR) != 0) _exit(126);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        execl(program.path, program.path, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Asks the window to close, as a window manager would, and waits; kills the
// program if it is still there at the deadline.
void closeProgram(Display* x, Window window, pid_t pid) {
    if (window) requestWindowClose(x, window);
    const Clock::time_point start = Clock::now();
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() - start > kExitDeadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

StartTimes timeOneStart(Display* x, const Program& program) {
    StartTimes times;
    const Clock::time_point start = Clock::now();
    const pid_t pid = launch(program);
    if (pid < 0) return times;
    Window window = 0;
    int status = 0;
    while (Clock::now() - start < kStartDeadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return times;  // ended without a picture
        if (!window && (window = findProgramWindow(x, kWindowWidth, kWindowHeight)) != 0) times.mappedMs = msSince(start);
        if (window && showsPicture(x, window)) {
            times.pictureMs = msSince(start);
            times.ok = true;
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    closeProgram(x, window, pid);
    return times;
}

StartTimes timeStart(Display* x, const Program& program) {
    StartTimes times;
    for (int attempt = 0; attempt < kAttempts && !times.ok; ++attempt) times = timeOneStart(x, program);
    return times;
}

int parseRuns(int argc, char** argv) {
    if (argc == 1) return kDefaultRuns;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) return std::atoi(argv[2]);
    std::fprintf(stderr, "usage: %s [--runs N]\n", argv[0]);
    std::exit(2);
}
}  // namespace

// Needs DISPLAY; the programs inherit this process's environment, so
// LD_LIBRARY_PATH picks their SDL (this process loads none).
int main(int argc, char** argv) {
    const int runs = parseRuns(argc, argv);
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "startup_bench: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXError);

    const std::vector<Program> programs = {
        {"bare", BARE_WINDOW_PROGRAM},
        {"tumblebox", TUMBLEBOX_PROGRAM},
#ifdef TUMBLEBOX_OWN_DECODER_PROGRAM
        // Where tumblebox decodes its texture with FreeImage, the same on ours.
        {"tumblebox-own-decoder", TUMBLEBOX_OWN_DECODER_PROGRAM},
#endif
        {"spiralgrove", SPIRALGROVE_PROGRAM}};
    std::vector<std::vector<double>> mapped(programs.size());
    std::vector<std::vector<double>> picture(programs.size());
    // Interleaved, the order turned from run to run, so drift falls on all.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t step = 0; step < programs.size(); ++step) {
            const std::size_t p = (step + static_cast<std::size_t>(run)) % programs.size();
            const StartTimes times = timeStart(x, programs[p]);
            if (!times.ok) {
                std::fprintf(stderr, "startup_bench: %s showed no picture\n", programs[p].name);
                return 1;
            }
            mapped[p].push_back(times.mappedMs);
            picture[p].push_back(times.pictureMs);
        }
    }
    for (std::size_t p = 0; p < programs.size(); ++p) {
        std::printf("startup\t%s\t%.1f\t%.1f\n", programs[p].name, median(mapped[p]), median(picture[p]));
    }
    XCloseDisplay(x);
    return 0;
}
