// Window and GL set-up against the recording doubles: the order of calls,
// the projection's exact arguments, the start-up failures, the refusal of a
// video driver that shows no window, and SIGINT and SIGTERM at start-up.
#include "video.h"
#include "platform.h"
#include "recorder.h"
#include "test_support.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
using doubles::Call;

class VideoSetUp : public testing::Test {
protected:
    void SetUp() override { doubles::reset(); }
};

TEST_F(VideoSetUp, InitVideoOpensTheDoubleBufferedWindow) {
    ASSERT_TRUE(initVideo());
    const auto& calls = doubles::calls();
    ASSERT_EQ(calls.size(), 4u) << doubles::dump();
    EXPECT_EQ(calls[0].text(), "SDL_Init(32)");
    EXPECT_EQ(calls[1].text(), "SDL_VideoDriverName()");
    EXPECT_EQ(calls[2].text(), "SDL_GL_SetAttribute(5, 1)");
    EXPECT_EQ(calls[3].text(), "SDL_SetVideoMode(640, 480, 32, 3)");
}

TEST_F(VideoSetUp, InitGLStateSetsClearDepthTestAndProjectionInOrder) {
    initGLState();
    const std::vector<std::string> expected = {
        "glClearColor(0, 0, 0, 1)",
        "glClearDepth(1)",
        "glEnable(2929)",          // GL_DEPTH_TEST
        "glDepthFunc(515)",        // GL_LEQUAL
        "glMatrixMode(5889)",      // GL_PROJECTION
        "glLoadIdentity()",
        "SDL_GetVideoInfo()",
        "SDL_GetVideoSurface()",
        "gluPerspective(45, 1.3333333333333333, 0.10000000149011612, 100)",
        "glMatrixMode(5888)",      // GL_MODELVIEW
        "glLoadIdentity()",
    };
    EXPECT_EQ(doubles::callTexts(), expected);

    const Call perspective = doubles::callsNamed("gluPerspective").at(0);
    EXPECT_EQ(perspective.args[1], 640.0 / 480.0);
    EXPECT_EQ(perspective.args[2], 0.100000001490116119384765625);
}

TEST_F(VideoSetUp, AspectComesFromTheModeSdlReports) {
    doubles::setVideoSize(800, 600);
    initGLState();
    EXPECT_EQ(doubles::callsNamed("gluPerspective").at(0).args[1], 800.0 / 600.0);
}

struct DesktopCase {
    const char* name;
    int width;  // what SDL_GetVideoInfo reports, pixels
    int height;
};

class DesktopSize : public testing::TestWithParam<DesktopCase> {
protected:
    void SetUp() override { doubles::reset(); }
};

// SDL 1.2 over SDL 2 reports the desktop's size after the mode is set, not
// the window's: the picture was squashed on a 16:9 screen and stretched on
// a 5:4 one. The aspect stays the window's, the double nearest 4/3.
TEST_P(DesktopSize, ReportedInsteadOfTheWindowsLeavesTheAspectTheWindows) {
    ASSERT_TRUE(initVideo());
    doubles::setDesktopSize(GetParam().width, GetParam().height);
    initGLState();
    EXPECT_EQ(doubles::callsNamed("gluPerspective").at(0).args[1], 4.0 / 3.0) << doubles::dump();
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopSize,
                         testing::Values(DesktopCase{"Wide1920x1080", 1920, 1080},
                                         DesktopCase{"FiveByFour1280x1024", 1280, 1024}),
                         rowName<DesktopCase>);

