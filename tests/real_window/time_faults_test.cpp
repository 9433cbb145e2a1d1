// Both programs stopped for five seconds (SIGSTOP) and let go again
// (SIGCONT): they catch up on the lost time and go on drawing and answering keys.
#include "deadline.h"
#include "demo_window_test.h"
#include "screen_probes.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kFirstFramesMs = 1500;
constexpr int kStoppedMs = 5000;
// After SIGCONT the first frame covers the whole stop; give it and a few
// more time to reach the screen.
constexpr int kCatchUpMs = 1000;
constexpr int kHoldMs = 700;
constexpr int kPollMs = 50;
constexpr int kRedrawWaitMs = 3000;

class TimeFaults : public DemoWindowTest {
protected:
    // Stops the running program for kStoppedMs and lets it go again.
    static void stopAndContinue(DemoProcess& demo) {
        ASSERT_EQ(kill(demo.pid(), SIGSTOP), 0);
        pauseMs(kStoppedMs);
        ASSERT_TRUE(demo.stillRunning()) << "the program ended while it was stopped";
        ASSERT_EQ(kill(demo.pid(), SIGCONT), 0);
        pauseMs(kCatchUpMs);
        ASSERT_TRUE(demo.stillRunning()) << "the program ended after it was let go: " << demo.standardError();
    }

    static void escapeEndsWithZero(DemoProcess& demo) {
        demo.tapKey(XK_Escape);
        expectCleanExit(demo);
    }
};

// True once a capture differs from `shot`, false if none does in `ms`.
bool changesWithin(DemoProcess& demo, const Screenshot& shot, int ms) {
    for (int waited = 0; waited < ms; waited += kPollMs) {
        if (demo.capture().countDifferent(shot, 0) > 0) return true;
        pauseMs(kPollMs);
    }
    return false;
}

// --- tumblebox -------------------------------------------------------------

TEST_F(TimeFaults, TumbleboxStoppedFiveSecondsGoesOnWithTheModelInThePen) {
    DemoProcess demo = startDemo(TUMBLEBOX_PROGRAM);
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    stopAndContinue(demo);
    if (HasFatalFailure()) return;

    // Fifty sub-steps of the stop later, the model is still in the pen.
    const Screenshot resumed = demo.capture();
    EXPECT_GE(resumed.countNear(kWhite, kColourTolerance), kFloorPixelsAtLeast) << "the floor should still show";
    const PixelPatch model = findModel(resumed);
    EXPECT_GE(model.pixels, kModelPixelsAtLeast) << describe(model);

    // And it still draws and hears keys: space brings the model back to the
    // start point, wherever it lies.
    demo.tapKey(XK_space);
    Screenshot thrown = demo.capture();
    for (const Deadline deadline(kRedrawWaitMs); !deadline.passed();) {
        const PixelPatch seen = findModel(thrown);
        if (seen.pixels >= kModelPixelsAtLeast && distanceFromStart(seen) < kNearStartPx) break;
        pauseMs(kPollMs);
        thrown = demo.capture();
    }
    const PixelPatch back = findModel(thrown);
    EXPECT_LT(distanceFromStart(back), kNearStartPx) << describe(back);
    EXPECT_GE(thrown.countDifferent(resumed, kColourTolerance), kModelPixelsAtLeast / 2) << "the picture should change";
    escapeEndsWithZero(demo);
}

// --- spiralgrove -----------------------------------------------------------

constexpr double kTurnedPx = 15.0;        // the median tree moves further when turning
constexpr int kColoursAtLeast = 20;

TEST_F(TimeFaults, SpiralgroveStoppedFiveSecondsGoesOnShowingTreesAndTurning) {
    DemoProcess demo = startDemo(SPIRALGROVE_PROGRAM);
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    stopAndContinue(demo);
    if (HasFatalFailure()) return;

    // The trees still stand, in their many colours, and still twist. How
    // much of the sky the nearest trees hide depends on the twist, and while
    // one fills the upper view only the untwisted lowest stages show.
    const Screenshot resumed = demo.capture();
    const int pixels = resumed.width * resumed.height;
    EXPECT_GT(pixels - resumed.countNear(kBlack, 0), pixels / 50) << "trees should cover part of the view";
    EXPECT_GE(static_cast<int>(treeCentres(resumed).size()), kColoursAtLeast);
    EXPECT_TRUE(changesWithin(demo, resumed, kRedrawWaitMs)) << "the twist should go on";

    // An arrow key still turns the view.
    const Screenshot before = demo.capture();
    demo.pressKey(XK_Left);
    pauseMs(kHoldMs);
    demo.releaseKey(XK_Left);
    pauseMs(kPollMs * 2);
    EXPECT_GT(medianTreeShift(before, demo.capture()), kTurnedPx) << "the left arrow should turn the view";
    escapeEndsWithZero(demo);
}
}  // namespace
