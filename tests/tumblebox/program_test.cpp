// tumblebox's loop against the recording doubles: the event drain, the
// clock and its sub-steps, the order of a frame, and every way out.
#include "ball_physics.h"
#include "ball_state.h"
#include "frame_clock.h"
#include "model_import.h"
#include "program.h"
#include "random.h"
#include "recorder.h"

#include <assimp/cimport.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
using doubles::keyDown;
using doubles::keyUp;
using doubles::quitRequest;

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSameBall(const BallState& actual, const BallState& expected) {
    const float got[] = {actual.position.x, actual.position.y, actual.position.z,
                         actual.velocity.x, actual.velocity.y, actual.velocity.z,
                         actual.orientation.w, actual.orientation.x, actual.orientation.y, actual.orientation.z};
    const float want[] = {expected.position.x, expected.position.y, expected.position.z,
                          expected.velocity.x, expected.velocity.y, expected.velocity.z,
                          expected.orientation.w, expected.orientation.x, expected.orientation.y, expected.orientation.z};
    for (std::size_t i = 0; i < std::size(got); ++i) EXPECT_TRUE(sameBits(got[i], want[i])) << "field " << i;
}

class TumbleboxLoop : public testing::Test {
protected:
    void SetUp() override {
        doubles::reset();
        initialBall = ballState;
    }
    void TearDown() override {
        ballState = initialBall;
        releaseScene();
    }

    // Every run imports the model into `scene` and keeps it, as the program
    // does; a test that runs it again releases the earlier one first.
    static void releaseScene() {
        aiReleaseImport(scene);
        scene = nullptr;
    }

    // The ball as it must stand after the loop's frames stepped `before`
    // by each frame's elapsed time; the extent is the one the run imported.
    BallState stepped(BallState before, const std::vector<std::uint32_t>& frameTicks, std::uint32_t start) {
        before.extent = ballState.extent;
        std::uint32_t previous = start;
        for (std::uint32_t now : frameTicks) {
            forEachSubStep(ticksToSeconds(elapsedTicks(previous, now)), [&](float h) { stepBall(before, h); });
            previous = now;
        }
        return before;
    }

    BallState initialBall;
};

TEST_F(TumbleboxLoop, FramesOfTheSameMillisecondStillStepOnceWithZero) {
    // Below the floor: only a call of stepBall, even with 0 s, lifts it.
    ballState.position.y = -0.5f;
    const BallState before = ballState;
    doubles::queueTicks({1000, 1000, 1000});
    doubles::queueDrain({});
    doubles::queueDrain({quitRequest()});

    EXPECT_EQ(runTumblebox(), 0);
    EXPECT_EQ(ballState.position.y, ballState.extent);
    EXPECT_EQ(ballState.velocity.y, before.velocity.y * -0.9f);
    EXPECT_EQ(doubles::callsNamed("SDL_GL_SwapBuffers").size(), 2u);
}

