// The fixture the real-window tests share: one private display server for
// each test suite, Xvfb, or a headless sway when DEMOS_DISPLAY_SERVER is
// "sway"; the demos started on it, the build's own or, when
// DEMOS_PROGRAM_BUILD is "windows", the Windows zip's under Wine; the check
// that a run ended cleanly, and a working directory of a test's own.
#pragma once

#include "demo_process.h"
#include "sway_server.h"
#include "wine_programs.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

// Set to "sway" to run the real-window tests on Wayland.
constexpr const char* kDisplayServerVariable = "DEMOS_DISPLAY_SERVER";

inline bool onWayland() {
    const char* chosen = std::getenv(kDisplayServerVariable);
    return chosen != nullptr && std::strcmp(chosen, "sway") == 0;
}

// Set to "windows" to run them on the Windows build's programs (the Windows
// pass, whose build gives the test binaries the zip's folder and Wine).
constexpr const char* kProgramBuildVariable = "DEMOS_PROGRAM_BUILD";

inline bool onWindowsBuild() {
    const char* chosen = std::getenv(kProgramBuildVariable);
    return chosen != nullptr && std::strcmp(chosen, "windows") == 0;
}

// The Windows programs the tests run, or none: the build's own.
inline const WinePrograms* winePrograms() {
#ifdef DEMOS_WINDOWS_DIR
    static const WinePrograms programs{DEMOS_WINDOWS_DIR, WINE_LOADER, WINE_SERVER, DEMOS_WINE_PREFIX,
                                       WINE_BOX_ANSWERER};
    if (onWindowsBuild()) return &programs;
#endif
    return nullptr;
}

// How the programs end a line of a message: a Windows program's C runtime
// writes its text streams with CR LF.
inline std::string programLineEnd() { return winePrograms() ? "\r\n" : "\n"; }

// Where the programs find their model and texture: the build's run
// directory, or the unpacked zip's folder, as a double-click runs them.
inline std::string demoRunDir() {
    const WinePrograms* wine = winePrograms();
    return wine ? wine->folder : DEMOS_RUN_DIR;
}

class DemoWindowTest : public testing::Test {
public:
    // How long a run that is meant to end may take to do so.
    static constexpr int kExitTimeoutMs = 15000;

protected:
    static void SetUpTestSuite() {
        if (!onWayland()) {
            server = std::make_unique<XvfbServer>();
        } else if (SwayServer::toolsInstalled()) {
            compositor = std::make_unique<SwayServer>();
        }
    }
    static void TearDownTestSuite() {
        server.reset();
        compositor.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(!onWindowsBuild() || winePrograms())
            << kProgramBuildVariable << " asks for the Windows programs, but this binary was built without the Windows pass";
        if (server) {
            ASSERT_FALSE(server->display().empty()) << server->failure();
            return;
        }
        if (!compositor) GTEST_SKIP() << SwayServer::missingToolsMessage();
        const std::string ended = compositor->endedHow();
        ASSERT_TRUE(compositor->running()) << (ended.empty() ? compositor->failure() : "sway " + ended + " before this test");
    }
    // A compositor that dies under a test fails it, whatever the program did.
    void TearDown() override {
        if (const WinePrograms* wine = winePrograms()) endWine(*wine);
        if (!compositor) return;
        const std::string ended = compositor->endedHow();
        EXPECT_EQ(ended, "") << "sway went away during this test";
    }

    // A run that ends right after its window shows would take down a sway
    // that cannot survive it (sway_server.h): the test says so and skips.
    static bool compositorFallsToAWindowClosedAtOnce() {
        return compositor && !compositor->survivesWindowsClosedAtOnce();
    }
    static std::string windowClosedAtOnceSkip() {
        return "sway " + compositor->versionText() +
               " crashes when a window goes before it answers the window's activation request (fixed in 1.8)";
    }

    // Starts `program` (a path in the build; under the Windows pass the
    // zip's program of that name) on this suite's server in `workDir`, by
    // default the run directory that holds the model and its texture.
    static DemoProcess startDemo(const std::string& program, const std::string& workDir = demoRunDir(),
                                 const std::vector<std::pair<std::string, std::string>>& env = {}) {
        const WinePrograms* wine = winePrograms();
        DemoOptions options = wine ? wineProgram(*wine, program, workDir) : DemoOptions{};
        if (!wine) options.program = program;
        options.workDir = workDir;
        if (server) options.display = server->display();
        options.wayland = compositor.get();
        options.env.insert(options.env.end(), env.begin(), env.end());
        return DemoProcess::start(options);
    }

    // The run ended through exit or a return from main, with status 0.
    static void expectCleanExit(DemoProcess& demo) {
        const ExitResult result = demo.waitForExit(kExitTimeoutMs);
        EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (timed out)" : "");
        EXPECT_EQ(result.status, 0) << demo.standardError();
    }

    // How a run ended, for a failure message.
    static std::string describeEnd(const ExitResult& result) {
        if (result.timedOut) return "still running at the deadline";
        if (result.signaled) return "killed by signal " + std::to_string(result.signal);
        return "exited with " + std::to_string(result.status);
    }

    // The run ended through exit or a return from main, with `status`.
    static void expectEndedWith(DemoProcess& demo, int status) {
        const ExitResult result = demo.waitForExit(kExitTimeoutMs);
        EXPECT_TRUE(result.exited && result.status == status)
            << "expected status " << status << ", " << describeEnd(result) << "; stderr: " << demo.standardError();
    }

    // One of the two, for the whole suite.
    inline static std::unique_ptr<XvfbServer> server;
    inline static std::unique_ptr<SwayServer> compositor;
};

// A working directory of its own, empty, for a run that must not find the
// run directory's assets; removed afterwards. The process id keeps apart the
// same test run at once against two SDLs.
class EmptyRunDir {
public:
    explicit EmptyRunDir(const std::string& name)
        : path_(std::filesystem::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~EmptyRunDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    EmptyRunDir(const EmptyRunDir&) = delete;
    EmptyRunDir& operator=(const EmptyRunDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
