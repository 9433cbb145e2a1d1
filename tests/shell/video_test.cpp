// Window and GL set-up against the recording doubles: the order of calls,
// the projection's exact arguments, and the two start-up failures.
#include "video.h"
#include "recorder.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {
using doubles::Call;

class VideoSetUp : public testing::Test {
protected:
    void SetUp() override { doubles::reset(); }
};

TEST_F(VideoSetUp, InitVideoOpensTheDoubleBufferedWindow) {
    ASSERT_TRUE(initVideo());
    const auto& calls = doubles::calls();
    ASSERT_EQ(calls.size(), 3u) << doubles::dump();
    EXPECT_EQ(calls[0].text(), "SDL_Init(32)");
    EXPECT_EQ(calls[1].text(), "SDL_GL_SetAttribute(5, 1)");
    EXPECT_EQ(calls[2].text(), "SDL_SetVideoMode(640, 480, 32, 3)");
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
}  // namespace
