// FreeImage kept from the program: PNG, JPEG, GIF, BMP and TGA go to our
// readers, and what FreeImage does on the other formats, crashing, hanging
// or corrupting its heap on damaged files included, ends in its child
// process as a load that failed. Through the texture loader against the
// recording GL double.
#ifdef DEMOS_HAVE_FREEIMAGE
#include "texture_loader.h"

#include "fixture_files.h"
#include "freeimage_faults.h"
#include "image_decoder.h"
#include "image_fixtures.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
using namespace image_fixtures;
using namespace freeimage_faults;

std::string file(const FixtureDir& dir, const std::string& name, const Bytes& bytes) {
    EXPECT_TRUE(writeBytes(dir.file(name), bytes)) << name;
    return dir.file(name);
}

// Each would end the program by signal, or hold it for minutes, if FreeImage
// read it in the program.
TEST(FreeImageIsolationDeath, FilesThatCrashOrHangFreeImageEndWithTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FixtureDir dir;
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"a 5 x 3 1-bit grey PNG found by fuzzing", file(dir, "double-free.png", doubleFreePng())},
        {"an ICO of 255 bits a pixel", file(dir, "heap.ico", heapCorruptingIcon())},
        {"a Sun raster far over the pixel limit", file(dir, "segv.ras", crashingSunRaster())},
        // Within the limit; the child's time limit ends it.
        {"a Sun raster of 26 bytes declaring 67 million pixels", file(dir, "slow.ras", slowSunRaster())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(loadTexture(c.path, freeImageDecoder()), testing::ExitedWithCode(kExitTextureUnreadable),
                    testing::Matcher<const std::string&>(""));
    }
}

// Blue, green, red pixel bytes of each row, padding left out, bottom first.
std::vector<Bytes> uploadedRows(const doubles::Call& upload) {
    const auto width = static_cast<std::size_t>(upload.args.at(3));
    const auto height = static_cast<std::size_t>(upload.args.at(4));
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<Bytes> rows;
    for (std::size_t y = 0; y < height && (y + 1) * stride <= upload.bytes.size(); ++y) {
        const auto first = upload.bytes.begin() + static_cast<std::ptrdiff_t>(y * stride);
        rows.emplace_back(first, first + static_cast<std::ptrdiff_t>(width * 3));
    }
    return rows;
}

std::vector<Bytes> bgrRows(const Rows& rows) {
    std::vector<Bytes> out;
    for (const auto& row : rows) {
        Bytes bytes;
        for (const Rgb& p : row) bytes.insert(bytes.end(), {p.blue, p.green, p.red});
        out.push_back(bytes);
    }
    return out;
}

// A portable pixmap: binary ("P6") or text ("P3"), or a graymap of the red
// channel ("P5"). Its rows run from the top.
Bytes portableMap(const std::string& magic, const Rows& rows) {
    const std::string header = magic + "\n" + std::to_string(widthOf(rows)) + " " + std::to_string(heightOf(rows)) + "\n255\n";
    Bytes bytes(header.begin(), header.end());
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (const Rgb& p : *row) {
            if (magic == "P3") {
                const std::string text = std::to_string(p.red) + " " + std::to_string(p.green) + " " + std::to_string(p.blue) + "\n";
                bytes.insert(bytes.end(), text.begin(), text.end());
            } else if (magic == "P5") {
                bytes.push_back(p.red);
            } else {
                bytes.insert(bytes.end(), {p.red, p.green, p.blue});
            }
        }
    }
    return bytes;
}

// Only FreeImage reads these; the child's answer carries the same bytes the
// in-program load did.
TEST(FreeImageIsolation, FormatsOnlyFreeImageReadsAreDrawnFromTheChild) {
    FixtureDir dir;
    const Rows mixed = {{{200, 30, 90}, {17, 140, 250}, {90, 90, 1}}, {{3, 77, 160}, {250, 251, 252}, {128, 0, 64}}};
    const Rows greys = {{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}, {{64, 64, 64}, {192, 192, 192}, {32, 32, 32}}};
    struct Case {
        const char* what;
        std::string path;
        Rows expected;
    };
    const Case cases[] = {
        {"PPM, binary", file(dir, "binary.ppm", portableMap("P6", mixed)), mixed},
        {"PPM, text", file(dir, "text.ppm", portableMap("P3", mixed)), mixed},
        {"PGM, binary", file(dir, "grey.pgm", portableMap("P5", greys)), greys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doubles::reset();
        loadTexture(c.path, freeImageDecoder());
        const std::vector<doubles::Call> uploads = doubles::callsNamed("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args.at(3), widthOf(c.expected));
        EXPECT_EQ(uploads[0].args.at(4), heightOf(c.expected));
        EXPECT_EQ(uploadedRows(uploads[0]), bgrRows(c.expected));
    }
}

// Too many pixels in a FreeImage-only format: the child answers with the
// size alone and the loader refuses it as it refuses any such picture,
// without holding its pixels.
TEST(FreeImageIsolationDeath, FormatOnlyFreeImageReadsOverThePixelLimitEndsWithThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FixtureDir dir;
    const std::string header = "P6\n30000 30000\n255\n";
    const std::string path = file(dir, "huge.ppm", Bytes(header.begin(), header.end()));
    EXPECT_EXIT(loadTexture(path, freeImageDecoder()), testing::ExitedWithCode(kExitTextureNoPixels),
                testing::Matcher<const std::string&>(""));
}
}  // namespace
#endif
