// tumblebox's texture loader against the recording GL double and real
// FreeImage: which files load, the bytes each uploads, the exact GL calls of
// a load, and the exit status of every image that cannot be had.
#include "texture_loader.h"

#include "bitmap_tally.h"
#include "fixture_files.h"
#include "recorder.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    BYTE red;
    BYTE green;
    BYTE blue;
};
// Pixel rows from the bottom up, the order in which FreeImage holds them and
// GL takes them.
using Rows = std::vector<std::vector<Rgb>>;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Three pixels wide, so that each 9-byte row is padded to 12, and every
// pixel different, so that a swapped channel, a skewed row or a flipped
// image all show.
const Rows kColours = {{kRed, kGreen, kBlue}, {kYellow, kWhite, kBlack}};
const Rows kGreys = {{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}, {{64, 64, 64}, {192, 192, 192}, {32, 32, 32}}};

unsigned widthOf(const Rows& rows) { return static_cast<unsigned>(rows[0].size()); }
unsigned heightOf(const Rows& rows) { return static_cast<unsigned>(rows.size()); }

FIBITMAP* bitmap24(const Rows& rows) {
    FIBITMAP* bitmap = FreeImage_Allocate(widthOf(rows), heightOf(rows), 24);
    for (unsigned y = 0; y < heightOf(rows); ++y) {
        for (unsigned x = 0; x < widthOf(rows); ++x) {
            RGBQUAD colour{rows[y][x].blue, rows[y][x].green, rows[y][x].red, 0};
            FreeImage_SetPixelColor(bitmap, x, y, &colour);
        }
    }
    return bitmap;
}

// 32 bits a pixel, every pixel half transparent.
FIBITMAP* bitmap32(const Rows& rows) {
    constexpr BYTE kHalfAlpha = 128;
    FIBITMAP* bitmap = FreeImage_Allocate(widthOf(rows), heightOf(rows), 32);
    for (unsigned y = 0; y < heightOf(rows); ++y) {
        for (unsigned x = 0; x < widthOf(rows); ++x) {
            RGBQUAD colour{rows[y][x].blue, rows[y][x].green, rows[y][x].red, kHalfAlpha};
            FreeImage_SetPixelColor(bitmap, x, y, &colour);
        }
    }
    return bitmap;
}

// 8 bits a pixel: each pixel an index into a palette of the image's colours.
FIBITMAP* bitmap8(const Rows& rows) {
    FIBITMAP* bitmap = FreeImage_Allocate(widthOf(rows), heightOf(rows), 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    BYTE next = 0;
    for (unsigned y = 0; y < heightOf(rows); ++y) {
        for (unsigned x = 0; x < widthOf(rows); ++x) {
            palette[next] = RGBQUAD{rows[y][x].blue, rows[y][x].green, rows[y][x].red, 0};
            FreeImage_SetPixelIndex(bitmap, x, y, &next);
            ++next;
        }
    }
    return bitmap;
}

// 8-bit greyscale: the palette is the grey ramp, so PNG stores it as grey.
FIBITMAP* grey8(const Rows& rows) {
    FIBITMAP* bitmap = FreeImage_Allocate(widthOf(rows), heightOf(rows), 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    for (unsigned i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (unsigned y = 0; y < heightOf(rows); ++y) {
        for (unsigned x = 0; x < widthOf(rows); ++x) {
            BYTE level = rows[y][x].red;
            FreeImage_SetPixelIndex(bitmap, x, y, &level);
        }
    }
    return bitmap;
}

// 16 bits a pixel, 5-6-5; pure channels survive the narrowing exactly.
FIBITMAP* bitmap565(const Rows& rows) {
    FIBITMAP* full = bitmap24(rows);
    FIBITMAP* narrow = FreeImage_ConvertTo16Bits565(full);
    FreeImage_Unload(full);
    return narrow;
}

// 16-bit greyscale, a high-precision type FreeImage has no 24-bit form of.
FIBITMAP* grey16() {
    FIBITMAP* bitmap = FreeImage_AllocateT(FIT_UINT16, 3, 2);
    for (unsigned y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<WORD*>(FreeImage_GetScanLine(bitmap, y));
        for (unsigned x = 0; x < 3; ++x) row[x] = static_cast<WORD>(1000 * (y * 3 + x));
    }
    return bitmap;
}

// Saves the bitmap and frees it; returns the file's path.
std::string saveImage(const FixtureDir& dir, const std::string& name, FREE_IMAGE_FORMAT format, FIBITMAP* bitmap) {
    const std::string path = dir.file(name);
    EXPECT_NE(bitmap, nullptr) << name;
    EXPECT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), 0)) << "cannot write " << path;
    FreeImage_Unload(bitmap);
    return path;
}

