// The Windows build as a user of the zip meets it, under Wine on a private
// Xvfb: both programs unpacked from the zip draw what they draw on Linux,
// answer space, the arrows, Escape and a close request, and end a run
// without the model or with a bad texture with the same statuses.
#include "demo_process.h"
#include "model_import.h"
#include "pincho_atlas.h"
#include "screen_probes.h"
#include "texture_loader.h"
#include "xvfb_server.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Under Wine the first frames come later than on Linux: the loader, the
// wineserver and SDL's windib all start first.
constexpr int kFirstFramesMs = 1500;
constexpr int kMovingMs = 400;
constexpr int kPollMs = 50;
// The arrows: held 0.7 s, and up to 10 s until the view has moved.
constexpr KeyHold kArrowHold = {700, 10000, kPollMs};
// SDL_Quit alone takes about 2 s under Wine.
constexpr int kExitTimeoutMs = 30000;
constexpr int kRegionPixelsAtLeast = 20;
constexpr double kMovedTreePixels = 15.0;

const fs::path kZipDir = DEMOS_WINDOWS_DIR;

// Wine's own prefix for these tests (made by the setup test), no debug
// chatter, no offer to install Mono or Gecko, and the desktop folders and
// caches Wine and Mesa make kept in the prefix, out of the user's home.
std::vector<std::pair<std::string, std::string>> wineEnvironment() {
    return {{"WINEPREFIX", DEMOS_WINE_PREFIX},
            {"WINEDEBUG", "-all"},
            {"WINEDLLOVERRIDES", "mscoree,mshtml,winemenubuilder.exe="},
            {"XDG_DATA_HOME", DEMOS_WINE_HOME "/data"},
            {"XDG_CONFIG_HOME", DEMOS_WINE_HOME "/config"},
            {"XDG_CACHE_HOME", DEMOS_WINE_HOME "/cache"}};
}

std::uint32_t packed(pinchos::Rgb colour) {
    return (std::uint32_t{colour.red} << 16) | (std::uint32_t{colour.green} << 8) | colour.blue;
}

int textureRegionsShown(const Screenshot& shot) {
    int shown = 0;
    for (const pinchos::RegionPaint& paint : pinchos::kRegionPaints) {
        if (shot.countNear(packed(paint.colour), kColourTolerance / 2) >= kRegionPixelsAtLeast) ++shown;
    }
    return shown;
}

int distinctColours(const Screenshot& shot) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < shot.height; y += 2) {
        for (int x = 0; x < shot.width; x += 2) colours.insert(shot.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

std::string describeEnd(const ExitResult& result) {
    if (result.timedOut) return "still running at the deadline";
    if (result.signaled) return "killed by signal " + std::to_string(result.signal);
    return "exited with " + std::to_string(result.status);
}

class WindowsDemo : public testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override { ASSERT_FALSE(server->display().empty()) << server->failure(); }
    // Wine's desktop process keeps its connection to this test's Xvfb: it
    // ends with the test, before the server does, and the next test's
    // programs start a new one on their own server.
    void TearDown() override {
        const std::string command = "WINEPREFIX='" + std::string(DEMOS_WINE_PREFIX) + "' '" + WINE_SERVER + "' -k";
        if (std::system(command.c_str()) != 0) std::printf("no wineserver was left to end\n");
    }

    // Starts PROGRAM.exe from the unpacked zip in `workDir`, the zip's
    // folder by default, as a double-click does.
    static DemoProcess start(const std::string& program, const fs::path& workDir = kZipDir) {
        DemoOptions options;
        options.program = (kZipDir / (program + ".exe")).string();
        options.launcher = {WINE_LOADER};
        options.workDir = workDir.string();
        options.display = server->display();
        options.env = wineEnvironment();
        return DemoProcess::start(options);
    }

    static void expectEndedWith(DemoProcess& demo, int status) {
        const ExitResult result = demo.waitForExit(kExitTimeoutMs);
        EXPECT_TRUE(result.exited && result.status == status)
            << "expected status " << status << ", " << describeEnd(result) << "; stderr: " << demo.standardError();
    }

    inline static std::unique_ptr<XvfbServer> server;
};

TEST_F(WindowsDemo, TumbleboxShowsTheWhiteFloorAndTheTexturedModelAndEndsOnEscape) {
    DemoProcess demo = start("tumblebox");
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    const Screenshot shot = demo.capture();
    shot.savePng("windows-tumblebox-start.png");
    EXPECT_GE(shot.countNear(kWhite, kColourTolerance), kFloorPixelsAtLeast) << "the floor should be white";
    for (const auto& [x, y] : {std::pair{5, 5}, {634, 5}, {5, 474}, {634, 474}}) {
        EXPECT_EQ(shot.pixel(x, y), kBlack) << "at (" << x << ", " << y << ")";
    }
    const PixelPatch model = findModel(shot);
    EXPECT_GE(model.pixels, kModelPixelsAtLeast) << describe(model);
    EXPECT_GE(textureRegionsShown(shot), 2) << "the model should show the texture's colours";

    pauseMs(kMovingMs);
    const PixelPatch later = findModel(demo.capture());
    EXPECT_GT(std::hypot(later.x - model.x, later.y - model.y), 2.0)
        << "the model should move: from " << describe(model) << " to " << describe(later);

    demo.tapKey(XK_Escape);
    expectEndedWith(demo, 0);
}

// Space puts the model back at the start point, wherever the first throw
// has carried it.
TEST_F(WindowsDemo, TumbleboxSpaceThrowsAgainAndACloseRequestEndsWithZero) {
    constexpr double kFarFromStartPx = 100.0;
    constexpr int kThrowWaitMs = 4000;
    constexpr int kRethrowShowsMs = 1500;
    DemoProcess demo = start("tumblebox");
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    const auto captureUntil = [&demo](const std::function<bool(const PixelPatch&)>& wanted, int timeoutMs) {
        Screenshot shot = demo.capture();
        for (int waited = 0; waited < timeoutMs && !wanted(findModel(shot)); waited += kPollMs) {
            pauseMs(kPollMs);
            shot = demo.capture();
        }
        return shot;
    };
    const Screenshot away = captureUntil(
        [](const PixelPatch& model) {
            return model.pixels >= kModelPixelsAtLeast && distanceFromStart(model) > kFarFromStartPx;
        },
        kThrowWaitMs);
    ASSERT_GT(distanceFromStart(findModel(away)), kFarFromStartPx) << describe(findModel(away));

    demo.tapKey(XK_space);
    const Screenshot back =
        captureUntil([](const PixelPatch& model) { return distanceFromStart(model) < kNearStartPx; }, kRethrowShowsMs);
    back.savePng("windows-tumblebox-after-space.png");
    EXPECT_LT(distanceFromStart(findModel(back)), kNearStartPx) << describe(findModel(back));

    demo.requestClose();
    expectEndedWith(demo, 0);
}

TEST_F(WindowsDemo, SpiralgroveShowsColouredTreesAndTheArrowsMoveThem) {
    struct Key {
        const char* name;
        unsigned long keysym;
    };
    const Key keys[] = {{"up", XK_Up}, {"down", XK_Down}, {"left", XK_Left}, {"right", XK_Right}};
    DemoProcess demo = start("spiralgrove");
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    const Screenshot shot = demo.capture();
    shot.savePng("windows-spiralgrove-start.png");
    const int pixels = shot.width * shot.height;
    const int black = shot.countNear(kBlack, 0);
    EXPECT_GT(black, pixels / 2) << "the night sky should fill most of the view";
    EXPECT_GT(pixels - black, pixels / 50) << "trees should cover part of the view";
    EXPECT_GE(distinctColours(shot), 20) << "trees come in many colours";

    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        const Screenshot before = demo.capture();
        const Screenshot after = holdKeyUntilTreesMove(demo, key.keysym, before, kMovedTreePixels, kArrowHold);
        EXPECT_GT(medianTreeShift(before, after), kMovedTreePixels);
    }
    demo.tapKey(XK_Escape);
    expectEndedWith(demo, 0);
}

