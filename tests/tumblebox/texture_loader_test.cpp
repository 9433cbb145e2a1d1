// tumblebox's texture loader against the recording GL double, through each
// image decoder the build has (ours always, FreeImage's where it is built
// with it), on image files the tests write themselves: which files load, the
// bytes each uploads, the exact GL calls of a load, and the exit status of
// every image that cannot be had. Where both decoders exist, every image
// both read must upload the same bytes.
#include "texture_loader.h"

#include "fixture_files.h"
#include "image_decoder.h"
#include "image_fixtures.h"
#include "recorder.h"
#include "test_support.h"
#include "texture_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#ifdef DEMOS_HAVE_FREEIMAGE
#include "bitmap_tally.h"
#endif

namespace {
using namespace image_fixtures;
using ByteRows = std::vector<std::vector<unsigned char>>;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Three pixels wide, so that each 9-byte row is padded to 12, and every
// pixel different, so that a swapped channel, a skewed row or a flipped
// image all show. Pure channels only, so that 5- and 6-bit formats keep them.
const Rows kColours = {{kRed, kGreen, kBlue}, {kYellow, kWhite, kBlack}};
// Mixed channels, for the formats that hold 8 bits of each.
const Rows kMixed = {{{200, 30, 90}, {17, 140, 250}, {90, 90, 1}}, {{3, 77, 160}, {250, 251, 252}, {128, 0, 64}}};
const Rows kGreys = {{{0, 0, 0}, {128, 128, 128}, {255, 255, 255}}, {{64, 64, 64}, {192, 192, 192}, {32, 32, 32}}};
const Rows kNineRows = {{kRed, kGreen, kBlue}, {kYellow, kWhite, kBlack}, {kGreen, kBlue, kRed},
                        {kWhite, kBlack, kYellow}, {kBlue, kRed, kGreen}, {kBlack, kYellow, kWhite},
                        {kRed, kRed, kBlue},     {kGreen, kGreen, kWhite}, {kBlue, kBlue, kYellow}};
const Rows kBlackWhite = {{kBlack, kWhite, kBlack}, {kWhite, kWhite, kBlack}};

// Each row's pixels as the upload must carry them: blue, green, red.
ByteRows bgrRows(const Rows& rows) {
    ByteRows bytes;
    for (const auto& row : rows) {
        std::vector<unsigned char> out;
        for (const Rgb& pixel : row) out.insert(out.end(), {pixel.blue, pixel.green, pixel.red});
        bytes.push_back(out);
    }
    return bytes;
}

// The pixel bytes of each row of the upload, its padding left out.
ByteRows uploadedRows(const doubles::Call& upload) {
    constexpr std::size_t kRowAlignment = 4;  // GL's default unpack alignment
    const auto width = static_cast<std::size_t>(upload.args.at(3));
    const auto height = static_cast<std::size_t>(upload.args.at(4));
    const std::size_t stride = (width * 3 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    ByteRows rows;
    for (std::size_t y = 0; y < height && (y + 1) * stride <= upload.bytes.size(); ++y) {
        const auto first = upload.bytes.begin() + static_cast<std::ptrdiff_t>(y * stride);
        rows.emplace_back(first, first + static_cast<std::ptrdiff_t>(width * 3));
    }
    return rows;
}

// The one upload of a load through `decoder`.
doubles::Call uploadOf(const std::string& path, const ImageDecoder& decoder) {
    doubles::reset();
    loadTexture(path, decoder);
    const std::vector<doubles::Call> uploads = doubles::callsNamed("glTexImage2D");
    EXPECT_EQ(uploads.size(), 1u) << doubles::dump();
    return uploads.empty() ? doubles::Call{} : uploads[0];
}

std::string written(bool ok, const std::string& path) {
    EXPECT_TRUE(ok) << "cannot write " << path;
    return path;
}
std::string png(const FixtureDir& dir, const std::string& name, const Rows& rows, PngKind kind) {
    return written(writePng(dir.file(name), rows, kind), dir.file(name));
}
std::string bytesFile(const FixtureDir& dir, const std::string& name, const Bytes& bytes) {
    return written(writeBytes(dir.file(name), bytes), dir.file(name));
}

// A fixture file: a name and the writer that makes it in a directory.
struct Fixture {
    const char* what;
    std::function<std::string(const FixtureDir&)> make;
    Rows expected;  // the picture the upload must carry
};

Fixture pngFixture(const char* what, const char* name, const Rows& rows, PngKind kind, const Rows& expected) {
    return {what, [=](const FixtureDir& dir) { return png(dir, name, rows, kind); }, expected};
}
Fixture bytesFixture(const char* what, const char* name, Bytes bytes, const Rows& expected) {
    return {what, [=](const FixtureDir& dir) { return bytesFile(dir, name, bytes); }, expected};
}

// The rows as a 16-bit format with those channel widths holds them, widened
// back to 8 bits.
Rows widenedFrom(Rows rows, unsigned redBits, unsigned greenBits, unsigned blueBits) {
    for (auto& row : rows) {
        for (Rgb& p : row) p = {widened(p.red, redBits), widened(p.green, greenBits), widened(p.blue, blueBits)};
    }
    return rows;
}

// 64 x 64 pixels of four colours in 8-pixel squares: 4096 pixels.
Rows squares64() {
    const Rgb colours[] = {kRed, kGreen, kBlue, kWhite};
    Rows rows(64, std::vector<Rgb>(64));
    for (unsigned y = 0; y < 64; ++y) {
        for (unsigned x = 0; x < 64; ++x) rows[y][x] = colours[(x / 8 + y / 8) % 4];
    }
    return rows;
}
const Rows kSquares64 = squares64();

// The rows as bit fields of those widths hold them, read back.
Rows throughMasks(Rows rows, unsigned redBits, unsigned greenBits, unsigned blueBits) {
    for (auto& row : rows) {
        for (Rgb& p : row) {
            p = {throughMask(p.red, redBits), throughMask(p.green, greenBits), throughMask(p.blue, blueBits)};
        }
    }
    return rows;
}

Fixture bmpFixture(const char* what, const char* name, const Rows& rows, const BmpLayout& layout, const Rows& expected) {
    return bytesFixture(what, name, bmpBytes(rows, layout), expected);
}

// Sixteen colours, so that 4-bit palettes hold them; four rows, so that
// RLE rows of both kinds come twice.
const Rows kSixteen = {{{200, 30, 90}, {17, 140, 250}, {90, 90, 1}, {3, 77, 160}},
                       {{250, 251, 252}, {128, 0, 64}, {0, 0, 0}, {255, 255, 255}},
                       {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}},
                       {{130, 140, 150}, {160, 170, 180}, {190, 200, 210}, {220, 230, 240}}};

// The BMP kinds FreeImage reads that stb_image did not, or read wrong.
std::vector<Fixture> bmpVariantFixtures() {
    return {
        bmpFixture("BMP, 24-bit from the top", "top24.bmp", kMixed, {24, 0, {}, 0, 0, true}, kMixed),
        bmpFixture("BMP, 8-bit from the top", "top8.bmp", kMixed, {8, 0, {}, 256, 0, true}, kMixed),
        bmpFixture("BMP, 8-bit RLE", "rle8.bmp", kSixteen, {8, 1, {}, 16}, kSixteen),
        bmpFixture("BMP, 4-bit RLE", "rle4.bmp", kSixteen, {4, 2, {}, 16}, kSixteen),
        bmpFixture("BMP, 4-bit", "pal4.bmp", kSixteen, {4, 0, {}, 16}, kSixteen),
        bmpFixture("BMP, 1-bit", "pal1.bmp", kBlackWhite, {1, 0, {}, 2}, kBlackWhite),
        bmpFixture("BMP, 8-bit with a gap before its pixels", "gap.bmp", kMixed, {8, 0, {}, 256, 100}, kMixed),
        bmpFixture("BMP, 8-bit with a palette longer than 256", "long.bmp", kMixed, {8, 0, {}, 300}, kMixed),
        bmpFixture("BMP, 24-bit with a palette", "pal24.bmp", kMixed, {24, 0, {}, 16}, kMixed),
        bmpFixture("BMP, 16-bit 5-6-5 with a palette", "pal565.bmp", kMixed, {16, 3, {0xF800, 0x07E0, 0x001F}, 16},
                   throughMasks(kMixed, 5, 6, 5)),
    };
}

// Bit fields other than 5-5-5, 5-6-5 and 8-8-8 in their usual order:
// FreeImage ignores the masks, reading 16 bits as 5-5-5 and 32 as
// blue-green-red-alpha.
std::vector<Fixture> bitfieldFixtures() {
    return {
        bmpFixture("BMP, 16-bit 8-8-0 bit fields", "880.bmp", kMixed, {16, 3, {0xFF00, 0x00FF, 0}},
                   throughMasks(kMixed, 8, 8, 0)),
        bmpFixture("BMP, 16-bit 3-10-3 bit fields", "3103.bmp", kMixed, {16, 3, {0xE000, 0x1FF8, 0x0007}},
                   throughMasks(kMixed, 3, 10, 3)),
        bmpFixture("BMP, 32-bit 11-11-10 bit fields", "111110.bmp", kMixed,
                   {32, 3, {0xFFE00000, 0x001FFC00, 0x000003FF}}, kMixed),
        bmpFixture("BMP, 32-bit 7-18-7 bit fields", "7187.bmp", kMixed, {32, 3, {0xFE000000, 0x01FFFF80, 0x0000007F}},
                   throughMasks(kMixed, 7, 18, 7)),
        bmpFixture("BMP, 32-bit 8-8-8 bit fields in another order", "rgbx.bmp", kMixed,
                   {32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}}, kMixed),
    };
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A literal's bytes, the NULs within it included and its last left out.
template <std::size_t N>
Bytes textBytes(const char (&text)[N]) {
    return Bytes(text, text + N - 1);
}

// An ICC profile's header as libpng checks it, and no tags: a display
// profile of RGB against XYZ, under D50.
Bytes iccProfile() {
    Bytes profile(132, 0);
    auto put = [&](std::size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), profile.begin() + static_cast<std::ptrdiff_t>(at));
    };
    profile[3] = 132;  // its size, big-endian
    profile[8] = 2;    // version 2.1
    profile[9] = 0x10;
    put(12, "mntr");
    put(16, "RGB ");
    put(20, "XYZ ");
    put(36, "acsp");
    const Bytes d50 = {0, 0, 0xF6, 0xD6, 0, 1, 0, 0, 0, 0, 0xD3, 0x2D};
    std::copy(d50.begin(), d50.end(), profile.begin() + 68);
    return profile;
}

