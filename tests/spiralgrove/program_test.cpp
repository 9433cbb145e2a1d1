// spiralgrove's start-up and frame loop against the recording doubles: the
// order of each frame, the routing of events, closing and Escape.
#include "forest_renderer.h"
#include "program.h"
#include "recorder.h"
#include "tree_field.h"
#include "walker.h"
#include "walker_expectations.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using doubles::Call;

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

class FrameLoop : public testing::Test {
protected:
    void SetUp() override {
        walker = WalkerState{};
        // The renderer's own order is checked on its own; here it is one
        // block of the frame.
        plantTrees();
        doubles::reset();
        renderForest();
        rendererCalls_ = doubles::callNames();
        doubles::reset();
    }

    std::vector<std::string> rendererCalls_;
};

const std::vector<std::string> kStartUpCalls = {
    "SDL_Init", "SDL_VideoDriverName", "SDL_GL_SetAttribute", "SDL_SetVideoMode",
    "glClearColor", "glClearDepth", "glEnable", "glDepthFunc", "glMatrixMode", "glLoadIdentity",
    "SDL_GetVideoInfo", "SDL_GetVideoSurface", "gluPerspective", "glMatrixMode", "glLoadIdentity",
    "SDL_GetTicks",
};

TEST_F(FrameLoop, EachFrameDrainsDrawsFlushesReadsTheClockAndSwaps) {
    doubles::queueDrain({});
    doubles::queueDrain({doubles::quitRequest()});
    doubles::queueTicks({100, 116, 133});

    EXPECT_EQ(runSpiralgrove(), 0);

    std::vector<std::string> expected = kStartUpCalls;
    expected.push_back("SDL_PollEvent");
    append(expected, rendererCalls_);
    append(expected, {"glFlush", "SDL_GetTicks", "SDL_GL_SwapBuffers"});
    append(expected, {"SDL_PollEvent", "SDL_PollEvent"});
    append(expected, rendererCalls_);
    append(expected, {"glFlush", "SDL_GetTicks", "SDL_GL_SwapBuffers"});
    EXPECT_EQ(doubles::callNames(), expected);

    // The first frame is timed from the clock's start, the second from the first.
    WalkerState twice;
    updateWalker(twice, 16);
    updateWalker(twice, 17);
    expectSameState(walker, twice);
}

TEST_F(FrameLoop, KeyDownPressesKeyUpReleasesOtherEventsAreIgnored) {
    doubles::queueDrain({doubles::keyDown(SDLK_UP), doubles::keyDown(SDLK_RIGHT), doubles::otherEvent(SDL_MOUSEMOTION),
                         doubles::keyDown(SDLK_DOWN), doubles::keyUp(SDLK_DOWN), doubles::keyUp(SDLK_LEFT),
                         doubles::otherEvent(SDL_ACTIVEEVENT)});
    doubles::queueDrain({doubles::quitRequest()});
    doubles::queueTicks({500});  // every reading the same millisecond

    EXPECT_EQ(runSpiralgrove(), 0);

    // Walking and turning, but with no time passed nothing has moved. The
    // left arrow's release came without its press and changes nothing.
    WalkerState expected;
    expected.forwardHeld = true;
    expected.rightHeld = true;
    expected.turnRate = 0.05f;
    expectSameState(walker, expected);
    EXPECT_EQ(doubles::callsNamed("SDL_GL_SwapBuffers").size(), 2u);
}

TEST_F(FrameLoop, CloseRequestLetsTheDrainAndTheFrameFinish) {
    doubles::queueDrain({doubles::quitRequest(), doubles::keyDown(SDLK_UP)});
    doubles::queueTicks({4294967290u, 5u});  // across the counter's wrap: 11 ms

    EXPECT_EQ(runSpiralgrove(), 0);

    WalkerState expected;
    expected.forwardHeld = true;
    updateWalker(expected, 11);
    expectSameState(walker, expected);
    EXPECT_NE(walker.offsetX, 0.0f);

    const std::vector<std::string> names = doubles::callNames();
    ASSERT_GE(names.size(), 3u);
    const std::vector<std::string> ending(names.end() - 3, names.end());
    EXPECT_EQ(ending, (std::vector<std::string>{"glFlush", "SDL_GetTicks", "SDL_GL_SwapBuffers"}));
    EXPECT_EQ(doubles::callsNamed("SDL_GL_SwapBuffers").size(), 1u);
}

TEST_F(FrameLoop, VideoModeThatCannotBeSetReturnsOneWithoutTouchingGL) {
    doubles::failVideoMode("no GLX");
    testing::internal::CaptureStdout();  // the shell's message; its text is tested there
    const int status = runSpiralgrove();
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, 1);
    EXPECT_EQ(doubles::callNames(), (std::vector<std::string>{"SDL_Init", "SDL_VideoDriverName", "SDL_GL_SetAttribute",
                                                              "SDL_SetVideoMode"}));
}

// Death tests re-run the binary for just their own test, so that exit
// handlers registered by earlier tests do not run in the child. The SDL_Quit
// double announces itself on standard error.
struct EscapeCase {
    std::string name;
    SDL_Event event;
};

// gtest names the row on failure instead of dumping its bytes.
void PrintTo(const EscapeCase& row, std::ostream* out) { *out << row.name; }

class EscapeKey : public testing::TestWithParam<EscapeCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(EscapeKey, EndsTheProcessWithZeroAndShutsSdlDown) {
    EXPECT_EXIT(
        {
            doubles::reset();
            doubles::queueDrain({GetParam().event});
            runSpiralgrove();
            std::exit(42);  // not reached
        },
        testing::ExitedWithCode(0), "^SDL_Quit\n$");
}

INSTANTIATE_TEST_SUITE_P(DownOrUp, EscapeKey,
                         testing::Values(EscapeCase{"KeyDown", doubles::keyDown(SDLK_ESCAPE)},
                                         // with no key-down before it
                                         EscapeCase{"KeyUpAlone", doubles::keyUp(SDLK_ESCAPE)}),
                         rowName<EscapeCase>);

}  // namespace
