// Faults from outside the programs: no display to open a window on, the X
// server going away under a running demo, and SIGINT and SIGTERM at start-up,
// in the loop, and to xvfb-run's process group.
#include "deadline.h"
#include "demo_process.h"
#include "platform.h"
#include "video.h"
#include "xvfb_run_job.h"
#include "xvfb_server.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr int kExitTimeoutMs = 15000;
// How soon a program must end once it has no display to draw on, or once a
// signal reaches it during start-up; it used to run on for ever. It bounds
// that hang, not a speed: a machine under heavy load took over 2 s.
constexpr int kPromptEndMs = 10000;
// How long the preloaded hold keeps a program's start-up open: far longer
// than any of the waits here, so that an end within them is the signal's.
const char* const kHoldMs = "60000";
constexpr int kPollMs = 10;

const char* const kRefusalStart = "No se puede definir el \"video mode\": no hay display, y el driver de video \"";
const char* const kRefusalEnd = "\" no muestra ventanas\n";
const char* const kSdlCannotStart = "No se puede inicializar SDL: ";
const char* const kVideoModeStart = "No se puede definir el \"video mode\": ";
// A text-terminal driver leaves the terminal's alternate screen with this.
const char* const kLeaveAlternateScreen = "\x1b[?1049l";

const char* const kPrograms[] = {TUMBLEBOX_PROGRAM, SPIRALGROVE_PROGRAM};

