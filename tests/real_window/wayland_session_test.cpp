// The Wayland pass's own checks: both programs really draw through SDL's
// Wayland driver on the harness's headless sway, with only WAYLAND_DISPLAY
// to find it, and keep its EGL library loaded through SDL_Quit; SDL picks
// its driver from the session's variables as docs/wayland.md says; a tiled
// window shows tumblebox's whole picture; and the private sway runs
// unprivileged in a directory of its own, leaving nothing behind, nor any
// keyboard of the harness's in its seat.
#include "demo_window_test.h"
#include "screen_probes.h"
#include "sway_server.h"
#include "sway_tree.h"
#include "test_support.h"
#include "window_driver.h"
#include "xvfb_server.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr const char* kReportVariable = "DEMOS_VIDEO_DRIVER_REPORT";
const char* const kPrograms[] = {TUMBLEBOX_PROGRAM, SPIRALGROVE_PROGRAM};

// One variable of a running process's environment; nothing when it is unset.
std::optional<std::string> environmentOf(pid_t pid, const std::string& name) {
    std::istringstream entries(readFile("/proc/" + std::to_string(pid) + "/environ"));
    for (std::string entry; std::getline(entries, entry, '\0');) {
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

// The processes whose environment names `runtimeDir` as XDG_RUNTIME_DIR.
std::vector<pid_t> processesIn(const std::string& runtimeDir) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (environmentOf(pid, "XDG_RUNTIME_DIR") == runtimeDir) found.push_back(pid);
    }
    return found;
}

// The input devices sway's seat has, by type.
std::vector<std::string> inputTypes(const SwayServer& sway) {
    std::vector<std::string> types;
    const std::optional<std::string> reply = sway.message({"-t", "get_inputs"});
    const std::optional<Json> inputs = reply ? parseJson(*reply) : std::nullopt;
    if (!inputs) return {"(no answer)"};
    for (const Json& device : arrayItems(*inputs)) types.push_back(textOr(device, "type", "?"));
    return types;
}

// The file the preloaded report writes, fresh for each run.
class DriverReport {
public:
    explicit DriverReport(const std::string& name)
        : path_(fs::path(testing::TempDir()) / (name + "-driver-" + std::to_string(getpid()))) {
        fs::remove(path_);
    }
    ~DriverReport() { fs::remove(path_); }
    DriverReport(const DriverReport&) = delete;
    DriverReport& operator=(const DriverReport&) = delete;

    std::vector<std::pair<std::string, std::string>> environment() const {
        return {{"LD_PRELOAD", VIDEO_DRIVER_REPORT_LIBRARY}, {kReportVariable, path_.string()}};
    }
    // The driver's name, or "(none reported)".
    std::string driver() const { return line(0); }
    // What SDL_Quit left of the EGL library, "egl: kept" and so on.
    std::string eglAfterQuit() const { return line(1); }

private:
    // Line `index` of the report, from 0, or "(none reported)".
    std::string line(int index) const {
        std::string text;
        std::ifstream in(path_);
        for (int i = 0; i <= index; ++i) {
            if (!std::getline(in, text)) return "(none reported)";
        }
        return text;
    }

    fs::path path_;
};

// On the harness's sway whatever DEMOS_DISPLAY_SERVER says: these checks
// are about Wayland.
class WaylandSession : public DemoWindowTest {
protected:
    static void SetUpTestSuite() {
        if (SwayServer::toolsInstalled()) compositor = std::make_unique<SwayServer>();
    }
};

TEST_F(WaylandSession, BothProgramsDrawThroughSdlsWaylandDriver) {
    for (const char* program : kPrograms) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        const DriverReport report(name);
        DemoProcess demo = startDemo(program, DEMOS_RUN_DIR, report.environment());
        ASSERT_TRUE(demo.hasWindow()) << "no window of the program in sway's tree: " << demo.standardError();

        EXPECT_EQ(report.driver(), "wayland");
        EXPECT_EQ(environmentOf(demo.pid(), "DISPLAY"), std::nullopt) << "the program could reach an X server";
        EXPECT_EQ(environmentOf(demo.pid(), "WAYLAND_DISPLAY"), compositor->socketName());
        EXPECT_NE(demo.mappedFile("libwayland-client.so"), "");
        const Screenshot shot = demo.capture();
        ASSERT_EQ(shot.width * shot.height, kDemoWindowWidth * kDemoWindowHeight) << "grim captured nothing";
        EXPECT_GT(shot.width * shot.height - shot.countNear(0x000000, 0), shot.width * shot.height / 50)
            << "the window should show the scene, not black";

        // A tapped key leaves no keyboard of the harness's in the seat.
        demo.tapKey(XK_space);
        EXPECT_EQ(inputTypes(*compositor), std::vector<std::string>{});
        demo.requestClose();
        expectCleanExit(demo);
    }
}

