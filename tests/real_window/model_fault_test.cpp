// tumblebox on model files that come from outside: something other than a
// regular file named pinchos.3ds, and models scaled past and within the pen.
// Each run has a working directory of its own under Xvfb.
#include "demo_window_test.h"
#include "model_chunks.h"
#include "tumblebox_run_files.h"
#include "model_import.h"
#include "screen_probes.h"
#include "test_support.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
namespace mc = model_chunks;

using namespace tumblebox_run_files;

// The generated model reaches exactly 1 unit from its centre.
constexpr float kGeneratedExtent = 1.0f;

using TumbleboxModelFault = DemoWindowTest;

// --- Something other than a regular file ---------------------------------

struct SpecialModel {
    const char* name;
    std::function<bool(const fs::path&)> make;  // makes pinchos.3ds at the path
    const char* reason;
};

class TumbleboxSpecialModel : public TumbleboxModelFault, public testing::WithParamInterface<SpecialModel> {};

// Opened for reading, a FIFO blocks until a writer comes, and a device such
// as /dev/zero never ends.
TEST_P(TumbleboxSpecialModel, EndsAtOnceWithFourAndSaysWhatTheFileIs) {
    const SpecialModel& row = GetParam();
    const EmptyRunDir dir(std::string("tumblebox-special-") + row.name);
    ASSERT_TRUE(row.make(dir.path() / kModel)) << std::strerror(errno);
    fs::copy_file(kRunDir / kTexture, dir.path() / kTexture);

    DemoProcess demo = startDemo(TUMBLEBOX_PROGRAM, dir.path().string());
    expectEndedWith(demo, kExitModelNotImported);
    EXPECT_EQ(demo.standardError(),
              std::string("No se puede importar el modelo \"pinchos.3ds\": ") + row.reason + programLineEnd());
    EXPECT_EQ(demo.standardOutput(), "");
}

void PrintTo(const SpecialModel& row, std::ostream* out) { *out << row.name; }

INSTANTIATE_TEST_SUITE_P(
    Files, TumbleboxSpecialModel,
    testing::Values(SpecialModel{"Directory", [](const fs::path& at) { return fs::create_directory(at); },
                                 "es un directorio, no un archivo regular"},
                    SpecialModel{"Fifo", [](const fs::path& at) { return mkfifo(at.c_str(), 0600) == 0; },
                                 "es una tubería con nombre (FIFO), no un archivo regular"},
                    SpecialModel{"LinkToDevZero",
                                 [](const fs::path& at) { return symlink("/dev/zero", at.c_str()) == 0; },
                                 "es un dispositivo de caracteres, no un archivo regular"}),
    rowName<SpecialModel>);

// --- Models scaled past and within the pen ----------------------------------

// The generated model with every vertex coordinate multiplied by `factor`.
void writeScaledModel(const fs::path& dir, float factor) {
    std::vector<mc::Chunk> chunks = mc::parse(mc::readFile((kRunDir / kModel).string()));
    mc::Chunk* list = mc::find(chunks, {mc::kMain, mc::kEditor, mc::kObject, mc::kTriangleMesh, mc::kVertexList});
    ASSERT_NE(list, nullptr) << "the generated model lacks its vertex list";
    const std::size_t count = mc::readU16(list->body, 0);
    constexpr std::size_t kCountBytes = 2;
    ASSERT_EQ(list->body.size(), kCountBytes + count * 3 * sizeof(float));
    for (std::size_t i = 0; i < count * 3; ++i) {
        std::uint8_t* at = list->body.data() + kCountBytes + i * sizeof(float);
        float coordinate;
        std::memcpy(&coordinate, at, sizeof coordinate);
        coordinate *= factor;
        std::memcpy(at, &coordinate, sizeof coordinate);
    }
    ASSERT_TRUE(mc::writeFile((dir / kModel).string(), mc::serialise(chunks)));
    fs::copy_file(kRunDir / kTexture, dir / kTexture);
}

// Past half the pen's width the walls would keep the model's centre outside
// the pen, behind or above the camera, for the whole run.
TEST_F(TumbleboxModelFault, ModelReachingFiftyUnitsIsRefusedWithItsSize) {
    const EmptyRunDir dir("tumblebox-extent-50");
    writeScaledModel(dir.path(), 50.0f / kGeneratedExtent);
    ASSERT_FALSE(HasFatalFailure());

    DemoProcess demo = startDemo(TUMBLEBOX_PROGRAM, dir.path().string());
    expectEndedWith(demo, kExitModelTooLarge);
    EXPECT_EQ(demo.standardError(), "El modelo \"pinchos.3ds\" es demasiado grande para el corral: se extiende 50 "
                                    "unidades desde su origen y no puede pasar de 7" +
                                        programLineEnd());
    EXPECT_EQ(demo.standardOutput(), "");
}

TEST_F(TumbleboxModelFault, ModelReachingFiveUnitsIsDrawnInThePen) {
    const EmptyRunDir dir("tumblebox-extent-5");
    writeScaledModel(dir.path(), 5.0f / kGeneratedExtent);
    ASSERT_FALSE(HasFatalFailure());

    DemoProcess demo = startDemo(TUMBLEBOX_PROGRAM, dir.path().string());
    ASSERT_TRUE(demo.hasWindow()) << describeEnd(demo.waitForExit(0)) << "; stderr: " << demo.standardError();
    pauseMs(kFirstFramesMs);
    ASSERT_TRUE(demo.stillRunning()) << describeEnd(demo.waitForExit(0)) << "; stderr: " << demo.standardError();
    const Screenshot shot = demo.capture();
    shot.savePng("tumblebox-extent-5.png");
    const PixelPatch model = findModel(shot);
    EXPECT_GE(model.pixels, kModelPixelsAtLeast) << describe(model);
    // Inside the pen the model stands before the floor, not before the camera.
    EXPECT_GE(shot.countNear(kWhite, kColourTolerance), kFloorPixelsAtLeast) << "the floor should show";

    demo.tapKey(XK_Escape);
    expectEndedWith(demo, 0);
    EXPECT_EQ(demo.standardError(), "");
    EXPECT_EQ(demo.standardOutput(), "");
}

}  // namespace
