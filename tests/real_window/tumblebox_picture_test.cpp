// What tumblebox shows in a real window under Xvfb: the white floor seen from
// a corner of the pen, the textured model moving over it, the model thrown
// again by space, and the end of a run without its model or texture.
#include "demo_window_test.h"
#include "screen_probes.h"
#include "pincho_atlas.h"
#include "model_import.h"
#include "texture_loader.h"
#include "tumblebox_program.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr int kFirstFramesMs = 700;
constexpr int kMovingMs = 300;
constexpr int kThrowWaitMs = 3000;
// Short enough that the first throw, left alone, cannot bring the model back
// by chance: it first crosses the pen's centre again after about 2.8 s.
constexpr int kRethrowShowsMs = 1000;
constexpr int kPollMs = 20;

// The first throw carries the model further than this from the start point
// within its first second.
constexpr double kFarFromStartPx = 100.0;
constexpr int kRegionPixelsAtLeast = 20;

std::uint32_t packed(pinchos::Rgb colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

// The texture's painted regions that show on the screen.
int regionsShown(const Screenshot& shot) {
    int shown = 0;
    for (const pinchos::RegionPaint& paint : pinchos::kRegionPaints) {
        if (shot.countNear(packed(paint.colour), kColourTolerance / 2) >= kRegionPixelsAtLeast) ++shown;
    }
    return shown;
}

class TumbleboxPicture : public DemoWindowTest {
protected:
    static DemoProcess startTumblebox(const std::string& workDir = demoRunDir()) {
        return startDemo(tumbleboxProgram(), workDir);
    }
};

TEST_F(TumbleboxPicture, ShowsTheWhiteFloorAndTheTexturedModel) {
    DemoProcess demo = startTumblebox();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    const Screenshot shot = demo.capture();
    shot.savePng("tumblebox-start.png");

    EXPECT_GE(shot.countNear(kWhite, kColourTolerance), kFloorPixelsAtLeast) << "the floor should be white";
    // Away from the floor's diamond the window is black, at every corner.
    for (const auto& [x, y] : {std::pair{5, 5}, {634, 5}, {5, 474}, {634, 474}}) {
        EXPECT_EQ(shot.pixel(x, y), kBlack) << "at (" << x << ", " << y << ")";
    }
    // The floor near the camera, at its near corner, and at its far corner.
    EXPECT_EQ(shot.pixel(320, 355), kWhite);
    EXPECT_EQ(shot.pixel(320, 185), kWhite);

    const PixelPatch model = findModel(shot);
    EXPECT_GE(model.pixels, kModelPixelsAtLeast) << describe(model);
    EXPECT_GE(regionsShown(shot), 2) << "the model should show the texture's colours, not one flat colour";

    demo.requestClose();
    expectCleanExit(demo);
}

TEST_F(TumbleboxPicture, PictureChangesAsTheModelMoves) {
    DemoProcess demo = startTumblebox();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    const Screenshot first = demo.capture();
    pauseMs(kMovingMs);
    const Screenshot later = demo.capture();
    first.savePng("tumblebox-moving-1.png");
    later.savePng("tumblebox-moving-2.png");

    EXPECT_GE(later.countDifferent(first, kColourTolerance), kModelPixelsAtLeast / 2);
    const PixelPatch before = findModel(first);
    const PixelPatch after = findModel(later);
    EXPECT_GT(std::hypot(after.x - before.x, after.y - before.y), 2.0)
        << "from " << describe(before) << " to " << describe(after);

    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

// Captures until the model on screen satisfies `wanted`, or the time is up;
// returns the last capture.
template <typename Wanted>
Screenshot captureUntil(DemoProcess& demo, Wanted wanted, int timeoutMs) {
    Screenshot shot = demo.capture();
    for (int waited = 0; waited < timeoutMs && !wanted(findModel(shot)); waited += kPollMs) {
        pauseMs(kPollMs);
        shot = demo.capture();
    }
    return shot;
}

// Space puts the model back at the start point, wherever the first throw
// has carried it, and the next frames show it there.
TEST_F(TumbleboxPicture, SpaceThrowsTheModelAgainFromTheStart) {
    DemoProcess demo = startTumblebox();
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    // The first throw carries it towards a wall, far from the start.
    const Screenshot away = captureUntil(
        demo,
        [](const PixelPatch& model) {
            return model.pixels >= kModelPixelsAtLeast && distanceFromStart(model) > kFarFromStartPx;
        },
        kThrowWaitMs);
    away.savePng("tumblebox-before-space.png");
    ASSERT_GT(distanceFromStart(findModel(away)), kFarFromStartPx) << describe(findModel(away));

    demo.tapKey(XK_space);
    const Screenshot back = captureUntil(
        demo, [](const PixelPatch& model) { return distanceFromStart(model) < kNearStartPx; }, kRethrowShowsMs);
    back.savePng("tumblebox-after-space.png");
    const PixelPatch model = findModel(back);
    EXPECT_LT(distanceFromStart(model), kNearStartPx) << describe(model);
    EXPECT_GE(model.pixels, kModelPixelsAtLeast) << describe(model);
    EXPECT_GE(back.countDifferent(away, kColourTolerance), kModelPixelsAtLeast) << "the picture should change";

    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
}

TEST_F(TumbleboxPicture, WithoutItsModelSaysSoAndExitsWithFour) {
    if (compositorFallsToAWindowClosedAtOnce()) GTEST_SKIP() << windowClosedAtOnceSkip();
    const EmptyRunDir dir("tumblebox-without-model");
    DemoProcess demo = startTumblebox(dir.path().string());
    const ExitResult result = demo.waitForExit(kExitTimeoutMs);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, kExitModelNotImported);
    const std::string error = demo.standardError();
    EXPECT_EQ(error.rfind("No se puede importar el modelo \"pinchos.3ds\": ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(error.back(), '\n') << error;
    EXPECT_EQ(demo.standardOutput(), "");
}

// The model names pinchos.png; a known image name that cannot be loaded.
TEST_F(TumbleboxPicture, WithoutItsTextureExitsWithTwoAndNoMessage) {
    if (compositorFallsToAWindowClosedAtOnce()) GTEST_SKIP() << windowClosedAtOnceSkip();
    const EmptyRunDir dir("tumblebox-without-texture");
    fs::copy_file(fs::path(demoRunDir()) / "pinchos.3ds", dir.path() / "pinchos.3ds");
    DemoProcess demo = startTumblebox(dir.path().string());
    const ExitResult result = demo.waitForExit(kExitTimeoutMs);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, kExitTextureUnreadable);
    EXPECT_EQ(demo.standardError(), "");
    EXPECT_EQ(demo.standardOutput(), "");
}
}  // namespace