// Death tests re-run the binary for just their own test, so that exit
// handlers registered by earlier tests do not run in the child.
class VideoSetUpDeath : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The SDL_Quit double announces itself on standard error: SDL_Quit runs at
// any exit once initVideo has registered it, and not when SDL never started.
TEST_F(VideoSetUpDeath, EveryExitAfterStartUpShutsSdlDown) {
    EXPECT_EXIT(
        {
            doubles::reset();
            initVideo();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^SDL_Quit\n$");
}

// SDL_Quit is registered before the mode is tried, so a mode that cannot be
// set still shuts SDL down when main returns 1.
TEST_F(VideoSetUpDeath, ModeThatCannotBeSetStillShutsSdlDownAtExit) {
    EXPECT_EXIT(
        {
            doubles::reset();
            doubles::failVideoMode("no GLX");
            if (!initVideo()) std::exit(kExitNoVideo);
            std::exit(42);  // not reached
        },
        testing::ExitedWithCode(kExitNoVideo), "^SDL_Quit\n$");
}

TEST_F(VideoSetUpDeath, SdlThatCannotStartPrintsOnStandardErrorAndExitsWithOne) {
    EXPECT_EXIT(
        {
            doubles::reset();
            doubles::failSdlInit("no video device");
            initVideo();
            std::exit(42);  // not reached
        },
        testing::ExitedWithCode(1), "^No se puede inicializar SDL: no video device\n$");
}

TEST_F(VideoSetUpDeath, ModeThatCannotBeSetPrintsOnStandardOutputAndReturnsFalse) {
    testing::internal::CaptureStdout();
    doubles::reset();
    doubles::failVideoMode("no GLX");
    EXPECT_FALSE(initVideo());
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No se puede definir el \"video mode\": no GLX\n");
    for (const Call& call : doubles::calls()) EXPECT_EQ(call.name.rfind("gl", 0), std::string::npos) << call.text();
}

// --- a video driver that shows no window -------------------------------------

constexpr const char* kDriverVariable = "SDL_VIDEODRIVER";

// Sets one environment variable for one test (null: unset) and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old, hadOne_ = true;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (hadOne_) {
            setenv(name_.c_str(), saved_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::string saved_;
    bool hadOne_ = false;
};

// SDL_VIDEODRIVER for one test (null: unset).
class VideoDriverChoice : public ScopedVariable {
public:
    explicit VideoDriverChoice(const char* value) : ScopedVariable(kDriverVariable, value) {}
};

std::string refusal(const std::string& driver) {
    return "No se puede definir el \"video mode\": no hay display, y el driver de video \"" + driver +
           "\" no muestra ventanas\n";
}

struct DriverCase {
    const char* name;
    const char* driver;  // what SDL_VideoDriverName reports
    const char* chosen;  // SDL_VIDEODRIVER, null when unset
    bool refused;
};

void PrintTo(const DriverCase& row, std::ostream* out) {
    *out << row.driver << " with SDL_VIDEODRIVER " << (row.chosen ? row.chosen : "unset");
}

class VideoDriver : public testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override { doubles::reset(); }
};