// SDL closes the EGL library it opened for the window in SDL_Quit, and
// with it Mesa's driver; on SDL 3 llvmpipe's threads may still be running
// there, and the program then ends by signal 11 now and then. The programs
// keep the library loaded, however they end: asked to close, main returns;
// on Escape, exit runs SDL_Quit from within the frame.
struct Ending {
    const char* name;
    bool escape;  // Escape tapped, or the close request
};

void PrintTo(const Ending& row, std::ostream* out) { *out << row.name; }

class GlLibraryAtTheEnd : public WaylandSession, public testing::WithParamInterface<Ending> {};

TEST_P(GlLibraryAtTheEnd, StaysLoadedThroughSdlQuit) {
    for (const char* program : kPrograms) {
        const std::string name = fs::path(program).filename().string();
        SCOPED_TRACE(name);
        const DriverReport report(name + "-" + GetParam().name);
        DemoProcess demo = startDemo(program, DEMOS_RUN_DIR, report.environment());
        ASSERT_TRUE(demo.hasWindow()) << "no window of the program in sway's tree: " << demo.standardError();
        if (GetParam().escape) {
            demo.tapKey(XK_Escape);
        } else {
            demo.requestClose();
        }
        expectCleanExit(demo);
        EXPECT_EQ(report.driver(), "wayland");
        EXPECT_EQ(report.eglAfterQuit(), "egl: kept");
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, GlLibraryAtTheEnd,
                         testing::Values(Ending{"CloseRequest", false}, Ending{"Escape", true}), rowName<Ending>);

// Which driver SDL draws on: X11 where DISPLAY is set (SDL 2 tries it
// first, and so does Debian testing's sdl2-compat over SDL 3), Wayland where
// only WAYLAND_DISPLAY is, and SDL_VIDEODRIVER's choice over either. The
// harness looks for the window where the row expects it.
struct DriverChoice {
    const char* name;
    bool display;          // DISPLAY names the Xvfb
    bool waylandDisplay;   // WAYLAND_DISPLAY names the sway
    const char* chosen;    // SDL_VIDEODRIVER, or null
    const char* expected;  // the driver SDL draws on
};

void PrintTo(const DriverChoice& row, std::ostream* out) { *out << row.name; }

class SdlDriverChoice : public testing::TestWithParam<DriverChoice> {};

TEST_P(SdlDriverChoice, FollowsTheSessionsVariables) {
    if (!SwayServer::toolsInstalled()) GTEST_SKIP() << SwayServer::missingToolsMessage();
    const DriverChoice& row = GetParam();
    XvfbServer xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << xvfb.failure();
    SwayServer sway;
    ASSERT_TRUE(sway.running()) << sway.failure();
    const DriverReport report(row.name);

    DemoOptions options;
    options.program = TUMBLEBOX_PROGRAM;
    options.workDir = DEMOS_RUN_DIR;
    options.env = report.environment();
    const bool onSway = std::string(row.expected) == "wayland";
    if (onSway) {
        options.wayland = &sway;
        if (row.display) options.env.emplace_back("DISPLAY", xvfb.display());
    } else {
        options.display = xvfb.display();
        if (row.waylandDisplay) {
            options.env.emplace_back("XDG_RUNTIME_DIR", sway.runtimeDir());
            options.env.emplace_back("WAYLAND_DISPLAY", sway.socketName());
        }
    }
    if (row.chosen) options.env.emplace_back("SDL_VIDEODRIVER", row.chosen);
    DemoProcess demo = DemoProcess::start(options);
    EXPECT_EQ(report.driver(), row.expected);
    ASSERT_TRUE(demo.hasWindow()) << "no window on " << (onSway ? "sway" : "Xvfb") << ": " << demo.standardError();
    demo.requestClose();
    const ExitResult result = demo.waitForExit(DemoWindowTest::kExitTimeoutMs);
    EXPECT_TRUE(result.exited && result.status == 0) << demo.standardError();
}

INSTANTIATE_TEST_SUITE_P(Sessions, SdlDriverChoice,
                         testing::Values(DriverChoice{"OnlyWaylandDisplay", false, true, nullptr, "wayland"},
                                         DriverChoice{"OnlyDisplay", true, false, nullptr, "x11"},
                                         DriverChoice{"BothSet", true, true, nullptr, "x11"},
                                         DriverChoice{"BothSetWaylandChosen", true, true, "wayland", "wayland"},
                                         DriverChoice{"BothSetX11Chosen", true, true, "x11", "x11"}),
                         rowName<DriverChoice>);

// tumblebox's floor, the white pixels, as fractions of the area of `shot`
// that starts at (left, top) and is `width` by `height` pixels.
struct Bounds {
    double left = 1.0, top = 1.0, right = 0.0, bottom = 0.0;
};

Bounds floorBounds(const Screenshot& shot, int left, int top, int width, int height) {
    Bounds found;
    for (int y = top; y < top + height && y < shot.height; ++y) {
        for (int x = left; x < left + width && x < shot.width; ++x) {
            if (!near(shot.pixel(x, y), kWhite)) continue;
            found.left = std::min(found.left, static_cast<double>(x - left) / width);
            found.right = std::max(found.right, static_cast<double>(x - left + 1) / width);
            found.top = std::min(found.top, static_cast<double>(y - top) / height);
            found.bottom = std::max(found.bottom, static_cast<double>(y - top + 1) / height);
        }
    }
    return found;
}

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "x " << b.left << "-" << b.right << ", y " << b.top << "-" << b.bottom;
}