// Each row's pixels as the upload must carry them: blue, green, red.
std::vector<std::vector<BYTE>> bgrRows(const Rows& rows) {
    std::vector<std::vector<BYTE>> bytes;
    for (const auto& row : rows) {
        std::vector<BYTE> out;
        for (const Rgb& pixel : row) out.insert(out.end(), {pixel.blue, pixel.green, pixel.red});
        bytes.push_back(out);
    }
    return bytes;
}

// The pixel bytes of each row of the upload, its padding left out.
std::vector<std::vector<BYTE>> uploadedRows(const doubles::Call& upload) {
    constexpr std::size_t kRowAlignment = 4;  // GL's default unpack alignment
    const auto width = static_cast<std::size_t>(upload.args.at(3));
    const auto height = static_cast<std::size_t>(upload.args.at(4));
    const std::size_t stride = (width * 3 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    std::vector<std::vector<BYTE>> rows;
    for (std::size_t y = 0; y < height && (y + 1) * stride <= upload.bytes.size(); ++y) {
        const auto first = upload.bytes.begin() + static_cast<std::ptrdiff_t>(y * stride);
        rows.emplace_back(first, first + static_cast<std::ptrdiff_t>(width * 3));
    }
    return rows;
}

class TextureLoader : public testing::Test {
protected:
    void SetUp() override { doubles::reset(); }

    FixtureDir dir;
};

TEST_F(TextureLoader, LoadMakesOneTextureLeftBoundWithTexturingOff) {
    const std::string path = saveImage(dir, "colours.png", FIF_PNG, bitmap24(kColours));
    const unsigned name = loadTexture(path);

    const std::vector<std::string> expected = {
        "glGetIntegerv(3379)",               // GL_MAX_TEXTURE_SIZE, before any texture state changes
        "glGetError()",
        "glEnable(3553)",                    // GL_TEXTURE_2D
        "glGenTextures(1)",
        "glBindTexture(3553, 1)",
        "glTexParameteri(3553, 10242, 10496)",  // wrap s: GL_CLAMP
        "glTexParameteri(3553, 10243, 10496)",  // wrap t: GL_CLAMP
        "glTexParameteri(3553, 10240, 9729)",   // magnification: GL_LINEAR
        "glTexParameteri(3553, 10241, 9729)",   // minification: GL_LINEAR
        // level 0, GL_RGB16, 3 x 2, border 0, GL_BGR, GL_UNSIGNED_BYTE
        "glTexImage2D(3553, 0, 32852, 3, 2, 0, 32992, 5121)",
        "glGetError()",
        "glDisable(3553)",
    };
    EXPECT_EQ(doubles::callTexts(), expected);
    EXPECT_EQ(name, 1u) << "the name returned is the one bound";
}

// Whatever the file's depth, the upload carries the picture as 24-bit BGR
// rows, padded to four bytes, bottom row first.
TEST_F(TextureLoader, UploadsEveryImageAsBgrRows) {
    struct Case {
        const char* what;
        const char* name;
        FREE_IMAGE_FORMAT savedAs;
        std::function<FIBITMAP*(const Rows&)> make;
        const Rows& pixels;
    };
    const Case cases[] = {
        {"24-bit, 3 pixels wide", "rgb24.bmp", FIF_BMP, bitmap24, kColours},
        {"PNG content under a BMP name", "really_png.bmp", FIF_PNG, bitmap24, kColours},
        {"8-bit palettised", "palette.bmp", FIF_BMP, bitmap8, kColours},
        {"8-bit greyscale", "grey.png", FIF_PNG, grey8, kGreys},
        {"16-bit 5-6-5", "rgb565.bmp", FIF_BMP, bitmap565, kColours},
        {"32-bit with alpha", "rgba.png", FIF_PNG, bitmap32, kColours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doubles::reset();
        loadTexture(saveImage(dir, c.name, c.savedAs, c.make(c.pixels)));

        const std::vector<doubles::Call> uploads = doubles::callsNamed("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u) << doubles::dump();
        EXPECT_EQ(uploads[0].args.at(3), widthOf(c.pixels));
        EXPECT_EQ(uploads[0].args.at(4), heightOf(c.pixels));
        EXPECT_EQ(uploadedRows(uploads[0]), bgrRows(c.pixels));
    }
}

// The GL double's largest texture, in pixels a side.
constexpr unsigned kDoubleLargestTexture = 8192;

// Rows of one colour each, `width` pixels wide.
Rows striped(unsigned width, const std::vector<Rgb>& rowColours) {
    Rows rows;
    for (const Rgb& colour : rowColours) rows.emplace_back(width, colour);
    return rows;
}

// Columns of one colour each, `height` pixels tall.
Rows columns(unsigned height, const std::vector<Rgb>& columnColours) { return Rows(height, columnColours); }

// GL would refuse an image bigger than its largest texture and leave the
// model white; the loader scales such an image down to fit, side by side,
// and leaves one that fits exactly as it is.
TEST_F(TextureLoader, ImageBiggerThanGlsLargestTextureIsScaledDownToFit) {
    struct Case {
        const char* what;
        Rows pixels;
        unsigned uploadWidth;
        unsigned uploadHeight;
    };
    const unsigned largest = kDoubleLargestTexture;
    const Case cases[] = {
        {"one pixel too wide", striped(largest + 1, {kRed, kBlue}), largest, 2},
        {"twice too wide", striped(2 * largest, {kGreen, kYellow}), largest, 2},
        {"too tall", columns(largest + 100, {kBlue, kRed, kWhite}), 3, largest},
        {"exactly the largest, wide", striped(largest, {kRed, kBlue}), largest, 2},
        {"exactly the largest, tall", columns(largest, {kYellow, kGreen}), 2, largest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doubles::reset();
        loadTexture(saveImage(dir, "big.png", FIF_PNG, bitmap24(c.pixels)));

        const std::vector<doubles::Call> uploads = doubles::callsNamed("glTexImage2D");
        ASSERT_EQ(uploads.size(), 1u) << doubles::dump();
        ASSERT_EQ(uploads[0].args.at(3), c.uploadWidth);
        ASSERT_EQ(uploads[0].args.at(4), c.uploadHeight);
        // Stripes along the side that shrinks keep their colours exactly,
        // in their places and channel order.
        Rows expected;
        for (unsigned y = 0; y < c.uploadHeight; ++y) {
            const std::vector<Rgb>& source = c.pixels[y * heightOf(c.pixels) / c.uploadHeight];
            std::vector<Rgb> row;
            for (unsigned x = 0; x < c.uploadWidth; ++x) row.push_back(source[x * widthOf(c.pixels) / c.uploadWidth]);
            expected.push_back(row);
        }
        EXPECT_TRUE(uploadedRows(uploads[0]) == bgrRows(expected)) << "the scaled pixels differ";
    }
}

// Every bitmap the loader makes on the way, the loaded one, its 24-bit copy
// and its scaled-down copy, is unloaded before it returns.
TEST_F(TextureLoader, FreesEveryBitmapItMakes) {
    struct Case {
        const char* what;
        const char* name;
        FREE_IMAGE_FORMAT savedAs;
        FIBITMAP* bitmap;
    };
    const Case cases[] = {
        {"24-bit, uploaded as loaded", "rgb24.png", FIF_PNG, bitmap24(kColours)},
        {"8-bit palettised, converted", "palette.bmp", FIF_BMP, bitmap8(kColours)},
        {"too wide, scaled down", "wide.png", FIF_PNG, bitmap24(striped(kDoubleLargestTexture + 1, {kRed, kBlue}))},
        {"palettised and too wide, converted and scaled down", "wide8.bmp", FIF_BMP,
         bitmap8(striped(kDoubleLargestTexture + 1, {kGreen}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = saveImage(dir, c.name, c.savedAs, c.bitmap);
        doubles::reset();
        bitmap_tally::reset();
        loadTexture(path);
        EXPECT_EQ(doubles::callsNamed("glTexImage2D").size(), 1u);
        EXPECT_EQ(bitmap_tally::live(), 0u) << "bitmaps left unloaded";
    }
}

// Death tests re-run the binary for just their own test; see the video tests.
class TextureLoaderDeath : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    FixtureDir dir;
};

// Each end is told by its status alone: the loader prints nothing.
TEST_F(TextureLoaderDeath, ImageThatCannotBeHadEndsWithItsStatus) {
    struct Case {
        const char* what;
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"a missing file with no known extension", dir.file("missing.nothing"), kExitTextureFormatUnknown},
        {"the empty path of a material without texture", "", kExitTextureFormatUnknown},
        {"a missing file with a BMP name", dir.file("missing.bmp"), kExitTextureUnreadable},
        {"text under a BMP name", dir.writeText("text.bmp", "not an image\n"), kExitTextureUnreadable},
        {"16-bit greyscale, which has no 24-bit form", saveImage(dir, "grey16.png", FIF_PNG, grey16()),
         kExitTextureNoPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(loadTexture(c.path), testing::ExitedWithCode(c.status), testing::Matcher<const std::string&>(""));
    }
}

}  // namespace