// The ancillary chunks writers leave in a PNG, none of which changes its
// pixels: text, plain, compressed (a MiB of it) and international, an ICC
// profile, a suggested palette, a scale, a calibration, a background, a
// pixel size, a time and a private chunk.
std::vector<Bytes> ancillaryChunks() {
    return {
        pngChunk("tEXt", textBytes("Title\0A texture")),
        pngChunk("zTXt", joined({textBytes("Comment\0\0"), zlibStream(Bytes(1u << 20, 'x'))})),
        pngChunk("iTXt", textBytes("Description\0\0\0en\0Beschreibung\0a texture")),
        pngChunk("iCCP", joined({textBytes("Display\0\0"), zlibStream(iccProfile())})),
        pngChunk("sPLT", joined({textBytes("few\0\x08"), {255, 0, 0, 255, 0, 1, 0, 0, 255, 255, 0, 2}})),
        pngChunk("sCAL", textBytes("\x01" "1.5\0" "2.5")),
        pngChunk("pCAL", joined({textBytes("depth\0"), {0, 0, 0, 0, 0, 0, 0, 255, 0, 2},
                                 textBytes("m\0" "0\0" "1")})),
        pngChunk("bKGD", {0, 1, 0, 2, 0, 3}),
        pngChunk("pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}),
        pngChunk("tIME", {0x07, 0xE8, 1, 2, 3, 4, 5}),
        pngChunk("prVt", textBytes("ours alone")),
    };
}

// Every image both decoders read exactly: what each must upload is known.
std::vector<Fixture> exactFixtures() {
    const Rows highBytes = {{{0x12, 0x12, 0x12}, {0x80, 0x80, 0x80}, {0xFF, 0xFF, 0xFF}},
                            {{0x01, 0x01, 0x01}, {0xFE, 0xFE, 0xFE}, {0x7F, 0x7F, 0x7F}}};
    std::vector<Fixture> all = {
        pngFixture("PNG, 24-bit", "rgb24.png", kMixed, PngKind::kRgb8, kMixed),
        pngFixture("PNG, 32-bit with alpha", "rgba.png", kMixed, PngKind::kRgba8, kMixed),
        pngFixture("PNG, palette", "palette.png", kMixed, PngKind::kPalette8, kMixed),
        pngFixture("PNG, 8-bit grey", "grey8.png", kGreys, PngKind::kGrey8, kGreys),
        pngFixture("PNG, 16-bit grey: the high byte", "grey16.png", highBytes, PngKind::kGrey16, highBytes),
        pngFixture("PNG, 16-bit colour: the high byte", "rgb16.png", kMixed, PngKind::kRgb16, kMixed),
        pngFixture("PNG, 1-bit grey", "grey1.png", kBlackWhite, PngKind::kGrey1, kBlackWhite),
        pngFixture("PNG, interlaced", "interlaced.png", kMixed, PngKind::kInterlaced, kMixed),
        pngFixture("PNG content under a BMP name", "really_png.bmp", kMixed, PngKind::kRgb8, kMixed),
        {"PNG, 24-bit, with text, an ICC profile and other ancillary chunks",
         [](const FixtureDir& d) {
             const std::string plain = png(d, "ancillary.png.plain", kMixed, PngKind::kRgb8);
             const std::string text = readFile(plain);
             const Bytes bytes = withChunksAfterHeader(Bytes(text.begin(), text.end()), ancillaryChunks());
             return bytesFile(d, "ancillary.png", bytes);
         },
         kMixed},
        {"GIF", [](const FixtureDir& d) { return written(writeGif(d.file("c.gif"), kMixed), d.file("c.gif")); },
         kMixed},
        // Nine rows, so that each of the four passes holds one.
        {"GIF, interlaced",
         [](const FixtureDir& d) { return written(writeGif(d.file("i.gif"), kNineRows, true), d.file("i.gif")); },
         kNineRows},
        // giflib refuses an LZW minimum code size over 8.
        bytesFixture("GIF, 12-bit codes from the first, all 4096 in use", "codes.gif", gifOfLiteralCodes(kSquares64, 11),
                     kSquares64),
        bytesFixture("GIF, 3-bit codes growing to 12", "grow.gif", gifOfLiteralCodes(kSquares64, 2), kSquares64),
        bytesFixture("BMP, 24-bit", "rgb24.bmp", bmpBytes(kMixed, BmpKind::kBgr24), kMixed),
        bytesFixture("BMP, 32-bit", "rgb32.bmp", bmpBytes(kMixed, BmpKind::kBgra32), kMixed),
        bytesFixture("BMP, 8-bit palette", "palette.bmp", bmpBytes(kMixed, BmpKind::kPalette8), kMixed),
        bytesFixture("BMP, 16-bit 5-6-5", "rgb565.bmp", bmpBytes(kMixed, BmpKind::kRgb565), widenedFrom(kMixed, 5, 6, 5)),
        bytesFixture("BMP, 16-bit 5-5-5", "rgb555.bmp", bmpBytes(kMixed, BmpKind::kRgb555), widenedFrom(kMixed, 5, 5, 5)),
        bytesFixture("TGA, 24-bit from the bottom", "rgb24.tga", tgaBytes(kMixed, {24, false, false}), kMixed),
        bytesFixture("TGA, 24-bit from the top", "top.tga", tgaBytes(kMixed, {24, false, true}), kMixed),
        bytesFixture("TGA, 24-bit from the bottom right", "right.tga", tgaBytes(kMixed, {24, false, false, true}), kMixed),
        bytesFixture("TGA, run-length from the top right", "rle-right.tga", tgaBytes(kColours, {24, true, true, true}),
                     kColours),
        bytesFixture("TGA, 32-bit", "rgb32.tga", tgaBytes(kMixed, {32, false, false}), kMixed),
        bytesFixture("TGA, run-length", "rle.tga", tgaBytes(kColours, {24, true, true}), kColours),
        bytesFixture("TGA, 16-bit 5-5-5", "rgb16.tga", tgaBytes(kMixed, {16, false, false}), widenedFrom(kMixed, 5, 5, 5)),
    };
    for (const Fixture& bmp : bmpVariantFixtures()) all.push_back(bmp);
    return all;
}

// A TGA's header fields, in the order the file stores them (its x and y
// origin, unread, left out).
struct TgaFields {
    unsigned idBytes, mapType, imageType, mapFirst, mapLength, mapEntryBits, width, height, bits, descriptor;
};

// A TGA of those header fields, then `rest`: image ID, colour map, pixels.
Bytes tgaFile(const TgaFields& f, const Bytes& rest) {
    auto le16 = [](Bytes& out, unsigned v) {
        out.insert(out.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
    };
    Bytes out = {static_cast<unsigned char>(f.idBytes), static_cast<unsigned char>(f.mapType),
                 static_cast<unsigned char>(f.imageType)};
    le16(out, f.mapFirst);
    le16(out, f.mapLength);
    out.push_back(static_cast<unsigned char>(f.mapEntryBits));
    le16(out, 0);
    le16(out, 0);
    le16(out, f.width);
    le16(out, f.height);
    out.push_back(static_cast<unsigned char>(f.bits));
    out.push_back(static_cast<unsigned char>(f.descriptor));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// A 32-bit colour map of 300 entries, all black but the first, green, and
// the last, white; reached only through 16-bit indices.
Bytes longTgaMap() {
    Bytes map(300 * 4, 0);
    map[1] = 0xFF;
    for (std::size_t i = 299 * 4; i < 300 * 4; ++i) map[i] = 0xFF;
    return map;
}

constexpr Rgb kGrey80{0x80, 0x80, 0x80};

// The TGA kinds the suites above leave out, each two by two: colour maps
// with an origin, 16-bit indices, grey, and run-length packets that run on
// into the next row or past the last pixel. Rows bottom first; TGA's colours
// are stored blue, green, red.
std::vector<Fixture> tgaKindFixtures() {
    const Bytes red24 = {0, 0, 0xFF}, green24 = {0, 0xFF, 0}, blue24 = {0xFF, 0, 0};
    return {
        bytesFixture("TGA, 8-bit indices into a 24-bit map from index 2, after an image ID", "mapped.tga",
                     tgaFile({3, 1, 1, 2, 3, 24, 2, 2, 8, 0},
                             joined({{'I', 'D', '!'}, red24, green24, blue24, {2, 3, 4, 2}})),
                     {{kRed, kGreen}, {kBlue, kRed}}),
        bytesFixture("TGA, run-length indices into a 16-bit map, from the top right", "mapped-rle.tga",
                     tgaFile({0, 1, 9, 0, 2, 16, 2, 2, 8, 0x30}, {0x00, 0x7C, 0x1F, 0x00, 0x81, 0, 0x01, 1, 0}),
                     {{kRed, kBlue}, {kRed, kRed}}),
        bytesFixture("TGA, 16-bit indices into a 32-bit map of 300", "mapped16.tga",
                     tgaFile({0, 1, 1, 0, 300, 32, 2, 2, 16, 0}, joined({longTgaMap(), {43, 1, 0, 0, 0, 0, 43, 1}})),
                     {{kWhite, kGreen}, {kGreen, kWhite}}),
        bytesFixture("TGA, 8-bit grey", "grey.tga", tgaFile({0, 0, 3, 0, 0, 0, 2, 2, 8, 0}, {0x00, 0x80, 0xFF, 0x12}),
                     {{kBlack, kGrey80}, {kWhite, {0x12, 0x12, 0x12}}}),
        bytesFixture("TGA, 16-bit grey with alpha, run-length", "grey-alpha.tga",
                     tgaFile({0, 0, 11, 0, 0, 0, 2, 2, 16, 0}, {0x83, 0x80, 0x10}), {{kGrey80, kGrey80}, {kGrey80, kGrey80}}),
        bytesFixture("TGA, 15-bit with its top bit set", "rgb15.tga",
                     tgaFile({0, 0, 2, 0, 0, 0, 2, 1, 15, 0}, {0x00, 0xFC, 0xE0, 0x83}), {{kRed, kGreen}}),
        // A TGA has no signature, so under a name no format has, its header alone tells.
        bytesFixture("TGA, 15-bit, under a name no format has", "rgb15.img",
                     tgaFile({0, 0, 2, 0, 0, 0, 2, 1, 15, 0}, {0x00, 0xFC, 0xE0, 0x83}), {{kRed, kGreen}}),
        bytesFixture("TGA, a run-length packet running on into the next row", "across.tga",
                     tgaFile({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}, joined({{0x82}, red24, {0x00}, blue24})),
                     {{kRed, kRed}, {kRed, kBlue}}),
        // gdk-pixbuf's rle-too-many-pixels reference pictures are drawn so.
        bytesFixture("TGA, run-length pixels past the last ignored", "past.tga",
                     tgaFile({0, 0, 11, 0, 0, 0, 2, 2, 8, 0}, {0x85, 0x80, 0x02, 0xFF, 0xFF, 0xFF}),
                     {{kGrey80, kGrey80}, {kGrey80, kGrey80}}),
        bytesFixture("TGA, a last literal packet cut after the picture's last pixel", "cut-past.tga",
                     tgaFile({0, 0, 11, 0, 0, 0, 2, 1, 8, 0}, {0x05, 0xFF, 0x00}), {{kWhite, kBlack}}),
        bytesFixture("TGA, true-colour beside a colour map, which is skipped", "beside-map.tga",
                     tgaFile({0, 1, 2, 0, 2, 24, 2, 1, 24, 0}, joined({blue24, blue24, red24, green24})),
                     {{kRed, kGreen}}),
    };
}

// Files our decoder reads as their makers meant, where FreeImage's own
// plugins do not: bit fields, and the stored values of a PNG that states a
// gamma (FreeImage corrects them for a display of 2.2, but for palettes).
std::vector<Fixture> oursOnlyFixtures() {
    std::vector<Fixture> all = bitfieldFixtures();
    all.push_back(pngFixture("PNG with a gamma of 1.0: the stored values", "gamma.png", kMixed, PngKind::kGamma, kMixed));
    return all;
}

// Eight-pixel blocks of one colour, so that a JPEG's blocks hold one colour
// each and decode close to it.
Rows blocks(const std::vector<std::vector<Rgb>>& colours) {
    constexpr unsigned kBlock = 8;
    Rows rows;
    for (const auto& blockRow : colours) {
        for (unsigned y = 0; y < kBlock; ++y) {
            std::vector<Rgb> row;
            for (const Rgb& colour : blockRow) row.insert(row.end(), kBlock, colour);
            rows.push_back(row);
        }
    }
    return rows;
}
const Rows kJpegPicture = blocks({{kRed, kGreen, {40, 40, 200}}, {{250, 250, 250}, {20, 20, 20}, {200, 120, 40}}});
const Rows kJpegGreys = blocks({{{0, 0, 0}, {128, 128, 128}}, {{255, 255, 255}, {60, 60, 60}}});

std::vector<Fixture> jpegFixtures() {
    auto jpeg = [](const char* what, const char* name, const Rows& rows, JpegKind kind) {
        return Fixture{what, [=](const FixtureDir& d) { return written(writeJpeg(d.file(name), rows, kind), d.file(name)); },
                       rows};
    };
    // Every row there, the end marker missing: drawn whole, as FreeImage draws it.
    auto withoutEndMarker = [](const char* what, const char* name, JpegKind kind) {
        return Fixture{what,
                       [=](const FixtureDir& d) {
                           const std::string full = d.file(std::string(name) + ".full");
                           EXPECT_TRUE(writeJpeg(full, kJpegPicture, kind));
                           const std::string text = readFile(full);
                           EXPECT_EQ(text.substr(text.size() - 2), "\xFF\xD9");
                           return bytesFile(d, name, Bytes(text.begin(), text.end() - 2));
                       },
                       kJpegPicture};
    };
    return {jpeg("JPEG, baseline", "baseline.jpg", kJpegPicture, JpegKind::kBaseline),
            withoutEndMarker("JPEG, baseline, without its end marker", "no-end.jpg", JpegKind::kBaseline),
            withoutEndMarker("JPEG, progressive, without its end marker", "no-end-p.jpg", JpegKind::kProgressive),
            jpeg("JPEG, progressive", "progressive.jpg", kJpegPicture, JpegKind::kProgressive),
            jpeg("JPEG, grey", "grey.jpg", kJpegGreys, JpegKind::kGrey)};
}

// A decoder as a test parameter, named in the test's name.
struct Decoder {
    const char* name;
    const ImageDecoder* decoder;
};
void PrintTo(const Decoder& decoder, std::ostream* out) { *out << decoder.name; }

std::vector<Decoder> decoders() {
    std::vector<Decoder> all = {{"Ours", &libraryDecoder()}};
#ifdef DEMOS_HAVE_FREEIMAGE
    all.push_back({"FreeImage", &freeImageDecoder()});
#endif
    return all;
}

// Each fixture, loaded through `decoder`, uploads exactly its picture: its
// size, and its rows as 24-bit BGR, padded to four bytes, bottom row first.
void expectEachUploadedExactly(const std::vector<Fixture>& fixtures, const FixtureDir& dir,
                               const ImageDecoder& decoder) {
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.what);
        const doubles::Call upload = uploadOf(fixture.make(dir), decoder);
        ASSERT_EQ(upload.args.size(), 8u);
        EXPECT_EQ(upload.args.at(3), widthOf(fixture.expected));
        EXPECT_EQ(upload.args.at(4), heightOf(fixture.expected));
        EXPECT_EQ(uploadedRows(upload), bgrRows(fixture.expected));
    }
}

class TextureLoader : public testing::TestWithParam<Decoder> {
protected:
    void SetUp() override { doubles::reset(); }
    const ImageDecoder& decoder() const { return *GetParam().decoder; }

    FixtureDir dir;
};

TEST_P(TextureLoader, LoadMakesOneTextureLeftBoundWithTexturingOff) {
    const unsigned name = loadTexture(png(dir, "colours.png", kColours, PngKind::kRgb8), decoder());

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

// Whatever the file's format and depth, the upload carries the picture as
// 24-bit BGR rows, padded to four bytes, bottom row first.
TEST_P(TextureLoader, UploadsEveryImageAsBgrRows) { expectEachUploadedExactly(exactFixtures(), dir, decoder()); }

// Our decoder reads bit fields of any width as their masks say, and a
// PNG's stored values whatever gamma it states.
TEST(OurDecoder, UploadsWhatTheFileStoresWhereFreeImageDoesNot) {
    FixtureDir dir;
    expectEachUploadedExactly(oursOnlyFixtures(), dir, libraryDecoder());
}

// Our TGA reader draws each kind TGA writers make as the file stores it.
TEST(OurDecoder, UploadsEveryTgaKind) {
    FixtureDir dir;
    expectEachUploadedExactly(tgaKindFixtures(), dir, libraryDecoder());
}

// JPEG is lossy: each block comes back near its colour, in its place.
TEST_P(TextureLoader, UploadsJpegsNearTheirColours) {
    constexpr int kJpegTolerance = 12;  // per channel, at quality 95 on blocks of one colour
    for (const Fixture& fixture : jpegFixtures()) {
        SCOPED_TRACE(fixture.what);
        const doubles::Call upload = uploadOf(fixture.make(dir), decoder());
        const ByteRows got = uploadedRows(upload);
        const ByteRows want = bgrRows(fixture.expected);
        ASSERT_EQ(got.size(), want.size());
        int worst = 0;
        for (std::size_t y = 0; y < got.size(); ++y) {
            ASSERT_EQ(got[y].size(), want[y].size());
            for (std::size_t i = 0; i < got[y].size(); ++i) worst = std::max(worst, std::abs(got[y][i] - want[y][i]));
        }
        EXPECT_LE(worst, kJpegTolerance);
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
// and leaves one that fits exactly as it is. 20000 x 256 is well within the
// pixel limit.
TEST_P(TextureLoader, ImageBiggerThanGlsLargestTextureIsScaledDownToFit) {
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
        {"20000 x 256", striped(20000, std::vector<Rgb>(256 / 4 * 4, kRed)), largest, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const doubles::Call upload = uploadOf(png(dir, "big.png", c.pixels, PngKind::kRgb8), decoder());
        ASSERT_EQ(upload.args.size(), 8u);
        ASSERT_EQ(upload.args.at(3), c.uploadWidth);
        ASSERT_EQ(upload.args.at(4), c.uploadHeight);
        // Stripes along the side that shrinks keep their colours exactly,
        // in their places and channel order.
        Rows expected;
        for (unsigned y = 0; y < c.uploadHeight; ++y) {
            const std::vector<Rgb>& source = c.pixels[y * heightOf(c.pixels) / c.uploadHeight];
            std::vector<Rgb> row;
            for (unsigned x = 0; x < c.uploadWidth; ++x) row.push_back(source[x * widthOf(c.pixels) / c.uploadWidth]);
            expected.push_back(row);
        }
        EXPECT_TRUE(uploadedRows(upload) == bgrRows(expected)) << "the scaled pixels differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Decoders, TextureLoader, testing::ValuesIn(decoders()), rowName<Decoder>);

// A portable float map, grey ("Pf") or colour ("PF"): little-endian floats.
Bytes floatMap(bool colour, const std::vector<float>& samples, unsigned width, unsigned height) {
    const std::string header = std::string(colour ? "PF" : "Pf") + "\n" + std::to_string(width) + " " +
                               std::to_string(height) + "\n-1.0\n";
    Bytes bytes(header.begin(), header.end());
    for (float sample : samples) {
        unsigned char raw[sizeof sample];
        std::memcpy(raw, &sample, sizeof sample);
        bytes.insert(bytes.end(), raw, raw + sizeof sample);
    }
    return bytes;
}

#ifdef DEMOS_HAVE_FREEIMAGE
// Both decoders upload the very same bytes for every image both read, the
// lossy ones and the scaled-down ones included.
TEST(TextureDecoders, UploadTheSameBytesForEveryImageBothRead) {
    FixtureDir dir;
    std::vector<Fixture> all = exactFixtures();
    for (const Fixture& jpeg : jpegFixtures()) all.push_back(jpeg);
    all.push_back(pngFixture("PNG, too wide, scaled down", "wide.png",
                             striped(kDoubleLargestTexture + 5, {kRed, kBlue, kWhite}), PngKind::kRgb8, {}));
    for (const Fixture& fixture : all) {
        SCOPED_TRACE(fixture.what);
        const std::string path = fixture.make(dir);
        const doubles::Call ours = uploadOf(path, libraryDecoder());
        const doubles::Call freeImage = uploadOf(path, freeImageDecoder());
        EXPECT_EQ(ours.args, freeImage.args);
        EXPECT_TRUE(ours.bytes == freeImage.bytes) << "the uploaded bytes differ";
    }
}

// High-precision types FreeImage has no 24-bit form of are scaled to a
// standard bitmap first: 32-bit float grey from its lowest to its highest
// value, float colour tone-mapped. Both used to end with status 3. (Our
// decoder knows the format but does not read it: status 2.)
TEST(FreeImageDecoder, DrawsFloatImages) {
    FixtureDir dir;
    const std::string grey =
        bytesFile(dir, "grey.pfm", floatMap(false, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, 3, 2));
    const ByteRows greyRows = uploadedRows(uploadOf(grey, freeImageDecoder()));
    ASSERT_EQ(greyRows.size(), 2u);
    // (v - lowest) * 255 / (highest - lowest); FreeImage takes the first row
    // stored for the top one.
    const int expected[2][3] = {{153, 204, 255}, {0, 51, 102}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(greyRows[y][3 * x + c], expected[y][x], 1) << y << "," << x;
        }
    }
    const std::string colour =
        bytesFile(dir, "colour.pfm", floatMap(true, std::vector<float>(18, 0.5f), 3, 2));
    const doubles::Call upload = uploadOf(colour, freeImageDecoder());
    ASSERT_EQ(upload.args.size(), 8u);
    EXPECT_EQ(upload.args.at(3), 3u);
    EXPECT_EQ(upload.args.at(4), 2u);
}

// Every bitmap FreeImage makes on the way, the loaded one, the header read
// for its size and its 24-bit copy, is unloaded before the load returns.
TEST(FreeImageDecoder, FreesEveryBitmapItMakes) {
    FixtureDir dir;
    const std::vector<std::string> paths = {
        png(dir, "rgb24.png", kColours, PngKind::kRgb8),
        bytesFile(dir, "palette.bmp", bmpBytes(kColours, BmpKind::kPalette8)),
        png(dir, "grey16.png", kGreys, PngKind::kGrey16),
        png(dir, "wide.png", striped(kDoubleLargestTexture + 1, {kRed, kBlue}), PngKind::kPalette8),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        doubles::reset();
        bitmap_tally::reset();
        loadTexture(path, freeImageDecoder());
        EXPECT_EQ(doubles::callsNamed("glTexImage2D").size(), 1u);
        EXPECT_EQ(bitmap_tally::live(), 0u) << "bitmaps left unloaded";
    }
}
#endif

// Death tests re-run the binary for just their own test; see the video tests.
class TextureLoaderDeath : public testing::TestWithParam<Decoder> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    const ImageDecoder& decoder() const { return *GetParam().decoder; }

    FixtureDir dir;
};

std::string fifo(const FixtureDir& dir, const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// A Unix socket bound at the path; the file stays when the socket closes.
std::string socketFile(const FixtureDir& dir, const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(makeSocketFile(path)) << path;
    return path;
}

// A sparse file one byte over the largest texture file: it takes no disk.
std::string sparseFileOverTheLimit(const FixtureDir& dir, const std::string& name) {
    const std::string path = dir.file(name);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(ftruncate(fd, static_cast<off_t>(kLargestTextureFileBytes + 1)), 0) << path;
    close(fd);
    return path;
}

std::string directory(const FixtureDir& dir, const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    return path;
}

std::string truncatedPng(const FixtureDir& dir, const std::string& name, std::size_t length) {
    const std::string path = png(dir, name + ".full", blocks({{kRed, kGreen}, {kBlue, kWhite}}), PngKind::kRgb8);
    const std::string text = readFile(path);
    Bytes bytes(text.begin(), text.end());
    EXPECT_GT(bytes.size(), length);
    bytes.resize(length);
    return bytesFile(dir, name, bytes);
}

Bytes cut(Bytes bytes, std::size_t dropped) {
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

// Half of a 24 x 16 JPEG: cut in its Huffman tables, which FreeImage
// refuses too.
std::string cutJpeg(const FixtureDir& dir) {
    const std::string path = dir.file("cut.jpg.full");
    EXPECT_TRUE(writeJpeg(path, blocks({{kRed, kGreen, kBlue}, {kWhite, kBlack, kYellow}}), JpegKind::kBaseline));
    const std::string text = readFile(path);
    return bytesFile(dir, "cut.jpg", cut(Bytes(text.begin(), text.end()), text.size() / 2));
}

// A BMP header of a 24-bit 8192 x 8192 picture, within the pixel limit,
// with that compression field and no pixels.
Bytes bmpCompressedAs(unsigned compression) {
    Bytes bytes = bmpHeaderOnly(8192, 8192);
    for (unsigned byte = 0; byte < 4; ++byte) bytes[30 + byte] = static_cast<unsigned char>(compression >> (8 * byte));
    return bytes;
}

// A header of `magic` and zeros: a format by its content, but no image.
Bytes magicThenZeros(const std::string& magic) {
    Bytes bytes(magic.begin(), magic.end());
    bytes.resize(64, 0);
    return bytes;
}

#if defined(__SANITIZE_ADDRESS__)
#define DEMOS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DEMOS_UNDER_ASAN 1
#endif
#endif

// Holds the process to far less memory than the pixels of the too-large
// images would take, so that decoding them fails the test rather than pass
// it slowly. AddressSanitizer reserves more than that before main.
void holdMemoryBelowTheirPixels() {
#ifndef DEMOS_UNDER_ASAN
    constexpr rlim_t kAddressSpaceBytes = rlim_t{768} << 20;
    const rlimit limit{kAddressSpaceBytes, kAddressSpaceBytes};
    setrlimit(RLIMIT_AS, &limit);
#endif
}

// Each end is told by its status alone: the loader prints nothing. Both
// decoders give every one of these the same status.
TEST_P(TextureLoaderDeath, ImageThatCannotBeHadEndsWithItsStatus) {
    struct Case {
        const char* what;
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"a missing file with no known extension", dir.file("missing.nothing"), kExitTextureFormatUnknown},
        {"the empty path of a material without texture", "", kExitTextureFormatUnknown},
        {"text under an unknown name", dir.writeText("notes.txt", "not an image\n"), kExitTextureFormatUnknown},
        {"a missing file with a BMP name", dir.file("missing.bmp"), kExitTextureUnreadable},
        {"a missing file with a TIFF name in capitals", dir.file("missing.TIF"), kExitTextureUnreadable},
        {"a missing WebP", dir.file("missing.webp"), kExitTextureUnreadable},
        {"a missing OpenEXR", dir.file("missing.exr"), kExitTextureUnreadable},
        {"a missing JPEG 2000", dir.file("missing.jp2"), kExitTextureUnreadable},
        {"a missing DDS", dir.file("missing.dds"), kExitTextureUnreadable},
        {"text under a BMP name", dir.writeText("text.bmp", "not an image\n"), kExitTextureUnreadable},
        {"an empty PNG", dir.writeText("empty.png", ""), kExitTextureUnreadable},
        {"a PNG cut after its signature", truncatedPng(dir, "signature.png", 8), kExitTextureUnreadable},
        {"a PNG cut in its pixels", truncatedPng(dir, "cut.png", 60), kExitTextureUnreadable},
        {"a JPEG cut in half", cutJpeg(dir), kExitTextureUnreadable},
        {"a TIFF header and nothing more", bytesFile(dir, "tiff.dat", magicThenZeros("II*")), kExitTextureUnreadable},
        {"a PSD header and nothing more", bytesFile(dir, "psd.dat", magicThenZeros("8BPS")), kExitTextureUnreadable},
        // FreeImage's reader of these two never returned from such a file.
        {"a JNG signature alone", bytesFile(dir, "jng.dat", Bytes{0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n'}),
         kExitTextureUnreadable},
        {"an MNG signature alone", bytesFile(dir, "mng.dat", Bytes{0x8A, 'M', 'N', 'G', '\r', '\n', 0x1A, '\n'}),
         kExitTextureUnreadable},
        {"a directory with an image name", directory(dir, "textures.png"), kExitTextureUnreadable},
        {"a directory with no extension", directory(dir, "textures"), kExitTextureUnreadable},
        {"a FIFO, which no one writes to", fifo(dir, "pipe.png"), kExitTextureUnreadable},
        {"a FIFO with no extension", fifo(dir, "pipe"), kExitTextureUnreadable},
        {"a character device", "/dev/null", kExitTextureUnreadable},
        {"a socket", socketFile(dir, "s.png"), kExitTextureUnreadable},
        {"a file over 1 GiB", sparseFileOverTheLimit(dir, "huge-file.png"), kExitTextureNoPixels},
        {"a BMP whose header claims 9000 x 9000", bytesFile(dir, "huge.bmp", bmpHeaderOnly(9000, 9000)),
         kExitTextureNoPixels},
        {"a TGA whose header claims 9000 x 9000",
         bytesFile(dir, "huge.tga", tgaFile({0, 0, 2, 0, 0, 0, 9000, 9000, 24, 0}, {})), kExitTextureNoPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(loadTexture(c.path, decoder()), testing::ExitedWithCode(c.status),
                    testing::Matcher<const std::string&>(""));
    }
}

// The other common formats FreeImage reads are known to our decoder by
// their first bytes, whatever their names: not a format unknown (1), but
// one it does not read (2).
TEST(OurDecoderDeath, EndsWithTwoOnFormatsItKnowsButDoesNotRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FixtureDir dir;
    const std::pair<const char*, std::string> signatures[] = {
        {"TIFF, big-endian", std::string("MM\0*", 4)}, {"DDS", "DDS "},           {"PSD", "8BPS"},
        {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)},           {"OpenEXR", "\x76\x2F\x31\x01"},
        {"Radiance HDR", "#?RADIANCE\n"},               {"JPEG 2000 codestream", "\xFF\x4F\xFF\x51"},
        {"JPEG 2000 file", std::string("\0\0\0\x0CjP  \r\n\x87\n", 12)}, {"PPM", "P6\n"},
        {"ICO", std::string("\0\0\1\0", 4)},          {"PCX", "\x0A\x05\x01"},
        {"SGI", "\x01\xDA"},                           {"XPM", "/* XPM */\n"},
    };
    for (const auto& [what, signature] : signatures) {
        SCOPED_TRACE(what);
        const std::string path = bytesFile(dir, std::string(what).substr(0, 3) + ".dat", magicThenZeros(signature));
        EXPECT_EXIT(loadTexture(path, libraryDecoder()), testing::ExitedWithCode(kExitTextureUnreadable),
                    testing::Matcher<const std::string&>(""));
    }
    EXPECT_EXIT(loadTexture(bytesFile(dir, "grey.dat", floatMap(false, {1, 2, 3}, 3, 1)), libraryDecoder()),
                testing::ExitedWithCode(kExitTextureUnreadable), testing::Matcher<const std::string&>(""));
}

// BMP and TGA files cut short in their pixels: our decoder refuses them as
// damaged rather than draw the missing part black, as FreeImage does. (A
// JPEG cut in its data is drawn as FreeImage draws it: jpeg_cut_test.cpp.)
TEST(OurDecoderDeath, RefusesFilesCutShortInTheirPixels) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FixtureDir dir;
    const Rows picture = blocks({{kRed, kGreen}, {kBlue, kWhite}});
    const std::string cases[] = {
        bytesFile(dir, "cut.bmp", cut(bmpBytes(picture, BmpKind::kBgr24), 1)),
        bytesFile(dir, "cut.tga", cut(tgaBytes(picture, {24, false, false}), 1)),
        bytesFile(dir, "cut-rle.tga", cut(tgaBytes(striped(1024, {kRed, kGreen}), {24, true, false}), 40)),
        bytesFile(dir, "header.tga", cut(tgaBytes(picture, {24, false, false}), 16 * 16 * 3)),
        bytesFile(dir, "cut-header.tga", cut(tgaBytes(picture, {24, false, false}), 16 * 16 * 3 + 1)),
        bytesFile(dir, "cut-header.bmp", cut(bmpBytes(picture, BmpKind::kBgr24), 16 * 16 * 3 + 30)),
        bytesFile(dir, "cut-top.bmp", cut(bmpBytes(picture, {24, 0, {}, 0, 0, true}), 1)),
        bytesFile(dir, "cut-rle8.bmp", cut(bmpBytes(picture, {8, 1, {}, 256}), 2)),  // its end and last row lost
        bytesFile(dir, "cut-rle4.bmp", cut(bmpBytes(picture, {4, 2, {}, 16}), 3)),
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_EXIT(loadTexture(path, libraryDecoder()), testing::ExitedWithCode(kExitTextureUnreadable),
                    testing::Matcher<const std::string&>(""));
    }
}

// Damaged TGA files, each refused with 2, never drawn in part nor read past
// their end: the header's fields, the colour map, the indices into it, and
// pixels or run-length packets cut short.
TEST(OurDecoderDeath, RefusesDamagedTgas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FixtureDir dir;
    const Bytes grey4 = {1, 2, 3, 4};
    const Bytes map2 = {0, 0, 0xFF, 0, 0xFF, 0};  // two 24-bit entries
    const std::pair<const char*, Bytes> cases[] = {
        {"image type 0, no image", tgaFile({0, 0, 0, 0, 0, 0, 2, 2, 8, 0}, grey4)},
        {"image type 4", tgaFile({0, 0, 4, 0, 0, 0, 2, 2, 8, 0}, grey4)},
        {"image type 8, run-length of no image", tgaFile({0, 0, 8, 0, 0, 0, 2, 2, 8, 0}, {0x83, 1})},
        {"image type 32, Huffman", tgaFile({0, 0, 32, 0, 0, 0, 2, 2, 8, 0}, grey4)},
        {"colour-map type 2", tgaFile({0, 2, 3, 0, 0, 0, 2, 2, 8, 0}, grey4)},
        {"a width of 0", tgaFile({0, 0, 3, 0, 0, 0, 0, 2, 8, 0}, grey4)},
        {"a height of 0", tgaFile({0, 0, 3, 0, 0, 0, 2, 0, 8, 0}, grey4)},
        {"a depth of 0", tgaFile({0, 0, 2, 0, 0, 0, 2, 2, 0, 0}, grey4)},
        {"a depth of 12", tgaFile({0, 0, 2, 0, 0, 0, 1, 1, 12, 0}, grey4)},
        {"a depth of 33", tgaFile({0, 0, 2, 0, 0, 0, 1, 1, 33, 0}, grey4)},
        {"colour-mapped without a colour map", tgaFile({0, 0, 1, 0, 0, 0, 2, 2, 8, 0}, grey4)},
        {"a colour map of no entries", tgaFile({0, 1, 1, 0, 0, 24, 2, 2, 8, 0}, grey4)},
        {"colour-map entries of 12 bits", tgaFile({0, 1, 1, 0, 2, 12, 2, 2, 8, 0}, joined({{0, 0, 0, 0}, grey4}))},
        {"24-bit indices", tgaFile({0, 1, 1, 0, 2, 24, 1, 1, 24, 0}, joined({map2, {0, 0, 0}}))},
        {"a colour map cut short", tgaFile({0, 1, 1, 0, 200, 24, 1, 1, 8, 0}, map2)},
        {"an index past the map's end", tgaFile({0, 1, 1, 0, 2, 24, 2, 2, 8, 0}, joined({map2, {0, 1, 2, 1}}))},
        {"an index below the map's first", tgaFile({0, 1, 1, 5, 2, 24, 2, 2, 8, 0}, joined({map2, {5, 6, 4, 5}}))},
        {"a 16-bit index past the map's end", tgaFile({0, 1, 1, 0, 2, 24, 1, 1, 16, 0}, joined({map2, {0, 1}}))},
        {"a run-length index past the map's end", tgaFile({0, 1, 9, 0, 2, 24, 2, 2, 8, 0}, joined({map2, {0x83, 9}}))},
        {"an image ID longer than the file", tgaFile({200, 0, 3, 0, 0, 0, 2, 2, 8, 0}, grey4)},
        {"grey pixels one short", tgaFile({0, 0, 3, 0, 0, 0, 2, 2, 8, 0}, {1, 2, 3})},
        {"indices one short", tgaFile({0, 1, 1, 0, 2, 24, 2, 2, 8, 0}, joined({map2, {0, 1, 0}}))},
        {"no run-length packets at all", tgaFile({0, 0, 11, 0, 0, 0, 2, 2, 8, 0}, {})},
        {"run-length data ending after a count", tgaFile({0, 0, 11, 0, 0, 0, 2, 2, 8, 0}, {0x81, 7, 0x81})},
        {"a literal packet cut short", tgaFile({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}, {0x03, 1, 2, 3, 4, 5, 6, 7})},
        {"a repeated 32-bit pixel cut short", tgaFile({0, 0, 10, 0, 0, 0, 2, 2, 32, 0}, {0x83, 1, 2, 3})},
        {"packets ending before the last pixel", tgaFile({0, 0, 10, 0, 0, 0, 2, 2, 24, 0}, {0x82, 1, 2, 3})},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        const std::string path = bytesFile(dir, "damaged.tga", bytes);
        EXPECT_EXIT(loadTexture(path, libraryDecoder()), testing::ExitedWithCode(kExitTextureUnreadable),
                    testing::Matcher<const std::string&>(""));
    }
}

// A compression our BMP reader does not read is refused, whatever its
// value; stb_image took those from 2^31 up for none and drew an 8192 x 8192
// black picture from a 54-byte file.
TEST(OurDecoderDeath, RefusesBmpCompressionsItDoesNotRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FixtureDir dir;
    const std::pair<const char*, unsigned> compressions[] = {
        {"JPEG", 4}, {"PNG", 5}, {"one past the known", 7}, {"2^31", 0x80000000u}, {"2^32 - 1", 0xFFFFFFFFu},
    };
    for (const auto& [what, compression] : compressions) {
        SCOPED_TRACE(what);
        const std::string path = bytesFile(dir, "compressed.bmp", bmpCompressedAs(compression));
        EXPECT_EXIT(
            {
                holdMemoryBelowTheirPixels();
                loadTexture(path, libraryDecoder());
            },
            testing::ExitedWithCode(kExitTextureUnreadable), testing::Matcher<const std::string&>(""));
    }
}

// A status no load ends with: the process held too much on its way to its end.
constexpr int kExitHeldTooMuch = 99;
// What loading a file of a few kilobytes may add to the process's resident
// memory: the file, libpng's and zlib's state, with room to spare.
constexpr long kLittleKiB = 16 * 1024;
long residentKiBAtStart = 0;

// A field of /proc/self/status in KiB: VmRSS (resident now) or VmHWM (its peak).
long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long kib = 0;
    while (status >> name) {
        if (name == field + ":" && status >> kib) return kib;
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

// From here to the process's end its resident peak may grow by kLittleKiB
// at most; past that it ends with kExitHeldTooMuch instead of its own
// status, so that a load ending rightly after holding a GiB fails.
void endWithHeldTooMuchIfItGrows() {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from what is resident now
    residentKiBAtStart = statusKiB("VmRSS");
    std::atexit([] {
        const long peakKiB = statusKiB("VmHWM");
        if (peakKiB < 0 || peakKiB - residentKiBAtStart > kLittleKiB) std::_Exit(kExitHeldTooMuch);
    });
}

// A complete chunk of compressed text that inflates to 64 MiB from 65 KiB;
// `before` is what comes before the stream in the chunk's data.
Bytes inflatingChunk(const std::string& type, const Bytes& before) {
    return pngChunk(type, joined({before, zlibStream(Bytes(1u << 20, 'a'), 64)}));
}

// A 1 x 1 PNG's signature and header, then `chunk`, and the file ends.
Bytes headerThen(const Bytes& chunk) {
    Bytes bytes = pngDeclaringAHugeChunk("tEXt");
    bytes.resize(8 + 25);
    return joined({bytes, chunk});
}

// The kinds of libpng's crasher files: a text, suggested-palette or
// calibration chunk whose length declares a GiB, the file ending 16 bytes
// in. libpng only warns that such a length is over its limit, then
// allocated and cleared the GiB before finding the file short: over a
// second and 1.1 GB held, though it ended with 2. And compressed text that
// inflates to 64 MiB. Each ends with 2 at once, holding little. A case's
// file is made in its own death test's child alone.
TEST_P(TextureLoaderDeath, PngWithAHugeAncillaryChunkEndsWithTwoHoldingLittle) {
    std::vector<std::pair<std::string, std::function<Bytes()>>> cases;
    for (const std::string type : {"tEXt", "zTXt", "iTXt", "sPLT", "sCAL", "pCAL"}) {
        cases.emplace_back(type + " declaring a GiB, 57 bytes", [type] { return pngDeclaringAHugeChunk(type); });
    }
    cases.emplace_back("zTXt inflating to 64 MiB",
                       [] { return headerThen(inflatingChunk("zTXt", textBytes("Comment\0\0"))); });
    cases.emplace_back("iTXt inflating to 64 MiB",
                       [] { return headerThen(inflatingChunk("iTXt", textBytes("Comment\0\1\0\0\0"))); });
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EXIT(
            {
                const std::string path = bytesFile(dir, "huge-chunk.png", bytes());
                endWithHeldTooMuchIfItGrows();
                loadTexture(path, decoder());
            },
            testing::ExitedWithCode(kExitTextureUnreadable), testing::Matcher<const std::string&>(""));
    }
}

// libpng refuses over a million rows by default; the pixel limit decides
// instead: one column of 1,000,001 rows is drawn, scaled to GL's largest.
TEST(OurDecoder, DrawsAPngOfOverAMillionRows) {
    FixtureDir dir;
    const std::string path = dir.file("column.png");
    ASSERT_TRUE(writeBlackPng(path, 1, 1000001));
    const doubles::Call upload = uploadOf(path, libraryDecoder());
    ASSERT_EQ(upload.args.size(), 8u);
    EXPECT_EQ(upload.args.at(3), 1u);
    EXPECT_EQ(upload.args.at(4), kDoubleLargestTexture);
}

// 30000 x 30000 pixels, 900 million, far over the limit: refused from its
// header, within a memory that could not hold its pixels.
TEST_P(TextureLoaderDeath, ImageOfTooManyPixelsIsRefusedFromItsHeader) {
    const std::string path = dir.file("huge.png");
    ASSERT_TRUE(writeBlackPng(path, 30000, 30000));
    EXPECT_EXIT(
        {
            holdMemoryBelowTheirPixels();
            loadTexture(path, decoder());
        },
        testing::ExitedWithCode(kExitTextureNoPixels), testing::Matcher<const std::string&>(""));
}

// Just within the limit: 8192 x 8192 black pixels load.
TEST_P(TextureLoader, ImageOfExactlyTheMostPixelsLoads) {
    const std::string path = dir.file("largest.png");
    ASSERT_TRUE(writeBlackPng(path, kDoubleLargestTexture, kDoubleLargestTexture));
    const doubles::Call upload = uploadOf(path, decoder());
    ASSERT_EQ(upload.args.size(), 8u);
    EXPECT_EQ(upload.args.at(3), kDoubleLargestTexture);
    EXPECT_EQ(upload.args.at(4), kDoubleLargestTexture);
}

INSTANTIATE_TEST_SUITE_P(Decoders, TextureLoaderDeath, testing::ValuesIn(decoders()), rowName<Decoder>);

}  // namespace
