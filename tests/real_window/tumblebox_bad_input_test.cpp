// tumblebox on bad model and texture files: each row makes its files in a
// fresh working directory and runs the real program under Xvfb, which must
// end with its defined status and message, or run and draw the model.
#include "bgr_image.h"
#include "demo_window_test.h"
#include "freeimage_faults.h"
#include "image_decoder.h"
#include "image_fixtures.h"
#include "model_chunks.h"
#include "tumblebox_run_files.h"
#include "model_import.h"
#include "screen_probes.h"
#include "test_support.h"
#include "texture_loader.h"
#include "tumblebox_program.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
namespace mc = model_chunks;

using namespace tumblebox_run_files;

// The model shows as in the picture tests (screen_probes.h), and with
// texture colours among its pixels.
constexpr int kColourPixelsAtLeast = 20;
constexpr std::size_t kTextureColoursShownAtLeast = 2;

// llvmpipe's GL_MAX_TEXTURE_SIZE, in pixels a side.
constexpr unsigned kLlvmpipeLargestTexture = 16384;

// --- Fixtures --------------------------------------------------------------

mc::Bytes generatedModel() { return mc::readFile((kRunDir / kModel).string()); }

void writeModel(const fs::path& dir, const mc::Bytes& bytes) {
    ASSERT_TRUE(mc::writeFile((dir / kModel).string(), bytes)) << dir;
}

void copyTexture(const fs::path& dir) { fs::copy_file(kRunDir / kTexture, dir / kTexture); }

// The generated model and texture, with `edit` applied to the model's chunks.
using ChunkEdit = std::function<void(std::vector<mc::Chunk>&)>;
std::function<void(const fs::path&)> editedModel(ChunkEdit edit) {
    return [edit](const fs::path& dir) {
        std::vector<mc::Chunk> chunks = mc::parse(generatedModel());
        edit(chunks);
        writeModel(dir, mc::serialise(chunks));
        copyTexture(dir);
    };
}

mc::Chunk& chunkAt(std::vector<mc::Chunk>& chunks, std::initializer_list<std::uint16_t> path) {
    mc::Chunk* found = mc::find(chunks, path);
    if (found == nullptr) throw std::runtime_error("the generated model lacks a chunk the fixture edits");
    return *found;
}

mc::Chunk& meshChunk(std::vector<mc::Chunk>& chunks, std::uint16_t id) {
    return chunkAt(chunks, {mc::kMain, mc::kEditor, mc::kObject, mc::kTriangleMesh, id});
}

// A list of `count` entries whose body holds only the count.
void emptyList(mc::Chunk& list) {
    list.body.assign(2, 0);
    list.children.clear();
}

void truncatedModel(const fs::path& dir, std::size_t length) {
    mc::Bytes bytes = generatedModel();
    bytes.resize(std::min(length, bytes.size() - 1));
    writeModel(dir, bytes);
    copyTexture(dir);
}

// The generated model whose texture is named `name` (same length as the
// stored name, so the chunk is changed in place), and `image` written as it.
using ImageWriter = std::function<void(const std::string& path)>;
std::function<void(const fs::path&)> textureAs(const std::string& name, ImageWriter image) {
    return [name, image](const fs::path& dir) {
        std::vector<mc::Chunk> chunks = mc::parse(generatedModel());
        mc::Chunk& file = chunkAt(chunks, {mc::kMain, mc::kEditor, mc::kMaterial, mc::kTextureMap, mc::kMapFileName});
        file.body.assign(name.begin(), name.end());
        file.body.push_back(0);
        writeModel(dir, mc::serialise(chunks));
        image((dir / name).string());
    };
}
std::function<void(const fs::path&)> texture(ImageWriter image) { return textureAs(kTexture, image); }

namespace fx = image_fixtures;

fx::Rows generatedTexture() {
    fx::Rows rows;
    EXPECT_TRUE(fx::readPng((kRunDir / kTexture).string(), rows)) << "cannot read the generated texture";
    return rows;
}

void savePng(const std::string& path, const fx::Rows& rows, fx::PngKind kind) {
    ASSERT_FALSE(rows.empty()) << path;
    ASSERT_TRUE(fx::writePng(path, rows, kind)) << path;
}

