// tumblebox as a user meets it: a real window under Xvfb, real keys, a real
// close request, and the start-up failures of a machine without a display
// or without OpenGL.
#include "demo_window_test.h"
#include "video.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
// Waited between finding the window and sending it a key or close request, so the input does not
// arrive during start-up.
constexpr int kSettleMs = 500;

// For the start-up tests, which pick the display themselves instead of using the fixture's
// startDemo. An empty `display` stands for the case with no DISPLAY.
DemoOptions tumbleboxOn(const std::string& display) {
    DemoOptions options;
    options.program = TUMBLEBOX_PROGRAM;
    options.workDir = DEMOS_RUN_DIR;
    options.display = display;
    return options;
}

class TumbleboxWindow : public DemoWindowTest {};

TEST_F(TumbleboxWindow, EscapeEndsTheProgramWithZero) {
    DemoProcess demo = startDemo(TUMBLEBOX_PROGRAM);
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kSettleMs);
    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

TEST_F(TumbleboxWindow, CloseRequestEndsTheProgramWithZero) {
    DemoProcess demo = startDemo(TUMBLEBOX_PROGRAM);
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kSettleMs);
    demo.requestClose();
    expectCleanExit(demo);
    EXPECT_EQ(demo.standardOutput(), "");
}

// These two need servers of their own (or none), not the suite's.
TEST(TumbleboxStartUp, SdlThatCannotStartSaysSoOnStandardErrorAndExitsWithOne) {
    struct Case {
        const char* what;
        const char* driver;
        bool withDisplay;
    };
    const Case cases[] = {
        {"the X11 driver with no DISPLAY", "x11", false},
        {"a video driver that does not exist", "no-such-driver", true},
    };
    XvfbServer server;
    // Checked before the loop: an empty name here would turn the second case into another run
    // without a display, and it could then fail for the wrong reason.
    ASSERT_FALSE(server.display().empty()) << server.failure();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoOptions options = tumbleboxOn(c.withDisplay ? server.display() : "");
        // Naming a driver holds SDL to that one, so it cannot fall back to another that would
        // start.
        options.env = {{"SDL_VIDEODRIVER", c.driver}};
        DemoProcess demo = DemoProcess::start(options);
        const ExitResult result = demo.waitForExit(DemoWindowTest::kExitTimeoutMs);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.status, kExitNoVideo);
        const std::string error = demo.standardError();
        // rfind from position 0 can match only at the very start, so this is a prefix test; the
        // reason SDL gives after it may vary.
        EXPECT_EQ(error.rfind("No se puede inicializar SDL: ", 0), 0u) << error;
        // One newline means one line: a second message, or a missing line end, fails here.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(demo.standardOutput(), "");
    }
}

TEST(TumbleboxStartUp, DisplayWithoutOpenGlSaysSoOnStandardOutputAndExitsWithOne) {
    // The X server itself works but offers no GLX, so start-up gets past SDL's initialisation and
    // fails at setting the video mode, which has its own message.
    XvfbServer server({"-extension", "GLX"});
    ASSERT_FALSE(server.display().empty()) << server.failure();
    DemoProcess demo = DemoProcess::start(tumbleboxOn(server.display()));
    const ExitResult result = demo.waitForExit(DemoWindowTest::kExitTimeoutMs);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, kExitNoVideo);
    const std::string output = demo.standardOutput();
    EXPECT_EQ(output.rfind("No se puede definir el \"video mode\": ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}
}  // namespace
