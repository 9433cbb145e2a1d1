// Starts a demo on an X server or a Wayland compositor, finds its window,
// sends it real input and reads its pixels back, through the driver for
// that kind of server.
#include "demo_process.h"
#include "deadline.h"
#include "png_file.h"
#include "sway_server.h"
#include "video.h"
#include "window_driver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kStartAttempts = 5;
// By the clock: a busy machine's sanitizer build can be slow to show its window.
constexpr int kWindowTimeoutMs = 60000;
constexpr int kPollIntervalMs = 10;
constexpr int kStableWindowMs = 200;
const char* const kFlakyXvfbStart = "Couldn't open X11 display";

// A demo that ended normally is reported through `result`.
bool reap(pid_t pid, ExitResult& result, bool block) {
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid) return false;
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.signaled = WIFSIGNALED(status);
    result.signal = result.signaled ? WTERMSIG(status) : 0;
    return true;
}

// What the program wrote to one of its output files; empty when unreadable.
std::string readOutput(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint32_t Screenshot::pixel(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t{rgb[at]} << 16) | (std::uint32_t{rgb[at + 1]} << 8) | rgb[at + 2];
}

int Screenshot::countNear(std::uint32_t colour, int tolerance) const {
    int count = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
        bool near = true;
        for (int channel = 0; channel < 3; ++channel) {
            const int want = (colour >> (16 - 8 * channel)) & 0xFF;
            near = near && std::abs(rgb[at + channel] - want) <= tolerance;
        }
        count += near;
    }
    return count;
}

int Screenshot::countDifferent(const Screenshot& other, int tolerance) const {
    if (other.rgb.size() != rgb.size()) return width * height;
    int count = 0;
    for (std::size_t at = 0; at + 2 < rgb.size(); at += 3) {
        bool differs = false;
        for (int channel = 0; channel < 3; ++channel) {
            differs = differs || std::abs(rgb[at + channel] - other.rgb[at + channel]) > tolerance;
        }
        count += differs;
    }
    return count;
}

bool Screenshot::savePng(const std::string& path) const {
    // Both keep the rows from the top, three bytes a pixel.
    return png_file::write(path, {width, height, png_file::kRgbChannels, rgb});
}

DemoProcess DemoProcess::start(const DemoOptions& options) {
    for (int attempt = 1;; ++attempt) {
        DemoProcess demo;
        if (!demo.launch(options)) return demo;
        if (demo.waitForWindow(kWindowTimeoutMs)) {
            if (options.waitForFirstPicture) demo.waitForFirstPicture(kWindowTimeoutMs);
            return demo;
        }
        const bool flaky = demo.reaped_ && demo.ended_.exited && demo.ended_.status == kExitNoVideo &&
                           demo.standardError().find(kFlakyXvfbStart) != std::string::npos && !options.display.empty() &&
                           !options.wayland;
        if (!flaky || attempt == kStartAttempts) return demo;
        std::fprintf(stderr, "[demo harness] %s: Xvfb dropped SDL's connection at start-up (attempt %d); retrying\n",
                     options.program.c_str(), attempt);
    }
}