TEST_F(WindowsDemo, SpiralgroveCloseRequestEndsWithZero) {
    DemoProcess demo = start("spiralgrove");
    ASSERT_TRUE(demo.hasWindow()) << demo.standardError();
    pauseMs(kFirstFramesMs);
    demo.requestClose();
    expectEndedWith(demo, 0);
}

// tumblebox run in a folder of its own, holding what the case puts there:
// it ends with `status` and says what `message` starts with, in one line,
// or (a texture status) nothing at all, as on Linux.
struct BadFolder {
    const char* name;
    std::function<void(const fs::path&)> make;
    int status;
    const char* message = nullptr;
};

constexpr const char* kModelNotImported = "No se puede importar el modelo \"pinchos.3ds\": ";

void copyModel(const fs::path& dir) { fs::copy_file(kZipDir / "pinchos.3ds", dir / "pinchos.3ds"); }

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The first `size` bytes of the real texture.
std::string textureStart(std::size_t size) {
    std::ifstream in(kZipDir / "pinchos.png", std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return bytes;
}

const BadFolder kBadFolders[] = {
    {"ModelMissing", [](const fs::path&) {}, kExitModelNotImported, kModelNotImported},
    {"ModelIsADirectory", [](const fs::path& dir) { fs::create_directory(dir / "pinchos.3ds"); },
     kExitModelNotImported, kModelNotImported},
    {"TextureMissing", copyModel, kExitTextureUnreadable},
    {"TextureEmpty",
     [](const fs::path& dir) {
         copyModel(dir);
         writeBytes(dir / "pinchos.png", "");
     },
     kExitTextureUnreadable},
    {"TextureIsADirectory",
     [](const fs::path& dir) {
         copyModel(dir);
         fs::create_directory(dir / "pinchos.png");
     },
     kExitTextureUnreadable},
    {"PngCutInItsPixels",
     [](const fs::path& dir) {
         copyModel(dir);
         writeBytes(dir / "pinchos.png", textureStart(200));
     },
     kExitTextureUnreadable},
};

class WindowsTumbleboxBadFolder : public WindowsDemo, public testing::WithParamInterface<BadFolder> {};

TEST_P(WindowsTumbleboxBadFolder, EndsWithItsStatus) {
    const BadFolder& row = GetParam();
    const fs::path dir = fs::path(testing::TempDir()) / ("windows-tumblebox-" + std::string(row.name));
    fs::remove_all(dir);
    fs::create_directories(dir);
    row.make(dir);
    DemoProcess demo = start("tumblebox", dir);
    expectEndedWith(demo, row.status);
    const std::string error = demo.standardError();
    if (row.message == nullptr) {
        EXPECT_EQ(error, "");
    } else {
        EXPECT_EQ(error.rfind(row.message, 0), 0u) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
    EXPECT_EQ(demo.standardOutput(), "");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowsTumbleboxBadFolder, testing::ValuesIn(kBadFolders),
                         [](const testing::TestParamInfo<BadFolder>& info) { return std::string(info.param.name); });
}  // namespace
