// spiralgrove as a user meets it: coloured trees on black in a real window
// under Xvfb, walking and turning with real arrow keys, and every way out.
#include "demo_process.h"
#include "xvfb_server.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {
// Each test starts its own demo process on one X server that the whole suite shares, and waits for
// the window and then a settling pause before it captures or sends input. Screenshots are judged
// by counting pixels: black against the rest, distinct colours, or the difference between two
// captures. Each test then gives the demo one reason to end, by key or close request, and expects
// a normal exit with status 0 within the timeout.
constexpr int kExitTimeoutMs = 15000;
constexpr int kFirstFramesMs = 1500;
constexpr int kHoldMs = 700;
constexpr int kBlack = 0x000000;
// Changes that mean the view moved, beyond the trees' own slow twist.
constexpr int kMovedPixels = 2000;

class SpiralgroveWindow : public testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    // A fatal failure here makes GoogleTest skip the test body, so no demo is started without a
    // display.
    void SetUp() override { ASSERT_FALSE(server->display().empty()) << server->failure(); }

    DemoProcess startDemo() {
        DemoOptions options;
        options.program = SPIRALGROVE_PROGRAM;
        options.workDir = DEMOS_RUN_DIR;
        options.display = server->display();
        return DemoProcess::start(options);
    }

    static void expectCleanExit(DemoProcess& demo) {
        const ExitResult result = demo.waitForExit(kExitTimeoutMs);
        EXPECT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? " (timed out)" : "");
        EXPECT_EQ(result.status, 0) << demo.standardError();
    }

    static std::unique_ptr<XvfbServer> server;
};
std::unique_ptr<XvfbServer> SpiralgroveWindow::server;

// Samples every second pixel in both directions, about a quarter of the view, so the result is a
// lower bound. Colours count as distinct on any difference in value.
int distinctColours(const Screenshot& shot) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 2) {
        for (int x = 0; x < shot.width; x += 2) colours.insert(shot.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

TEST_F(SpiralgroveWindow, ShowsColouredTreesOnBlack) {
    DemoProcess demo = startDemo();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    const Screenshot shot = demo.capture();
    shot.savePng("spiralgrove-start.png");

    // Both limits scale with the window: at 640 by 480, 307200 pixels, more than 153600 must be
    // black and more than 6144 must not be.
    const int pixels = shot.width * shot.height;
    const int black = shot.countNear(kBlack, 0);
    EXPECT_GT(black, pixels / 2) << "the night sky should fill most of the view";
    EXPECT_GT(pixels - black, pixels / 50) << "trees should cover part of the view";
    EXPECT_GE(distinctColours(shot), 20) << "trees come in many colours";
    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

TEST_F(SpiralgroveWindow, WalkingAndTurningChangeTheView) {
    struct Key {
        const char* name;
        unsigned long keysym;
    };
    const Key keys[] = {{"up", XK_Up}, {"down", XK_Down}, {"left", XK_Left}, {"right", XK_Right}};
    DemoProcess demo = startDemo();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        // The trees twist on their own, slowly: the same pause with no key
        // held gives the baseline a held key must clearly exceed.
        const Screenshot before = demo.capture();
        pauseMs(kHoldMs);
        const int idleChange = demo.capture().countDifferent(before, 8);
        // A fresh capture keeps the idle pause's twist out of the held count. With an idle change
        // of 1500, the held change must exceed 3500.
        const Screenshot start = demo.capture();
        demo.pressKey(key.keysym);
        pauseMs(kHoldMs);
        // Released within the loop, so the next key's idle baseline is taken with no key held.
        demo.releaseKey(key.keysym);
        const int heldChange = demo.capture().countDifferent(start, 8);
        EXPECT_GT(heldChange, idleChange + kMovedPixels) << "idle " << idleChange << ", held " << heldChange;
    }
    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

TEST_F(SpiralgroveWindow, EscapeDownAloneEndsWithZero) {
    DemoProcess demo = startDemo();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    demo.pressKey(XK_Escape);
    expectCleanExit(demo);
    // Sent only after the exit has been checked, so the release cannot be what ended the program.
    demo.releaseKey(XK_Escape);
}

TEST_F(SpiralgroveWindow, EscapeUpAloneEndsWithZero) {
    DemoProcess demo = startDemo();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    demo.pressKeyElsewhere(XK_Escape);
    pauseMs(300);
    // Stops the test before the release is sent; past this point, only the release is left to
    // cause the exit.
    ASSERT_TRUE(demo.stillRunning()) << "a press the window never saw ended the program";
    demo.releaseKey(XK_Escape);
    expectCleanExit(demo);
}

TEST_F(SpiralgroveWindow, CloseRequestEndsWithZero) {
    DemoProcess demo = startDemo();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    demo.requestClose();
    expectCleanExit(demo);
}
}  // namespace