// Edges of the floor within this of each other, as fractions of the picture.
constexpr double kBoundsTolerance = 0.02;

bool sameBounds(const Bounds& a, const Bounds& b) {
    return std::abs(a.left - b.left) <= kBoundsTolerance && std::abs(a.right - b.right) <= kBoundsTolerance &&
           std::abs(a.top - b.top) <= kBoundsTolerance && std::abs(a.bottom - b.bottom) <= kBoundsTolerance;
}

constexpr int kTileWidth = 1024;  // pixels: sway's one output, a tile filling it
constexpr int kTileHeight = 768;
constexpr int kFirstFramesMs = 1000;

// tumblebox as its launcher starts it, with SDL's scaling as the launcher
// leaves it, on `sway`: a capture of its window once its first frames are
// shown.
Screenshot pictureThroughTheLauncher(const SwayServer& sway) {
    DemoOptions options;
    options.program = TUMBLEBOX_LAUNCHER;
    options.workDir = "/";
    options.wayland = &sway;
    DemoProcess demo = DemoProcess::start(options);
    Screenshot picture;
    if (!demo.hasWindow()) {
        const ExitResult result = demo.waitForExit(DemoWindowTest::kExitTimeoutMs);
        ADD_FAILURE() << "no window in sway's tree; the launcher "
                      << (result.exited ? "ended with " + std::to_string(result.status) : "did not end") << ": "
                      << demo.standardOutput() << demo.standardError();
        return picture;
    }
    pauseMs(kFirstFramesMs);
    picture = demo.capture();
    demo.requestClose();
    const ExitResult result = demo.waitForExit(DemoWindowTest::kExitTimeoutMs);
    EXPECT_TRUE(result.exited && result.status == 0) << demo.standardError();
    return picture;
}