// SDL falls back to these when it can open no display; the window would be
// there for no one. A driver the user named is theirs, whatever it shows.
TEST_P(VideoDriver, OneThatShowsNoWindowIsRefusedUnlessTheUserChoseIt) {
    const DriverCase& row = GetParam();
    const VideoDriverChoice choice(row.chosen);
    doubles::setVideoDriver(row.driver);
    testing::internal::CaptureStdout();
    const bool opened = initVideo();
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(opened, !row.refused);
    if (row.refused) {
        EXPECT_EQ(printed, refusal(row.driver));
        EXPECT_EQ(doubles::callNames(), (std::vector<std::string>{"SDL_Init", "SDL_VideoDriverName", "SDL_Quit"}));
    } else {
        EXPECT_EQ(printed, "");
        EXPECT_EQ(doubles::callsNamed("SDL_SetVideoMode").size(), 1u) << doubles::dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, VideoDriver,
                         testing::Values(DriverCase{"OffscreenNotChosen", "offscreen", nullptr, true},  // SDL 2
                                         DriverCase{"DummyNotChosen", "dummy", nullptr, true},
                                         DriverCase{"EvdevNotChosen", "evdev", nullptr, true},
                                         DriverCase{"CacaNotChosen", "caca", nullptr, true},  // SDL 1.2's text terminal
                                         DriverCase{"AalibNotChosen", "aalib", nullptr, true},
                                         DriverCase{"OffscreenChosenAsEmpty", "offscreen", "", true},  // empty is no choice
                                         DriverCase{"X11NotChosen", "x11", nullptr, false},
                                         DriverCase{"WaylandNotChosen", "wayland", nullptr, false},
                                         DriverCase{"FbconNotChosen", "fbcon", nullptr, false},  // the console's own screen
                                         DriverCase{"KmsdrmNotChosen", "KMSDRM", nullptr, false},
                                         DriverCase{"OffscreenChosen", "offscreen", "offscreen", false},
                                         DriverCase{"DummyChosen", "dummy", "dummy", false},
                                         DriverCase{"CacaChosen", "caca", "caca", false},
                                         DriverCase{"OffscreenAfterX11Chosen", "offscreen", "x11,offscreen", false}),
                         rowName<DriverCase>);

struct CacaCase {
    const char* name;
    const char* chosen;     // SDL_VIDEODRIVER, null when unset
    const char* cacaDriver; // CACA_DRIVER before initVideo, null when unset
    const char* expected;   // CACA_DRIVER after it, null when unset
};

class TextTerminalDriver : public testing::TestWithParam<CacaCase> {
protected:
    void SetUp() override { doubles::reset(); }
};

// Classic SDL 1.2's text-terminal driver sets up libcaca's output inside
// SDL_Init; without TERM, ncurses then ended the process with its own line
// before ours. Unless the user chose a driver, libcaca draws nowhere.
TEST_P(TextTerminalDriver, DrawsNowhereUnlessTheUserChoseADriver) {
    const CacaCase& row = GetParam();
    const VideoDriverChoice choice(row.chosen);
    const ScopedVariable caca("CACA_DRIVER", row.cacaDriver);
    ASSERT_TRUE(initVideo());
    const char* after = std::getenv("CACA_DRIVER");
    if (row.expected == nullptr) {
        EXPECT_EQ(after, nullptr) << after;
    } else {
        ASSERT_NE(after, nullptr);
        EXPECT_STREQ(after, row.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, TextTerminalDriver,
                         testing::Values(CacaCase{"NoDriverChosen", nullptr, nullptr, "null"},
                                         CacaCase{"EmptyChoiceIsNone", "", nullptr, "null"},
                                         CacaCase{"NoDriverChosenOverCacaOwnChoice", nullptr, "ncurses", "null"},
                                         CacaCase{"CacaChosen", "caca", nullptr, nullptr},
                                         CacaCase{"CacaChosenWithItsOutput", "caca", "ncurses", "ncurses"},
                                         CacaCase{"X11Chosen", "x11", nullptr, nullptr}),
                         rowName<CacaCase>);

// SDL is shut down before the line is printed, so that a text-terminal
// driver has left the terminal's alternate screen, which would wipe it; and
// only once. Standard output goes unbuffered to standard error here, so the
// two appear in the order they happened.
TEST_F(VideoSetUpDeath, RefusedDriverShutsSdlDownOnceBeforeTheLineAndEndsWithOne) {
    EXPECT_EXIT(
        {
            const VideoDriverChoice choice(nullptr);
            doubles::reset();
            doubles::setVideoDriver("caca");
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            std::setvbuf(stdout, nullptr, _IONBF, 0);
            if (!initVideo()) std::exit(kExitNoVideo);
            std::exit(42);  // not reached
        },
        testing::ExitedWithCode(kExitNoVideo), "^SDL_Quit\n" + refusal("caca") + "$");
}

// --- SIGINT and SIGTERM --------------------------------------------------------

class QuitSignalsDeath : public testing::TestWithParam<int> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// SDL's handlers turn a signal into a quit event that only the frame loop
// reads; during start-up the signal ends the process at once instead.
TEST_P(QuitSignalsDeath, DuringStartUpEndTheProcessAtOnce) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            doubles::reset();
            doubles::catchQuitSignals();
            initVideo();
            std::raise(signal);
            std::exit(42);  // not reached
        },
        testing::KilledBySignal(signal), "");
}

TEST_P(QuitSignalsDeath, InTheFrameLoopGoToSdl) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            doubles::reset();
            doubles::catchQuitSignals();
            initVideo();
            handQuitSignalsToFrameLoop();
            std::raise(signal);
            std::exit(doubles::quitSignalsCaught() == 1 ? 0 : 42);
        },
        testing::ExitedWithCode(0), "");
}

// Started with the signal ignored (nohup, a script's background job), the
// program keeps ignoring it, as SDL does.
TEST_P(QuitSignalsDeath, IgnoredAtStartStayIgnored) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            std::signal(signal, SIG_IGN);
            doubles::reset();
            doubles::catchQuitSignals();
            initVideo();
            std::raise(signal);
            handQuitSignalsToFrameLoop();
            std::raise(signal);
            std::exit(doubles::quitSignalsCaught() == 0 ? 0 : 42);
        },
        testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsDeath, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });
}  // namespace
