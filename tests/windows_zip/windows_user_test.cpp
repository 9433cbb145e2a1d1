// The Windows programs as a user meets them, unpacked from the zip and run
// under Wine: a start-up failure's line in a message box captioned with the
// program's name, the documented status once it is answered, a failure
// without a line shown nowhere; and tumblebox started from another working
// directory, finding its files beside it.
#include "demo_window_test.h"
#include "model_import.h"
#include "screen_probes.h"
#include "texture_loader.h"
#include "video.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr int kFirstFramesMs = 700;

// The box the answerer saw, in its record's form (wine_programs.h).
std::string boxSaying(const std::string& caption, const std::string& line) {
    return caption + "\n" + line + "\n--\n";
}

// The one line of a stream, without its CR LF; empty unless the stream
// holds exactly one line.
std::string onlyLine(const std::string& stream) {
    const std::string end = programLineEnd();
    if (stream.size() < end.size() || stream.compare(stream.size() - end.size(), end.size(), end) != 0) return "";
    const std::string line = stream.substr(0, stream.size() - end.size());
    return line.find('\n') == std::string::npos ? line : "";
}

class WindowsStartUp : public DemoWindowTest {};

struct FailureCase {
    const char* name;
    std::function<void(const fs::path&)> layOut;  // the files beside the program, which is copied in
    int status;
    const char* lineStart;  // on standard error, and in the box; null for a failure without a line
};

void copyFromZip(const fs::path& dir, const char* file) { fs::copy_file(fs::path(demoRunDir()) / file, dir / file); }

const FailureCase kFailures[] = {
    {"NoModel", [](const fs::path&) {}, kExitModelNotImported, "No se puede importar el modelo \"pinchos.3ds\": "},
    {"ModelIsAFolder", [](const fs::path& dir) { fs::create_directory(dir / "pinchos.3ds"); }, kExitModelNotImported,
     "No se puede importar el modelo \"pinchos.3ds\": es un directorio, no un archivo regular"},
    {"ModelWithoutTexture", [](const fs::path& dir) { copyFromZip(dir, "pinchos.3ds"); }, kExitTextureUnreadable,
     nullptr},
};

TEST_F(WindowsStartUp, AFailureWithALineShowsItInABoxAndEndsWithItsStatusOnceAnswered) {
    const WinePrograms* wine = winePrograms();
    ASSERT_NE(wine, nullptr) << "run in the Windows pass (DEMOS_PROGRAM_BUILD=windows)";
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        const EmptyRunDir dir(std::string("windows-start-up-") + c.name);
        c.layOut(dir.path());
        DemoProcess demo = startDemo("tumblebox", dir.path().string());
        expectEndedWith(demo, c.status);
        const std::string line = onlyLine(demo.standardError());
        if (c.lineStart == nullptr) {
            EXPECT_EQ(demo.standardError(), "");
            EXPECT_EQ(messageBoxesShown(*wine), "");
        } else {
            EXPECT_EQ(line.rfind(c.lineStart, 0), 0u) << demo.standardError();
            EXPECT_EQ(messageBoxesShown(*wine), boxSaying("tumblebox", line));
        }
        EXPECT_EQ(demo.standardOutput(), "");
        endWine(*wine);
    }
}

// Wine finds no pixel format on a display without GLX, as Windows without
// an OpenGL driver for the screen.
TEST_F(WindowsStartUp, NoOpenGlWindowShowsTheVideoModeLineInABoxAndEndsWithOne) {
    const WinePrograms* wine = winePrograms();
    ASSERT_NE(wine, nullptr) << "run in the Windows pass (DEMOS_PROGRAM_BUILD=windows)";
    XvfbServer withoutGl({"-extension", "GLX"});
    ASSERT_FALSE(withoutGl.display().empty()) << withoutGl.failure();
    for (const char* program : {"tumblebox", "spiralgrove"}) {
        SCOPED_TRACE(program);
        DemoOptions options = wineProgram(*wine, program, demoRunDir());
        options.display = withoutGl.display();
        DemoProcess demo = DemoProcess::start(options);
        expectEndedWith(demo, kExitNoVideo);
        const std::string line = onlyLine(demo.standardOutput());
        EXPECT_EQ(line.rfind("No se puede definir el \"video mode\": ", 0), 0u) << demo.standardOutput();
        EXPECT_EQ(messageBoxesShown(*wine), boxSaying(program, line));
        // Wine's desktop holds its connection to this server: it goes first.
        endWine(*wine);
    }
}

class WindowsFolders : public DemoWindowTest {};

// As from a shortcut whose "Start in" is empty, or a console elsewhere.
TEST_F(WindowsFolders, TumbleboxStartedFromAnotherFolderDrawsItsModelAndEndsWithZeroOnEscape) {
    const WinePrograms* wine = winePrograms();
    ASSERT_NE(wine, nullptr) << "run in the Windows pass (DEMOS_PROGRAM_BUILD=windows)";
    const EmptyRunDir elsewhere("windows-elsewhere");
    DemoOptions options = wineProgramStartedFrom(*wine, "tumblebox", elsewhere.path().string());
    options.display = server->display();
    DemoProcess demo = DemoProcess::start(options);
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    const PixelPatch model = findModel(demo.capture());
    EXPECT_GE(model.pixels, kModelPixelsAtLeast) << describe(model);
    demo.tapKey(XK_Escape);
    expectCleanExit(demo);
    EXPECT_EQ(demo.standardError(), "");
    EXPECT_EQ(messageBoxesShown(*wine), "");
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "the program wrote into the folder it was started from";
}
}  // namespace