bool DemoProcess::launch(const DemoOptions& options) {
    char dirTemplate[] = "/tmp/demo-run-XXXXXX";
    if (!mkdtemp(dirTemplate)) return false;
    outputDir_ = dirTemplate;
    const std::string runtimeDir = outputDir_ + "/runtime";
    if (mkdir(runtimeDir.c_str(), 0700) != 0 || chmod(runtimeDir.c_str(), 0700) != 0) return false;
    if (options.wayland) {
        driver_ = connectToSway(*options.wayland);
    } else if (!options.display.empty()) {
        driver_ = connectToX(options.display);
        if (!driver_) return false;
    }
    const EnvironmentChanges session = options.wayland ? options.wayland->clientEnvironment() : EnvironmentChanges{};

    const std::string outPath = outputDir_ + "/stdout";
    const std::string errPath = outputDir_ + "/stderr";
    const char* programLibraries = std::getenv(kProgramLibraryPathVariable);
    const char* programPreload = std::getenv(kProgramPreloadVariable);
    pid_ = fork();
    if (pid_ == 0) {
        if (chdir(options.workDir.c_str()) != 0) _exit(126);
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
        if (options.display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", options.display.c_str(), 1);
        }
        // A private, empty XDG_RUNTIME_DIR, as a desktop session gives: SDL over
        // SDL 3 tries Wayland before X11, and libwayland writes an error line to
        // standard error when that variable is missing. No compositor of the
        // machine's is reachable from there, nor through WAYLAND_DISPLAY.
        setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        // On the harness's own compositor: its runtime directory and socket, and no DISPLAY.
        for (const auto& [name, value] : session) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // Mesa's software renderer gives the same pixels on every run.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        // Only the program loads its libraries from there; this process never loads SDL.
        if (programLibraries && *programLibraries) setenv("LD_LIBRARY_PATH", programLibraries, 1);
        if (programPreload && *programPreload) setenv("LD_PRELOAD", programPreload, 1);
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        if (options.launcher.empty()) {
            execl(options.program.c_str(), options.program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::vector<char*> command;
        for (const std::string& word : options.launcher) command.push_back(const_cast<char*>(word.c_str()));
        command.push_back(const_cast<char*>(options.program.c_str()));
        command.push_back(nullptr);
        execv(command[0], command.data());
        _exit(127);
    }
    return pid_ > 0;
}

// The window maps before the program has loaded what it draws; on a busy
// machine that can take seconds. Every frame of both demos shows something
// on the black background, so the first picture is the first non-black one.
void DemoProcess::waitForFirstPicture(int timeoutMs) {
    for (const Deadline deadline(timeoutMs); !deadline.passed() && stillRunning();) {
        const Screenshot shot = capture();
        if (std::any_of(shot.rgb.begin(), shot.rgb.end(), [](std::uint8_t channel) { return channel != 0; })) return;
        pauseMs(kPollIntervalMs);
    }
}

bool DemoProcess::waitForWindow(int timeoutMs) {
    for (const Deadline deadline(timeoutMs); !deadline.passed();) {
        if (reap(pid_, ended_, false)) {
            reaped_ = true;
            return false;
        }
        // The window counts once it has stayed the same for a moment.
        if (driver_) {
            const unsigned long seen = driver_->findWindow(pid_);
            if (seen != 0 && seen == window_) return true;
            window_ = seen;
            pauseMs(kStableWindowMs);
        }
        pauseMs(kPollIntervalMs);
    }
    return false;
}

DemoProcess::DemoProcess(DemoProcess&& other) noexcept
    : pid_(other.pid_), driver_(std::move(other.driver_)), window_(other.window_),
      outputDir_(std::move(other.outputDir_)), ended_(other.ended_), reaped_(other.reaped_) {
    other.pid_ = -1;
    other.window_ = 0;
    other.reaped_ = true;
}

DemoProcess::~DemoProcess() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        reap(pid_, ended_, true);
    }
    driver_.reset();
    if (!outputDir_.empty()) {
        // Whatever the program left in its runtime directory goes too.
        std::error_code ignored;
        std::filesystem::remove_all(outputDir_, ignored);
    }
}

void DemoProcess::closeDisplay() {
    driver_.reset();
    window_ = 0;
}

void DemoProcess::pressKey(unsigned long keysym) {
    if (driver_ && window_) driver_->pressKey(keysym);
}

void DemoProcess::pressKeyElsewhere(unsigned long keysym) {
    if (driver_ && window_) driver_->pressKeyElsewhere(keysym);
}

void DemoProcess::releaseKey(unsigned long keysym) {
    if (driver_ && window_) driver_->releaseKey(keysym);
}

void DemoProcess::tapKey(unsigned long keysym) {
    if (driver_ && window_) driver_->tapKey(keysym);
}

void DemoProcess::requestClose() {
    if (driver_ && window_) driver_->requestClose();
}

Screenshot DemoProcess::capture() {
    if (!driver_ || !window_) return {};
    return driver_->capture();
}

bool DemoProcess::stillRunning() {
    if (!reaped_) reaped_ = reap(pid_, ended_, false);
    return !reaped_;
}

ExitResult DemoProcess::waitForExit(int timeoutMs) {
    for (const Deadline deadline(timeoutMs); !reaped_;) {
        reaped_ = reap(pid_, ended_, false);
        if (reaped_ || deadline.passed()) break;
        pauseMs(kPollIntervalMs);
    }
    if (!reaped_) {
        kill(pid_, SIGKILL);
        reaped_ = reap(pid_, ended_, true);
        ended_.timedOut = true;
    }
    return ended_;
}

long DemoProcess::residentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

std::string DemoProcess::mappedFile(const std::string& prefix) const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // address perms offset device inode path
        const std::size_t path = line.find('/');
        if (path == std::string::npos) continue;
        const std::size_t name = line.rfind('/') + 1;
        if (line.compare(name, prefix.size(), prefix) == 0) return line.substr(path);
    }
    return "";
}

std::string DemoProcess::standardOutput() const { return readOutput(outputDir_ + "/stdout"); }
std::string DemoProcess::standardError() const { return readOutput(outputDir_ + "/stderr"); }