std::string name(const std::string& program) { return fs::path(program).filename().string(); }

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A directory of the test's own, removed afterwards; the process id keeps
// apart the same test run at once against two SDLs.
class PrivateDir {
public:
    explicit PrivateDir(const std::string& label) {
        std::string pattern = (fs::temp_directory_path() / (label + "-" + std::to_string(getpid()) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;  // mode 0700, as a runtime directory must be
    }
    ~PrivateDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    PrivateDir(const PrivateDir&) = delete;
    PrivateDir& operator=(const PrivateDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A display number as a crashed X server leaves it: its socket file is still
// there, but nothing listens on it. The test holds the number's lock file in
// its own name meanwhile, as a live server would, so that no X server
// started by other tests takes the number while a program tries it. High
// numbers keep clear of those servers, which take the lowest free one.
// An X display number's lock file and socket, where X servers keep them.
constexpr const char* kSocketDir = "/tmp/.X11-unix";
std::string lockPath(const std::string& number) { return "/tmp/.X" + number + "-lock"; }
std::string socketPath(const std::string& number) { return std::string(kSocketDir) + "/X" + number; }

// Takes display `number`'s lock, written in X's own format with this
// process's pid, as a live server holds it; false when another holds it.
// `written` says whether the pid went in whole.
bool takeXLock(const std::string& number, bool& written) {
    const int lock = open(lockPath(number).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
    if (lock < 0) return false;
    char pid[16];
    const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    written = write(lock, pid, length) == length;
    close(lock);
    return true;
}

class DeadDisplay {
public:
    DeadDisplay() {
        mkdir(kSocketDir, 01777);
        for (int number = kFirstNumber; number < kFirstNumber + kNumbersToTry && display_.empty(); ++number) {
            if (hold(number)) display_ = ":" + std::to_string(number);
        }
    }
    ~DeadDisplay() {
        if (display_.empty()) return;
        std::remove(socketPath(display_.substr(1)).c_str());
        std::remove(lockPath(display_.substr(1)).c_str());
    }
    DeadDisplay(const DeadDisplay&) = delete;
    DeadDisplay& operator=(const DeadDisplay&) = delete;

    const std::string& display() const { return display_; }  // ":N", empty when none could be held

private:
    static constexpr int kFirstNumber = 4000;
    static constexpr int kNumbersToTry = 100;


    // Takes the number's lock in X's own format and leaves a socket that
    // refuses connections; false when the number is in use.
    static bool hold(int number) {
        const std::string name = std::to_string(number);
        bool written = false;
        if (!takeXLock(name, written)) return false;

        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath(name).c_str());
        const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = socketFd >= 0 && bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (socketFd >= 0) close(socketFd);
        if (written && bound) return true;
        std::remove(lockPath(name).c_str());
        return false;
    }

    std::string display_;
};

class DisplayFaults : public testing::Test {
protected:
    // No run here may reach a compositor of the desktop the tests run in.
    void SetUp() override { unsetenv("WAYLAND_DISPLAY"); }

    static DemoOptions optionsFor(const std::string& program) {
        DemoOptions options;
        options.program = program;
        options.workDir = DEMOS_RUN_DIR;
        return options;
    }
};

// --- no display ------------------------------------------------------------

struct NoDisplayCase {
    const char* label;           // the test's name
    bool deadDisplay;            // DISPLAY names a killed server; otherwise it is unset
    const char* waylandDisplay;  // WAYLAND_DISPLAY, null when unset
};

void PrintTo(const NoDisplayCase& row, std::ostream* out) { *out << row.label; }

class NoDisplay : public DisplayFaults, public testing::WithParamInterface<NoDisplayCase> {};

// SDL falls back to a driver that shows nothing (SDL 2's offscreen one, SDL
// 1.2's text terminal), where both programs used to run unseen for ever or
// print a line that the terminal then wiped. Now each ends at once with 1
// and the line, after anything the driver wrote to the terminal.
TEST_P(NoDisplay, BothProgramsEndWithOneAndTheLine) {
    const NoDisplayCase& row = GetParam();
    DeadDisplay dead;
    if (row.deadDisplay) {
        ASSERT_FALSE(dead.display().empty()) << "no free display number to hold";
    }
    const PrivateDir runtime("demo-runtime");  // no compositor's socket in it
    ASSERT_FALSE(runtime.path().empty());

    for (const char* program : kPrograms) {
        SCOPED_TRACE(name(program));
        DemoOptions options = optionsFor(program);
        options.env = {{"XDG_RUNTIME_DIR", runtime.path().string()}};
        if (row.deadDisplay) options.env.emplace_back("DISPLAY", dead.display());
        if (row.waylandDisplay) options.env.emplace_back("WAYLAND_DISPLAY", row.waylandDisplay);
        DemoProcess demo = DemoProcess::start(options);
        const ExitResult result = demo.waitForExit(kPromptEndMs);

        EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (still running)" : "");
        EXPECT_EQ(result.status, kExitNoVideo);
        const std::string out = demo.standardOutput();
        // SDL 3 (under SDL 1.2 over SDL 2 on Debian testing) falls back to
        // no driver at all: SDL itself cannot start, and says so in its line.
        const std::string errors = demo.standardError();
        if (errors.rfind(kSdlCannotStart, 0) == 0) {
            EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line only: " << errors;
            EXPECT_EQ(out, "");
            continue;
        }
        const std::size_t line = out.rfind(kRefusalStart);
        ASSERT_NE(line, std::string::npos) << out << demo.standardError();
        EXPECT_EQ(out.find('\n', line), out.size() - 1) << "the line should be the last output: " << out;
        EXPECT_EQ(out.compare(out.size() - std::string(kRefusalEnd).size(), std::string::npos, kRefusalEnd), 0) << out;
        // A text-terminal driver's escape sequences, if any, end before the
        // line: it is printed once the terminal is back on its main screen.
        if (line > 0) {
            EXPECT_NE(out.rfind(kLeaveAlternateScreen, line), std::string::npos) << out;
        }
        EXPECT_EQ(demo.standardError(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplay,
                         testing::Values(NoDisplayCase{"DisplayOfADeadXServer", true, nullptr},
                                         NoDisplayCase{"NeitherDisplayNorWaylandDisplay", false, nullptr},
                                         NoDisplayCase{"WaylandDisplayWithNoCompositor", false, "demos-no-compositor"}),
                         [](const testing::TestParamInfo<NoDisplayCase>& info) { return std::string(info.param.label); });

// A driver the user names in SDL_VIDEODRIVER is tried as asked: the dummy
// driver has no OpenGL, so the run ends with the video-mode message of SDL's
// own, not with the refusal.
TEST_F(DisplayFaults, DriverChosenWithSdlVideodriverIsTriedAsAsked) {
    DeadDisplay dead;
    ASSERT_FALSE(dead.display().empty()) << "no free display number to hold";
    for (const char* program : kPrograms) {
        SCOPED_TRACE(name(program));
        DemoOptions options = optionsFor(program);
        options.env = {{"DISPLAY", dead.display()}, {"SDL_VIDEODRIVER", "dummy"}};
        DemoProcess demo = DemoProcess::start(options);
        const ExitResult result = demo.waitForExit(kPromptEndMs);

        EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (still running)" : "");
        EXPECT_EQ(result.status, kExitNoVideo);
        const std::string out = demo.standardOutput();
        EXPECT_EQ(out.rfind(kVideoModeStart, 0), 0u) << out;
        EXPECT_EQ(out.find(kRefusalStart), std::string::npos) << out;
    }
}

// --- the X server goes away ------------------------------------------------

struct LostDisplayCase {
    const char* program;
    int serverSignal;
};

void PrintTo(const LostDisplayCase& row, std::ostream* out) {
    *out << name(row.program) << ", server ended by signal " << row.serverSignal;
}

class LostDisplay : public DisplayFaults, public testing::WithParamInterface<LostDisplayCase> {};

// A logout, or Ctrl-C under xvfb-run, ends the server under a running demo.
// SDL 1.2 over SDL 2 used to spin for ever in its shutdown on the dead
// connection, deaf to SIGINT and SIGTERM.
TEST_P(LostDisplay, ProgramEndsAtOnceWithOneLine) {
    const LostDisplayCase& row = GetParam();
    XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << server.failure();
    DemoOptions options = optionsFor(row.program);
    options.display = server.display();
    DemoProcess demo = DemoProcess::start(options);
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();

    demo.closeDisplay();
    server.kill(row.serverSignal);
    const ExitResult result = demo.waitForExit(kPromptEndMs);

    EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (still running)" : "");
    EXPECT_EQ(result.status, kExitLostDisplay);
    EXPECT_EQ(demo.standardError(), "Se ha perdido la conexión con el display \"" + server.display() + "\"\n");
    EXPECT_EQ(demo.standardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, LostDisplay,
                         testing::Values(LostDisplayCase{TUMBLEBOX_PROGRAM, SIGTERM},
                                         LostDisplayCase{TUMBLEBOX_PROGRAM, SIGKILL},
                                         LostDisplayCase{SPIRALGROVE_PROGRAM, SIGTERM},
                                         LostDisplayCase{SPIRALGROVE_PROGRAM, SIGKILL}),
                         [](const testing::TestParamInfo<LostDisplayCase>& info) {
                             return name(info.param.program) + (info.param.serverSignal == SIGKILL ? "Killed" : "Ended");
                         });

// A display that relays its one client to a real server, and can then
// stop reading from the client while the connection stays open: the
// client's next write fails with EPIPE while its reads see no end, which
// is how a write, not a read, first meets a connection broken under it.
class RelayDisplay {
public:
    explicit RelayDisplay(const std::string& serverDisplay) : serverPath_(socketPath(serverDisplay.substr(1))) {
        for (int number = kFirstNumber; number < kFirstNumber + kNumbersToTry && display_.empty(); ++number) {
            if (listenOn(number)) display_ = ":" + std::to_string(number);
        }
    }
    ~RelayDisplay() {
        for (int fd : {listener_, client_, server_}) {
            if (fd >= 0) close(fd);
        }
        if (display_.empty()) return;
        std::remove(socketPath(display_.substr(1)).c_str());
        std::remove(lockPath(display_.substr(1)).c_str());
    }
    RelayDisplay(const RelayDisplay&) = delete;
    RelayDisplay& operator=(const RelayDisplay&) = delete;

    const std::string& display() const { return display_; }

    // Relays both ways until `until` becomes readable; false when the
    // client or the server went away first.
    bool relayUntil(int until) {
        for (;;) {
            std::vector<pollfd> fds = {{until, POLLIN, 0}, {listener_, POLLIN, 0}};
            if (client_ >= 0) fds.push_back({client_, POLLIN, 0});
            if (server_ >= 0) fds.push_back({server_, POLLIN, 0});
            if (poll(fds.data(), fds.size(), kRelayTimeoutMs) <= 0) return false;
            if (fds[0].revents != 0) return true;
            if (fds[1].revents != 0 && !accept()) return false;
            for (std::size_t i = 2; i < fds.size(); ++i) {
                if (fds[i].revents == 0) continue;
                const int from = fds[i].fd, to = from == client_ ? server_ : client_;
                char bytes[4096];
                const ssize_t got = read(from, bytes, sizeof bytes);
                if (got <= 0 || write(to, bytes, static_cast<std::size_t>(got)) != got) return false;
            }
        }
    }

    // From now on the client's writes fail; its reads wait.
    void stopReadingTheClient() { shutdown(client_, SHUT_RD); }

private:
    static constexpr int kFirstNumber = 4200;
    static constexpr int kNumbersToTry = 100;
    static constexpr int kRelayTimeoutMs = 10000;


    static sockaddr_un addressOf(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        return address;
    }

    bool listenOn(int number) {
        const std::string name = std::to_string(number);
        bool written = false;
        if (!takeXLock(name, written)) return false;
        const sockaddr_un address = addressOf(socketPath(name));
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        if (written && listener_ >= 0 && bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            listen(listener_, 1) == 0) {
            return true;
        }
        if (listener_ >= 0) close(listener_);
        listener_ = -1;
        std::remove(lockPath(name).c_str());
        return false;
    }

    bool accept() {
        if (client_ >= 0) return false;  // one client only
        client_ = ::accept(listener_, nullptr, nullptr);
        const sockaddr_un address = addressOf(serverPath_);
        server_ = socket(AF_UNIX, SOCK_STREAM, 0);
        return client_ >= 0 && server_ >= 0 &&
               connect(server_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }

    std::string serverPath_;
    std::string display_;
    int listener_ = -1;
    int client_ = -1;
    int server_ = -1;
};

// Whether a program meets the broken connection first by reading or by
// writing depends on timing, and only a write raises SIGPIPE. Here a client
// of our own holds Xlib's connection with the programs' handler installed,
// and its first request after the connection broke is a write: it must end
// with the line and its status, not by SIGPIPE.
TEST_F(DisplayFaults, WriteToTheBrokenConnectionEndsWithTheLineNotBySignal) {
    using OpenDisplay = void* (*)(const char*);
    using Request = int (*)(void*);
    XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << server.failure();
    RelayDisplay relay(server.display());
    ASSERT_FALSE(relay.display().empty()) << "no free display number to relay on";
    PrivateDir dir("lost-display-write");
    const fs::path errors = dir.path() / "stderr";
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);

    const pid_t client = fork();
    ASSERT_GE(client, 0);
    if (client == 0) {
        constexpr int kNoXlib = 90, kNoConnection = 91, kWriteSurvived = 92;
        const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errorFile < 0 || dup2(errorFile, STDERR_FILENO) < 0) _exit(kNoXlib);
        void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        const auto openDisplay = xlib ? reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay")) : nullptr;
        const auto noOp = xlib ? reinterpret_cast<Request>(dlsym(xlib, "XNoOp")) : nullptr;
        const auto flush = xlib ? reinterpret_cast<Request>(dlsym(xlib, "XFlush")) : nullptr;
        if (openDisplay == nullptr || noOp == nullptr || flush == nullptr) _exit(kNoXlib);
        void* display = openDisplay(relay.display().c_str());
        if (display == nullptr) _exit(kNoConnection);
        endOnLostDisplay();
        char byte = 'r';
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(kNoConnection);
        noOp(display);
        flush(display);  // the write that finds the connection broken
        _exit(kWriteSurvived);
    }
    close(ready[1]);
    close(go[0]);
    const bool connected = relay.relayUntil(ready[0]);
    relay.stopReadingTheClient();
    const char byte = 'g';
    EXPECT_EQ(write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(client, &status, 0), client);
    close(ready[0]);
    close(go[1]);

    ASSERT_TRUE(connected) << "the client could not connect, status " << WEXITSTATUS(status);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kExitLostDisplay);
    EXPECT_EQ(readFile(errors), "Se ha perdido la conexión con el display \"" + relay.display() + "\"\n");
}

// --- SIGINT and SIGTERM ----------------------------------------------------

struct SignalCase {
    const char* program;
    int signal;
};

void PrintTo(const SignalCase& row, std::ostream* out) { *out << name(row.program) << ", signal " << row.signal; }

std::string signalCaseName(const testing::TestParamInfo<SignalCase>& info) {
    return name(info.param.program) + (info.param.signal == SIGINT ? "Sigint" : "Sigterm");
}

const auto kSignalCases = testing::Values(SignalCase{TUMBLEBOX_PROGRAM, SIGINT}, SignalCase{TUMBLEBOX_PROGRAM, SIGTERM},
                                          SignalCase{SPIRALGROVE_PROGRAM, SIGINT},
                                          SignalCase{SPIRALGROVE_PROGRAM, SIGTERM});

class QuitSignal : public DisplayFaults, public testing::WithParamInterface<SignalCase> {
protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        DisplayFaults::SetUp();
        ASSERT_FALSE(server->display().empty()) << server->failure();
    }

    inline static std::unique_ptr<XvfbServer> server;
};

// The programs' preload list, with the start-up hold added after whatever the
// run already preloads (the sanitizer pass's runtime must stay first).
std::string preloadWithHold() {
    const char* preload = std::getenv(kProgramPreloadVariable);
    std::string list = preload ? preload : "";
    return list + (list.empty() ? "" : " ") + START_UP_HOLD_LIBRARY;
}

bool waitForFile(const fs::path& path, DemoProcess& demo) {
    for (const Deadline deadline(kExitTimeoutMs); !deadline.passed() && demo.stillRunning(); pauseMs(kPollMs)) {
        if (fs::exists(path)) return true;
    }
    return fs::exists(path);
}

// SDL's handlers once queued the signal as a quit event that only the frame
// loop reads, so a signal during start-up (a long import or decode) went
// unheard until the loop began. Start-up here is held open at its last step.
TEST_P(QuitSignal, DuringStartUpEndsTheProgramAtOnce) {
    const SignalCase& row = GetParam();
    const PrivateDir scratch("demo-hold");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path marker = scratch.path() / "held";
    DemoOptions options = optionsFor(row.program);
    options.display = server->display();
    options.waitForFirstPicture = false;
    options.env = {{"LD_PRELOAD", preloadWithHold()}, {"DEMOS_HOLD_MARKER", marker.string()},
                   {"DEMOS_HOLD_MS", kHoldMs}};
    DemoProcess demo = DemoProcess::start(options);
    ASSERT_TRUE(waitForFile(marker, demo)) << "the start-up was never held: " << demo.standardError();

    ASSERT_EQ(kill(demo.pid(), row.signal), 0);
    const ExitResult result = demo.waitForExit(kPromptEndMs);
    EXPECT_FALSE(result.timedOut) << "the program did not end";
    EXPECT_TRUE(result.signaled) << "status " << result.status;
    EXPECT_EQ(result.signal, row.signal);
}

// In the loop the signal closes the window, as a close request does.
TEST_P(QuitSignal, InTheLoopEndsTheProgramAsAClosedWindowDoes) {
    const SignalCase& row = GetParam();
    DemoOptions options = optionsFor(row.program);
    options.display = server->display();
    DemoProcess demo = DemoProcess::start(options);
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();

    ASSERT_EQ(kill(demo.pid(), row.signal), 0);
    const ExitResult result = demo.waitForExit(kExitTimeoutMs);
    EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (timed out)" : "");
    EXPECT_EQ(result.status, 0) << demo.standardError();
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, kSignalCases, signalCaseName);

// --- Ctrl-C under xvfb-run -------------------------------------------------

class XvfbRun : public DisplayFaults, public testing::WithParamInterface<const char*> {};

// Ctrl-C reaches xvfb-run, its Xvfb and the demo at once, and the server
// usually goes first. The demo used to spin on the dead connection, and
// xvfb-run waited for it for ever.
TEST_P(XvfbRun, InterruptingItsProcessGroupEndsEverything) {
    const PrivateDir scratch("demo-xvfb-run");
    ASSERT_FALSE(scratch.path().empty());
    const fs::path displayFile = scratch.path() / "display";
    XvfbRunJob job(GetParam(), DEMOS_RUN_DIR, displayFile.string(), (scratch.path() / "output").string(),
                   scratch.path().string());
    ASSERT_TRUE(job.started());

    // The display and its authority file, a line each, once the demo starts.
    std::string display;
    std::string authority;
    for (const Deadline deadline(kExitTimeoutMs); !deadline.passed() && authority.empty();) {
        std::istringstream lines(readFile(displayFile));
        if (!std::getline(lines, display) || !std::getline(lines, authority) || lines.eof()) authority.clear();
        if (authority.empty()) pauseMs(kPollMs);
    }
    ASSERT_FALSE(authority.empty()) << "xvfb-run never started the demo: " << readFile(scratch.path() / "output");
    ASSERT_TRUE(programWindowShows(display, authority, kExitTimeoutMs)) << readFile(scratch.path() / "output");

    job.interrupt();
    EXPECT_TRUE(job.waitForAllToEnd(kExitTimeoutMs)) << "something in xvfb-run's group is still running: "
                                                     << readFile(scratch.path() / "output");
}

INSTANTIATE_TEST_SUITE_P(Programs, XvfbRun, testing::ValuesIn(kPrograms),
                         [](const testing::TestParamInfo<const char*>& info) { return name(info.param); });
}  // namespace
