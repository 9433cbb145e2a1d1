// FreeImage kept from the program: PNG, JPEG, GIF, BMP and TGA go to our
// readers, and what FreeImage does on the other formats, crashing, hanging
// or corrupting its heap on damaged files included, ends in its child
// process as a load that failed. Through the texture loader against the
// recording GL double.
#ifdef DEMOS_HAVE_FREEIMAGE
#include "texture_loader.h"

#include "fixture_files.h"
#include "image_decoder.h"
#include "image_fixtures.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
using namespace image_fixtures;

Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

void put16(Bytes& bytes, std::size_t at, unsigned value) {
    bytes[at] = static_cast<unsigned char>(value);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8);
}
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (unsigned i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A 4 x 4 icon whose bitmap header gives 255 bits a pixel: FreeImage 3.18's
// ICO reader writes past its block and glibc aborts on the corrupted heap.
Bytes iconOf255BitsAPixel() {
    constexpr std::size_t kFileBytes = 100, kDirectoryBytes = 6 + 16, kInfoBytes = 40;
    Bytes bytes(kFileBytes, 0);
    put16(bytes, 2, 1);  // an icon
    put16(bytes, 4, 1);  // one image
    bytes[6] = 4;        // 4 x 4
    bytes[7] = 4;
    put16(bytes, 10, 1);  // planes
    put16(bytes, 12, 8);  // bits a pixel, as the directory says
    put32(bytes, 14, kFileBytes - kDirectoryBytes);
    put32(bytes, 18, kDirectoryBytes);
    put32(bytes, 22, kInfoBytes);
    put32(bytes, 26, 4);
    put32(bytes, 30, 8);  // twice the height: the image and its mask
    put16(bytes, 34, 1);
    put16(bytes, 36, 255);  // bits a pixel, as the bitmap header says
    return bytes;
}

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
        // FreeImage: "double free detected in tcache 2". Ours: a bad row filter.
        {"a 5 x 3 1-bit grey PNG found by fuzzing",
         file(dir, "double-free.png",
              fromHex("89504e470d0a1a0a0000000d4948445200000005000000030100000000734df8550000000e4944415408996350602860"
                      "e80000027e011989878f5e0000000049450e44ae426082"))},
        {"an ICO of 255 bits a pixel", file(dir, "heap.ico", iconOf255BitsAPixel())},
        // 4 x 4278190084 pixels: FreeImage reads through a null row.
        {"a Sun raster far over the pixel limit",
         file(dir, "segv.ras",
              fromHex("59a66a9500000004ff000004000000180000003000000001000000000000000000000000000000000000000000"))},
        // 4 x 16711684 pixels, within the limit, in a file of 26 bytes:
        // FreeImage takes minutes over it; the child's time limit ends it.
        {"a Sun raster of 26 bytes declaring 67 million pixels",
         file(dir, "slow.ras", fromHex("59a66a950000000400ff00040000001800000030000000010000"))},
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