void writeBytes(const std::string& path, const mc::Bytes& bytes) { ASSERT_TRUE(mc::writeFile(path, bytes)) << path; }

mc::Bytes randomBytes(std::size_t count) {
    std::mt19937 random(20240611);  // fixed, so every run feeds the same bytes
    mc::Bytes bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

void truncatedPng(const std::string& path, std::size_t length) {
    mc::Bytes png = mc::readFile((kRunDir / kTexture).string());
    png.resize(std::min(length, png.size()));
    writeBytes(path, png);
}

void palettised(const std::string& path) { savePng(path, generatedTexture(), fx::PngKind::kPalette8); }
void withHalfAlpha(const std::string& path) { savePng(path, generatedTexture(), fx::PngKind::kRgba8); }
void onePixel(const std::string& path) { savePng(path, {{{210, 25, 20}}}, fx::PngKind::kRgb8); }  // pepper red

// The generated texture in grey, 16 bits a sample, its greys kept clear of
// the black background and the white floor so that the check below cannot
// take either for the model.
void grey16Bit(const std::string& path) {
    constexpr int kDarkest = 40, kLightest = 200;
    fx::Rows rows = generatedTexture();
    for (auto& row : rows) {
        for (fx::Rgb& pixel : row) {
            const int luma = (30 * pixel.red + 59 * pixel.green + 11 * pixel.blue) / 100;
            const auto grey = static_cast<unsigned char>(std::clamp(luma, kDarkest, kLightest));
            pixel = {grey, grey, grey};
        }
    }
    savePng(path, rows, fx::PngKind::kGrey16);
}

// The generated texture stretched to twice llvmpipe's largest texture width:
// its painted regions keep their places.
void twiceTooWide(const std::string& path) {
    const fx::Rows full = generatedTexture();
    fx::Rows wide;
    for (const auto& row : full) {
        std::vector<fx::Rgb> stretched(2 * kLlvmpipeLargestTexture);
        for (std::size_t x = 0; x < stretched.size(); ++x) stretched[x] = row[x * row.size() / stretched.size()];
        wide.push_back(stretched);
    }
    savePng(path, wide, fx::PngKind::kRgb8);
}

// The generated texture as a JPEG whose data runs out in its last 8 x 8
// block: its end marker and last two data bytes lost. FreeImage and
// libjpeg's own tools draw it, that block grey.
void jpegCutInItsLastBlock(const std::string& path) {
    ASSERT_TRUE(fx::writeJpeg(path, generatedTexture(), fx::JpegKind::kBaseline)) << path;
    mc::Bytes jpeg = mc::readFile(path);
    ASSERT_GT(jpeg.size(), 4u) << path;
    jpeg.resize(jpeg.size() - 4);
    writeBytes(path, jpeg);
}

void fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// --- Outcomes --------------------------------------------------------------

enum class Outcome {
    kImportFails,  // kExitModelNotImported, "No se puede importar el modelo ..." with Assimp's reason
    kSilentExit,   // a texture status, nothing printed
    kDraws,        // runs and shows the textured model; Escape ends it with 0
    kRuns,         // runs, whatever Assimp made of the model; Escape ends it with 0
};

struct BadInput {
    const char* name;
    std::function<void(const fs::path& dir)> make;  // writes the row's files into the working directory
    Outcome outcome;
    int status = 0;  // for kSilentExit
};

BadInput exits(const char* name, std::function<void(const fs::path&)> make, Outcome outcome) {
    return {name, std::move(make), outcome};
}
BadInput silent(const char* name, std::function<void(const fs::path&)> make, int status) {
    return {name, std::move(make), Outcome::kSilentExit, status};
}

const std::vector<BadInput>& badInputs() {
    using O = Outcome;
    static const std::vector<BadInput> table = {
        // The model file.
        exits("NoModelFile", [](const fs::path&) {}, O::kImportFails),
        exits("EmptyModel", [](const fs::path& dir) { writeModel(dir, {}); }, O::kImportFails),
        exits("RandomBytes", [](const fs::path& dir) { writeModel(dir, randomBytes(4096)); }, O::kImportFails),
        exits("TruncatedTo3Bytes", [](const fs::path& dir) { truncatedModel(dir, 3); }, O::kImportFails),
        exits("TruncatedTo6Bytes", [](const fs::path& dir) { truncatedModel(dir, 6); }, O::kImportFails),
        exits("TruncatedTo64Bytes", [](const fs::path& dir) { truncatedModel(dir, 64); }, O::kImportFails),
        exits("TruncatedTo1000Bytes", [](const fs::path& dir) { truncatedModel(dir, 1000); }, O::kImportFails),
        exits("TruncatedTo3500Bytes", [](const fs::path& dir) { truncatedModel(dir, 3500); }, O::kImportFails),
        exits("TruncatedByOneByte", [](const fs::path& dir) { truncatedModel(dir, SIZE_MAX); }, O::kImportFails),
        exits("MainChunkRunsPastTheEnd",
              editedModel([](std::vector<mc::Chunk>& c) { c.at(0).declaredLength = 1u << 20; }), O::kImportFails),
        exits("VertexListRunsPastTheEnd",
              editedModel([](std::vector<mc::Chunk>& c) { meshChunk(c, mc::kVertexList).declaredLength = 1u << 20; }),
              O::kImportFails),
        exits("VertexCountPastTheList",
              editedModel([](std::vector<mc::Chunk>& c) { mc::writeU16(meshChunk(c, mc::kVertexList).body, 0, 60000); }),
              O::kImportFails),
        exits("FacesButNoVertices", editedModel([](std::vector<mc::Chunk>& c) { emptyList(meshChunk(c, mc::kVertexList)); }),
              O::kImportFails),
        exits("MeshWithEmptyFaceList",
              editedModel([](std::vector<mc::Chunk>& c) { emptyList(meshChunk(c, mc::kFaceList)); }), O::kImportFails),
        exits("MeshWithoutFaceList",
              editedModel([](std::vector<mc::Chunk>& c) {
                  chunkAt(c, {mc::kMain, mc::kEditor, mc::kObject, mc::kTriangleMesh}).removeChild(mc::kFaceList);
              }),
              O::kImportFails),
        // Assimp clamps a corner index past the vertices to the last vertex.
        {"FaceIndexPastTheVertices", editedModel([](std::vector<mc::Chunk>& c) {
             mc::writeU16(meshChunk(c, mc::kFaceList).body, 2, 0xFFFF);
         }),
         O::kDraws},
        // Assimp clamps every corner index to the shorter coordinate list, so
        // each triangle collapses onto the first vertex and nothing shows.
        {"FewerTextureCoordinatesThanVertices", editedModel([](std::vector<mc::Chunk>& c) {
             mc::writeU16(meshChunk(c, mc::kUvList).body, 0, 1);
         }),
         O::kRuns},
        silent("MaterialNamesNoTexture",
               editedModel([](std::vector<mc::Chunk>& c) {
                   chunkAt(c, {mc::kMain, mc::kEditor, mc::kMaterial}).removeChild(mc::kTextureMap);
               }),
               kExitTextureFormatUnknown),
    };
    return table;
}

// The texture the model names; these run again on tumblebox-own-decoder.
const std::vector<BadInput>& badTextures() {
    using O = Outcome;
    static const std::vector<BadInput> table = {
        silent("TextureMissing", texture([](const std::string&) {}), kExitTextureUnreadable),
        silent("TextureEmpty", texture([](const std::string& path) { writeBytes(path, {}); }),
               kExitTextureUnreadable),
        silent("TextureIsADirectory", texture([](const std::string& path) { fs::create_directory(path); }),
               kExitTextureUnreadable),
        silent("PngSignatureOnly", texture([](const std::string& path) { truncatedPng(path, 8); }),
               kExitTextureUnreadable),
        silent("PngHeaderOnly", texture([](const std::string& path) { truncatedPng(path, 33); }),
               kExitTextureUnreadable),
        silent("PngCutInItsPixels", texture([](const std::string& path) { truncatedPng(path, 200); }),
               kExitTextureUnreadable),
        silent("TextureIsText", texture([](const std::string& path) { writeBytes(path, {'n', 'o', '\n'}); }),
               kExitTextureUnreadable),
        {"PngUnderABmpName", textureAs("pinchos.bmp", [](const std::string& path) {
             fs::copy_file(kRunDir / kTexture, path);
         }),
         O::kDraws},
        {"Palettised8Bit", texture(palettised), O::kDraws},
        {"Rgba32BitWithAlpha", texture(withHalfAlpha), O::kDraws},
        {"OnePixel", texture(onePixel), O::kDraws},
        {"TwiceTheLargestTextureWide", texture(twiceTooWide), O::kDraws},
        {"Grey16BitPng", texture(grey16Bit), O::kDraws},
        // Both builds ended with 2 on it.
        {"JpegCutInItsLastBlock", textureAs("pinchos.jpg", jpegCutInItsLastBlock), O::kDraws},
        // A FIFO no one writes to: opening it for reading would wait for ever.
        silent("TextureIsAFifo", texture(fifo), kExitTextureUnreadable),
        // FreeImage's JNG reader never returned from it: the program hung.
        silent("JngSignatureOnly",
               texture([](const std::string& path) { writeBytes(path, {0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n'}); }),
               kExitTextureUnreadable),
        silent("TextureIsACharacterDevice", textureAs("/dev/zero", [](const std::string&) {}), kExitTextureUnreadable),
        // FreeImage, in the program, ended it by SIGABRT or SIGSEGV on these;
        // now PNG goes to our reader and FreeImage decodes the others in a
        // child process, forked while SDL's and the GL driver's threads run.
        silent("PngThatFreeImageFreesTwice",
               texture([](const std::string& path) { writeBytes(path, freeimage_faults::doubleFreePng()); }),
               kExitTextureUnreadable),
        silent("IconThatCorruptsFreeImagesHeap",
               texture([](const std::string& path) { writeBytes(path, freeimage_faults::heapCorruptingIcon()); }),
               kExitTextureUnreadable),
        silent("SunRasterThatCrashesFreeImage",
               texture([](const std::string& path) { writeBytes(path, freeimage_faults::crashingSunRaster()); }),
               kExitTextureUnreadable),
    };
    return table;
}

// --- Checks ----------------------------------------------------------------

// The distinct colours of the texture image as the loader uploads them,
// 0xRRGGBB: our decoder's pixels, which FreeImage's match byte for byte.
std::set<std::uint32_t> textureColours(const fs::path& dir) {
    const ImageDecoder& decoder = libraryDecoder();
    std::set<std::uint32_t> colours;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename() == kModel || !entry.is_regular_file()) continue;
        const std::string text = readFile(entry.path().string());
        const FileBytes bytes(text.begin(), text.end());
        const std::unique_ptr<DecodedImage> image = decoder.load(decoder.formatFromContent(bytes), bytes);
        if (image == nullptr) continue;
        for (unsigned y = 0; y < image->height(); ++y) {
            const unsigned char* row = image->pixels() + y * BgrImage::rowBytes(image->width());
            for (unsigned x = 0; x < image->width(); ++x) {
                const unsigned char* p = row + 3 * x;  // blue, green, red
                colours.insert(std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
            }
        }
    }
    return colours;
}

// Pixels that are `colour` scaled by some factor: a one-pixel texture, linearly
// filtered with GL_CLAMP, blends its border's black into every texel.
int shadesOf(const Screenshot& shot, std::uint32_t colour) {
    const double c[3] = {double(colour >> 16 & 0xFF), double(colour >> 8 & 0xFF), double(colour & 0xFF)};
    const double cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    int shades = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint32_t p = shot.pixel(x, y);
            const double q[3] = {double(p >> 16 & 0xFF), double(p >> 8 & 0xFF), double(p & 0xFF)};
            const double t = (q[0] * c[0] + q[1] * c[1] + q[2] * c[2]) / cc;
            bool shade = t > 0.2;  // not the black background
            for (int i = 0; i < 3; ++i) shade = shade && std::abs(q[i] - t * c[i]) <= kColourTolerance / 2;
            shades += shade;
        }
    }
    return shades;
}

std::size_t coloursShown(const Screenshot& shot, const std::set<std::uint32_t>& colours) {
    return static_cast<std::size_t>(std::count_if(colours.begin(), colours.end(), [&](std::uint32_t colour) {
        return shot.countNear(colour, kColourTolerance / 2) >= kColourPixelsAtLeast;
    }));
}

std::string describe(const ExitResult& result) {
    if (result.timedOut) return "still running at the deadline";
    if (result.signaled) return "killed by signal " + std::to_string(result.signal);
    return "exited with " + std::to_string(result.status);
}

class TumbleboxBadInput : public DemoWindowTest, public testing::WithParamInterface<BadInput> {
protected:
    static void expectEndedWith(DemoProcess& demo, int status) {
        const ExitResult result = demo.waitForExit(kExitTimeoutMs);
        EXPECT_TRUE(result.exited && result.status == status)
            << "expected status " << status << ", " << describe(result) << "; stderr: " << demo.standardError();
    }
};

void expectOneLineStartingWith(const std::string& text, const std::string& start) {
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_GT(text.size(), start.size() + 1) << "the line should say why: " << text;
    EXPECT_EQ(text.empty() ? '\0' : text.back(), '\n') << text;
}

TEST_P(TumbleboxBadInput, EndsWithItsStatusOrDrawsTheModel) {
    const BadInput& row = GetParam();
    const EmptyRunDir dir(std::string("tumblebox-bad-") + row.name);
    row.make(dir.path());
    ASSERT_FALSE(HasFatalFailure()) << "the fixture could not be written";

    DemoProcess demo = startDemo(tumbleboxProgram(), dir.path().string());

    switch (row.outcome) {
    case Outcome::kImportFails:
        expectEndedWith(demo, kExitModelNotImported);
        expectOneLineStartingWith(demo.standardError(), "No se puede importar el modelo \"pinchos.3ds\": ");
        break;
    case Outcome::kSilentExit:
        expectEndedWith(demo, row.status);
        EXPECT_EQ(demo.standardError(), "");
        break;
    case Outcome::kDraws:
    case Outcome::kRuns: {
        ASSERT_TRUE(demo.hasWindow()) << describe(demo.waitForExit(0)) << "; stderr: " << demo.standardError();
        pauseMs(kFirstFramesMs);
        ASSERT_TRUE(demo.stillRunning()) << describe(demo.waitForExit(0)) << "; stderr: " << demo.standardError();
        const Screenshot shot = demo.capture();
        shot.savePng(std::string("tumblebox-bad-") + row.name + ".png");
        if (row.outcome == Outcome::kDraws) {
            const std::set<std::uint32_t> colours = textureColours(dir.path());
            EXPECT_GE(findModel(shot).pixels, kModelPixelsAtLeast) << "the model should show";
            if (colours.size() == 1) {
                EXPECT_GE(shadesOf(shot, *colours.begin()), kModelPixelsAtLeast) << "the model should take the colour";
            } else {
                EXPECT_GE(coloursShown(shot, colours), kTextureColoursShownAtLeast)
                    << "the model should show its texture's colours, not white";
            }
        }
        demo.tapKey(XK_Escape);
        expectEndedWith(demo, 0);
        EXPECT_EQ(demo.standardError(), "");
        break;
    }
    }
    EXPECT_EQ(demo.standardOutput(), "");
}

void PrintTo(const BadInput& row, std::ostream* out) { *out << row.name; }

INSTANTIATE_TEST_SUITE_P(Files, TumbleboxBadInput, testing::ValuesIn(badInputs()),
                         rowName<BadInput>);
INSTANTIATE_TEST_SUITE_P(Textures, TumbleboxBadInput, testing::ValuesIn(badTextures()), rowName<BadInput>);

// The edits above rely on the chunk tree reading the generated model whole.
TEST(ModelChunks, WriteTheGeneratedModelBackByteForByte) {
    const mc::Bytes model = generatedModel();
    ASSERT_FALSE(model.empty());
    std::vector<mc::Chunk> chunks = mc::parse(model);
    EXPECT_EQ(mc::serialise(chunks), model);
    for (std::uint16_t id : {mc::kVertexList, mc::kFaceList, mc::kUvList}) {
        EXPECT_NE(mc::find(chunks, {mc::kMain, mc::kEditor, mc::kObject, mc::kTriangleMesh, id}), nullptr) << id;
    }
    EXPECT_NE(mc::find(chunks, {mc::kMain, mc::kEditor, mc::kMaterial, mc::kTextureMap, mc::kMapFileName}), nullptr);
}

}  // namespace