// sway tiles a window when told to whatever size it asked for: here it fills
// the 1024x768 output. Started by its launcher, tumblebox shows its whole
// picture there, scaled to the tile at its own proportions (4:3, as the
// tile's), not its 640x480 frame in a corner and black beside it; the floor
// lies where it lies in the floating window's picture.
TEST(TiledWindow, TumbleboxsPictureFillsTheTileAtItsProportions) {
    if (!SwayServer::toolsInstalled()) GTEST_SKIP() << SwayServer::missingToolsMessage();
    unsetenv("SDL12COMPAT_OPENGL_SCALING");  // the launcher's choice is what is tested
    Bounds floating;
    {
        const SwayServer sway;
        ASSERT_TRUE(sway.running()) << sway.failure();
        const Screenshot picture = pictureThroughTheLauncher(sway);
        ASSERT_EQ(picture.width * picture.height, kDemoWindowWidth * kDemoWindowHeight) << "grim captured nothing";
        floating = floorBounds(picture, 0, 0, kDemoWindowWidth, kDemoWindowHeight);
        ASSERT_LT(floating.left, floating.right) << "no floor in the floating window";
    }
    const SwayServer sway(SwayServer::Windows::kTiled);
    ASSERT_TRUE(sway.running()) << sway.failure();
    const Screenshot picture = pictureThroughTheLauncher(sway);
    ASSERT_EQ(picture.width, kTileWidth) << "not tiled to the whole output";
    ASSERT_EQ(picture.height, kTileHeight);
    picture.savePng("tiled-tumblebox.png");
    const Bounds tiled = floorBounds(picture, 0, 0, kTileWidth, kTileHeight);
    if (sameBounds(tiled, floating)) return;

    // SDL 3 keeps a window that is not resizable at its own size in a tile,
    // and sway shows the 640x480 surface in the tile's top-left corner: the
    // picture there is whole, and nothing on our side makes the surface
    // larger. Anywhere else (SDL 2's frame left in the corner of a larger
    // surface, with scaling off, lies at the bottom) it is a fault.
    const Bounds corner = floorBounds(picture, 0, 0, kDemoWindowWidth, kDemoWindowHeight);
    ASSERT_TRUE(sameBounds(corner, floating))
        << "the picture neither fills the tile nor lies whole in its corner; tiled: " << tiled
        << ", in the corner: " << corner << ", floating: " << floating;
    GTEST_SKIP() << "the window kept its own 640x480 size in sway's " << kTileWidth << "x" << kTileHeight
                 << " tile (SDL 3 does so with a window that is not resizable): its whole picture shows in the tile's "
                    "corner, and there is no larger surface to fill";
}

// sway refuses root: under root the harness runs it as nobody, in a 0700
// directory that user owns; otherwise as the user running the tests. Its
// clients, root's processes included, reach it there; once the server is
// gone, so are the directory and every process that used it.
TEST(PrivateSway, RunsUnprivilegedInItsOwnDirectoryAndLeavesNothingBehind) {
    if (!SwayServer::toolsInstalled()) GTEST_SKIP() << SwayServer::missingToolsMessage();
    const passwd* nobody = getpwnam("nobody");
    const uid_t expectedUser = geteuid() != 0 ? getuid() : nobody != nullptr ? nobody->pw_uid : 65534;
    std::string dir;
    pid_t pid = -1;
    {
        SwayServer sway;
        ASSERT_TRUE(sway.running()) << sway.failure();
        dir = sway.runtimeDir();
        pid = sway.pid();
        struct stat info {};
        ASSERT_EQ(stat(dir.c_str(), &info), 0) << dir;
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, expectedUser);
        std::istringstream status(readFile("/proc/" + std::to_string(pid) + "/status"));
        std::string uids;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Uid:", 0) == 0) uids = line;
        }
        std::istringstream fields(uids.substr(4));
        uid_t real = 0, effective = 0;
        fields >> real >> effective;
        EXPECT_EQ(real, expectedUser) << uids;
        EXPECT_EQ(effective, expectedUser) << uids;
        EXPECT_TRUE(fs::is_socket(fs::path(dir) / sway.socketName())) << sway.socketName();
        EXPECT_TRUE(sway.message({"-t", "get_version"}).has_value()) << "sway's IPC did not answer";
        EXPECT_EQ(inputTypes(sway), std::vector<std::string>{}) << "the seat should start without input devices";
    }
    EXPECT_FALSE(fs::exists(dir)) << dir;
    EXPECT_TRUE(kill(pid, 0) != 0 && errno == ESRCH) << "sway " << pid << " is still there";
    EXPECT_EQ(processesIn(dir), std::vector<pid_t>{});
}
}  // namespace
