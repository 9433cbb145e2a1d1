// The picture on screens of other shapes than the window's 4:3: SDL 1.2 over
// SDL 2 reports the desktop's size as the video size, and both programs once
// took their aspect from it, squashing the picture on a 16:9 screen and
// stretching it on a 5:4 one. Each run here has an Xvfb of its own.
#include "demo_process.h"
#include "screen_probes.h"
#include "xvfb_server.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr int kFirstFramesMs = 1000;
constexpr int kExitTimeoutMs = 15000;
constexpr int kCaptures = 4;  // the model can hide a corner of the floor in one
constexpr int kBetweenCapturesMs = 150;
// tumblebox's floor at 4:3: about 440 pixels wide along its widest row and
// about 190 high along the middle column.
constexpr int kFloorRow = 240;
constexpr int kFloorColumn = 320;
constexpr int kFloorWidthAt4To3 = 440;
constexpr int kFloorWidthSlackPx = 8;
// Within this of the 4:3 run: the wrong aspect moved the corners by 110
// pixels (16:9) and 29 (5:4).
constexpr int kSameWidthPx = 3;

struct Screen {
    const char* name;
    const char* geometry;  // Xvfb's WIDTHxHEIGHTxDEPTH
};

const Screen kReference{"FourByThree", kXvfbDefaultScreen};
const Screen kOtherShapes[] = {{"Wide", "1920x1080x24"}, {"FiveByFour", "1280x1024x24"}};

// A run of the program on a screen of this shape, its window's pictures
// captured after its first frames.
std::vector<Screenshot> picturesOn(const Screen& screen, const std::string& program) {
    XvfbStart start;
    start.screen = screen.geometry;
    const XvfbServer server({}, start);
    EXPECT_FALSE(server.display().empty()) << server.failure();
    if (server.display().empty()) return {};
    DemoOptions options;
    options.program = program;
    options.workDir = DEMOS_RUN_DIR;
    options.display = server.display();
    DemoProcess demo = DemoProcess::start(options);
    EXPECT_TRUE(demo.hasWindow()) << screen.name << ": " << demo.standardError();
    if (!demo.hasWindow()) return {};
    pauseMs(kFirstFramesMs);
    std::vector<Screenshot> shots;
    for (int i = 0; i < kCaptures; ++i) {
        shots.push_back(demo.capture());
        pauseMs(kBetweenCapturesMs);
    }
    shots.front().savePng(std::string("screen-shape-") + screen.name + "-" +
                          (program == TUMBLEBOX_PROGRAM ? "tumblebox" : "spiralgrove") + ".png");
    demo.tapKey(XK_Escape);
    const ExitResult result = demo.waitForExit(kExitTimeoutMs);
    EXPECT_TRUE(result.exited && result.status == 0) << screen.name << ": " << demo.standardError();
    return shots;
}

// The white floor's extent, first to last white pixel, along a row or a column.
int whiteSpan(const Screenshot& shot, bool alongRow, int at) {
    const int length = alongRow ? shot.width : shot.height;
    int first = -1;
    int last = -1;
    for (int i = 0; i < length; ++i) {
        const std::uint32_t colour = alongRow ? shot.pixel(i, at) : shot.pixel(at, i);
        if (colour != kWhite) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first < 0 ? 0 : last - first + 1;
}

// The floor's width and height over several pictures: the model moving over
// it can hide a corner in one, never add to it.
struct FloorSize {
    int width = 0;
    int height = 0;
};

FloorSize floorSize(const std::vector<Screenshot>& shots) {
    FloorSize size;
    for (const Screenshot& shot : shots) {
        size.width = std::max(size.width, whiteSpan(shot, true, kFloorRow));
        size.height = std::max(size.height, whiteSpan(shot, false, kFloorColumn));
    }
    return size;
}

TEST(ScreenShape, TumbleboxFloorKeepsItsProportionsOnEveryScreen) {
    const std::vector<Screenshot> reference = picturesOn(kReference, TUMBLEBOX_PROGRAM);
    ASSERT_FALSE(reference.empty());
    const FloorSize expected = floorSize(reference);
    ASSERT_NEAR(expected.width, kFloorWidthAt4To3, kFloorWidthSlackPx) << "the 4:3 picture itself is off";

    for (const Screen& screen : kOtherShapes) {
        SCOPED_TRACE(screen.name);
        const std::vector<Screenshot> shots = picturesOn(screen, TUMBLEBOX_PROGRAM);
        ASSERT_FALSE(shots.empty());
        EXPECT_EQ(shots.front().width, 640);
        EXPECT_EQ(shots.front().height, 480);
        const FloorSize size = floorSize(shots);
        EXPECT_NEAR(size.width, expected.width, kSameWidthPx) << "the floor's width along row " << kFloorRow;
        EXPECT_NEAR(size.height, expected.height, kSameWidthPx) << "the floor's height along column " << kFloorColumn;
    }
}

// spiralgrove's trees stand where they do on a 4:3 screen: each large
// tree's distance from the middle of the view, sideways, is the same. The
// wrong aspect scaled it by 3/4 on 16:9 and by 16/15 on 5:4.
constexpr int kLargeTreePixels = 300;
constexpr double kAwayFromMiddlePx = 60.0;
constexpr double kMiddleX = 320.0;
constexpr double kSameSpreadRatio = 0.025;

double medianSpreadRatio(const Screenshot& reference, const Screenshot& other) {
    const auto before = treeCentres(reference);
    const auto after = treeCentres(other);
    std::vector<double> ratios;
    for (const auto& [colour, centre] : before) {
        const auto seen = after.find(colour);
        if (centre.pixels < kLargeTreePixels || seen == after.end() || seen->second.pixels < kLargeTreePixels) continue;
        if (std::fabs(centre.x - kMiddleX) < kAwayFromMiddlePx) continue;
        ratios.push_back((seen->second.x - kMiddleX) / (centre.x - kMiddleX));
    }
    if (ratios.empty()) return 0.0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

TEST(ScreenShape, SpiralgroveTreesStandWhereTheyDoAtFourByThree) {
    const std::vector<Screenshot> reference = picturesOn(kReference, SPIRALGROVE_PROGRAM);
    ASSERT_FALSE(reference.empty());
    for (const Screen& screen : kOtherShapes) {
        SCOPED_TRACE(screen.name);
        const std::vector<Screenshot> shots = picturesOn(screen, SPIRALGROVE_PROGRAM);
        ASSERT_FALSE(shots.empty());
        EXPECT_NEAR(medianSpreadRatio(reference.front(), shots.front()), 1.0, kSameSpreadRatio);
    }
}
}  // namespace