TEST_F(TumbleboxLoop, EachFrameStepsTheTicksElapsedSinceTheLastReading) {
    struct Case {
        const char* what;
        std::uint32_t start;
        std::vector<std::uint32_t> frames;
    };
    const Case cases[] = {
        {"one frame of 16 ms", 5000, {5016}},
        {"a stall of three seconds", 5000, {8000}},
        {"the tick counter wrapping", 0xFFFFFFFAu, {5, 21}},
        {"several frames", 100, {117, 133, 150, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doubles::reset();
        ballState = initialBall;
        releaseScene();
        doubles::queueTicks({c.start});
        doubles::queueTicks(c.frames);
        for (std::size_t i = 1; i < c.frames.size(); ++i) doubles::queueDrain({});
        doubles::queueDrain({quitRequest()});

        ASSERT_EQ(runTumblebox(), 0);
        expectSameBall(ballState, stepped(initialBall, c.frames, c.start));
    }
}

TEST_F(TumbleboxLoop, FrameDrainsThenDrawsThenReadsTheClockThenSwaps) {
    doubles::queueTicks({10, 20});
    doubles::queueDrain({quitRequest()});
    ASSERT_EQ(runTumblebox(), 0);

    std::vector<std::string> frame;
    bool started = false;
    for (const doubles::Call& call : doubles::calls()) {
        if (call.name == "SDL_PollEvent") started = true;
        if (started) frame.push_back(call.name);
    }
    ASSERT_GE(frame.size(), 5u) << doubles::dump();
    EXPECT_EQ(frame[0], "SDL_PollEvent");
    EXPECT_EQ(frame[1], "SDL_PollEvent");
    EXPECT_EQ(frame[2], "glClear");
    EXPECT_EQ(frame[frame.size() - 2], "SDL_GetTicks");
    EXPECT_EQ(frame.back(), "SDL_GL_SwapBuffers");
}

// Loading the model and its texture can take a while; none of it may count
// into the first frame, so the clock's first reading follows the upload.
TEST_F(TumbleboxLoop, ClockStartsOnlyAfterTheTextureIsUploaded) {
    doubles::queueTicks({10, 20});
    doubles::queueDrain({quitRequest()});
    ASSERT_EQ(runTumblebox(), 0);

    const std::vector<std::string> names = doubles::callNames();
    const auto upload = std::find(names.begin(), names.end(), "glTexImage2D");
    const auto firstTicks = std::find(names.begin(), names.end(), "SDL_GetTicks");
    ASSERT_NE(upload, names.end()) << doubles::dump();
    EXPECT_LT(upload, firstTicks) << doubles::dump();
}

// A stall of 2^21 s or more (a machine suspended for 24 days with the demo
// running) once spun in the sub-steps for ever; the frame now ends and the
// loop reads its events again.
TEST_F(TumbleboxLoop, FrameAfterAStallOfMoreThanTwentyFourDaysEnds) {
    doubles::queueTicks({0, 2097152250u});
    doubles::queueDrain({quitRequest()});
    EXPECT_EQ(runTumblebox(), 0);
    EXPECT_EQ(doubles::callsNamed("SDL_GL_SwapBuffers").size(), 1u);
}

TEST_F(TumbleboxLoop, CloseRequestLetsTheDrainAndTheFrameFinish) {
    RandomSequence draws = sharedRandom();
    const int zDraw = draws.next();
    const int xDraw = draws.next();
    ballState.position = {3.0f, 4.0f, 5.0f};
    doubles::queueTicks({0, 0});
    doubles::queueDrain({quitRequest(), keyDown(SDLK_SPACE)});

    EXPECT_EQ(runTumblebox(), 0);
    // The space after the close request threw the ball again.
    EXPECT_EQ(ballState.velocity.z, static_cast<float>(zDraw / 32767.0 * 14.0 - 7.0));
    EXPECT_EQ(ballState.velocity.x, static_cast<float>(xDraw / 32767.0 * 14.0 - 7.0));
    EXPECT_EQ(ballState.position.x, ballState.startPosition.x);
    EXPECT_EQ(doubles::callsNamed("glClear").size(), 1u);
    EXPECT_EQ(doubles::callsNamed("SDL_GL_SwapBuffers").size(), 1u);
}

TEST_F(TumbleboxLoop, KeysOtherThanSpaceAndOtherEventsChangeNothing) {
    const RandomSequence before = sharedRandom();
    doubles::queueTicks({0, 0});
    doubles::queueDrain({doubles::otherEvent(SDL_MOUSEMOTION), keyUp(SDLK_SPACE), keyDown(SDLK_a),
                         doubles::otherEvent(SDL_ACTIVEEVENT), quitRequest()});
    EXPECT_EQ(runTumblebox(), 0);
    RandomSequence untouched = before;
    EXPECT_EQ(sharedRandom().next(), untouched.next()) << "a key other than space drew a throw";
}

TEST_F(TumbleboxLoop, VideoModeThatCannotBeSetReturnsOneBeforeAnyGlCall) {
    doubles::failVideoMode("no mode");
    testing::internal::CaptureStdout();
    EXPECT_EQ(runTumblebox(), 1);
    testing::internal::GetCapturedStdout();
    for (const doubles::Call& call : doubles::calls()) EXPECT_NE(call.name.rfind("gl", 0), 0u) << call.text();
}

class TumbleboxEscape : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Escape ends the process at once, through the exit handlers (the SDL_Quit
// double prints its name), on key down and on key up, with or without the
// other half of the press.
TEST_F(TumbleboxEscape, EndsTheProcessWithZeroOnKeyDownAndOnKeyUp) {
    const std::vector<std::vector<SDL_Event>> drains = {
        {keyDown(SDLK_ESCAPE)},
        {keyUp(SDLK_ESCAPE)},
        {keyDown(SDLK_ESCAPE), quitRequest()},
        {quitRequest(), keyUp(SDLK_ESCAPE)},
    };
    for (const auto& drain : drains) {
        EXPECT_EXIT(
            {
                doubles::reset();
                doubles::queueDrain(drain);
                runTumblebox();
                std::exit(3);
            },
            testing::ExitedWithCode(0), "^SDL_Quit\n$");
    }
}
}  // namespace
