// spiralgrove as a user meets it: coloured trees on black in a real window
// under Xvfb, walking and turning with real arrow keys, and every way out.
#include "demo_window_test.h"
#include "screen_probes.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {
constexpr int kFirstFramesMs = 1500;
constexpr int kHoldMs = 700;
constexpr KeyHold kArrowHold = {kHoldMs, 10000, 100};

class SpiralgroveWindow : public DemoWindowTest {
protected:
    static DemoProcess startSpiralgrove() { return startDemo(SPIRALGROVE_PROGRAM); }
};

int distinctColours(const Screenshot& shot) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 2) {
        for (int x = 0; x < shot.width; x += 2) colours.insert(shot.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

TEST_F(SpiralgroveWindow, ShowsColouredTreesOnBlack) {
    DemoProcess demo = startSpiralgrove();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    const Screenshot shot = demo.capture();
    shot.savePng("spiralgrove-start.png");

    const int pixels = shot.width * shot.height;
    const int black = shot.countNear(kBlack, 0);
    EXPECT_GT(black, pixels / 2) << "the night sky should fill most of the view";
    EXPECT_GT(pixels - black, pixels / 50) << "trees should cover part of the view";
    EXPECT_GE(distinctColours(shot), 20) << "trees come in many colours";
    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

TEST_F(SpiralgroveWindow, WalkingAndTurningMoveTheTrees) {
    constexpr double kStillPixels = 6.0;
    constexpr double kMovedPixels = 15.0;
    struct Key {
        const char* name;
        unsigned long keysym;
    };
    const Key keys[] = {{"up", XK_Up}, {"down", XK_Down}, {"left", XK_Left}, {"right", XK_Right}};
    DemoProcess demo = startSpiralgrove();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);

    const Screenshot still = demo.capture();
    pauseMs(kHoldMs);
    const double idleShift = medianTreeShift(still, demo.capture());
    EXPECT_LT(idleShift, kStillPixels) << "trees moved with no key held";
    std::printf("with no key held the trees moved by %.1f pixels\n", idleShift);

    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        const Screenshot before = demo.capture();
        const Screenshot after = holdKeyUntilTreesMove(demo, key.keysym, before, kMovedPixels, kArrowHold);
        after.savePng(std::string("spiralgrove-after-") + key.name + ".png");
        const double shift = medianTreeShift(before, after);
        EXPECT_GT(shift, kMovedPixels);
        std::printf("%s moved the trees by %.1f pixels\n", key.name, shift);
    }
    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

// Two ways an arrow's release reaches the window without its press (SDL 1.2
// on X11 releases every held key when the focus leaves): pressed while the
// window had no focus, or pressed here and held while the focus went
// elsewhere and came back. Either way, once it is up the trees stand still,
// and the arrow still turns them when pressed again.
struct UnpairedRelease {
    const char* name;
    unsigned long keysym;
    bool pressedHere;
};

TEST_F(SpiralgroveWindow, AnArrowReleasedWithoutItsPressLeavesTheTreesStill) {
    constexpr double kStillPixels = 6.0;
    constexpr double kMovedPixels = 15.0;
    constexpr int kSettleMs = 300;  // for the release's frame to be drawn
    const UnpairedRelease cases[] = {{"right pressed elsewhere", XK_Right, false},
                                     {"right held while the focus left", XK_Right, true},
                                     {"left held while the focus left", XK_Left, true},
                                     {"up held while the focus left", XK_Up, true}};
    DemoProcess demo = startSpiralgrove();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);

    for (const UnpairedRelease& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.pressedHere) {
            demo.pressKey(row.keysym);
            pauseMs(kSettleMs);
            // Another key pressed elsewhere takes the focus away; its
            // release, which spiralgrove ignores, brings it back.
            demo.pressKeyElsewhere(XK_space);
            demo.releaseKey(XK_space);
        } else {
            demo.pressKeyElsewhere(row.keysym);
        }
        demo.releaseKey(row.keysym);
        pauseMs(kSettleMs);

        const Screenshot first = demo.capture();
        pauseMs(kHoldMs);
        const Screenshot second = demo.capture();
        const double idleShift = medianTreeShift(first, second);
        EXPECT_LT(idleShift, kStillPixels) << "the trees kept moving with no key held";
        std::printf("%s: then with no key held the trees moved by %.1f pixels\n", row.name, idleShift);

        const Screenshot after = holdKeyUntilTreesMove(demo, row.keysym, second, kMovedPixels, kArrowHold);
        EXPECT_GT(medianTreeShift(second, after), kMovedPixels) << "the arrow no longer moves the trees";
        pauseMs(kSettleMs);
    }
    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

TEST_F(SpiralgroveWindow, EscapeDownAloneEndsWithZero) {
    DemoProcess demo = startSpiralgrove();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    demo.pressKey(XK_Escape);
    expectCleanExit(demo);
    demo.releaseKey(XK_Escape);
}

TEST_F(SpiralgroveWindow, EscapeUpAloneEndsWithZero) {
    DemoProcess demo = startSpiralgrove();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    demo.pressKeyElsewhere(XK_Escape);
    pauseMs(300);
    ASSERT_TRUE(demo.stillRunning()) << "a press the window never saw ended the program";
    demo.releaseKey(XK_Escape);
    // SDL 2 drops the release of a key it never saw pressed, and so does
    // the Windows build under Wine: there the program never hears of this
    // Escape and goes on.
    const bool releaseDropped = !demo.mappedFile("libSDL2-2.0.so").empty() || winePrograms() != nullptr;
    if (!releaseDropped) {
        expectCleanExit(demo);
        return;
    }
    pauseMs(300);
    EXPECT_TRUE(demo.stillRunning()) << "a lone Escape release reached the program, over SDL 2 or under Wine";
    demo.requestClose();
    expectCleanExit(demo);
}

TEST_F(SpiralgroveWindow, CloseRequestEndsWithZero) {
    DemoProcess demo = startSpiralgrove();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    demo.requestClose();
    expectCleanExit(demo);
}
}  // namespace
