// Image files for the texture tests, written without FreeImage: PNG with
// libpng, JPEG with libjpeg-turbo, GIF with giflib, BMP and TGA as bytes
// built here. Pixels are given as rows from the bottom up, the order the
// texture upload takes them in.
#pragma once

#include <string>
#include <vector>

namespace image_fixtures {

struct Rgb {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    bool operator<(const Rgb& other) const;
    bool operator==(const Rgb& other) const;
};
// Pixel rows from the bottom up.
using Rows = std::vector<std::vector<Rgb>>;
using Bytes = std::vector<unsigned char>;

unsigned widthOf(const Rows& rows);
unsigned heightOf(const Rows& rows);

// The low byte of every 16-bit sample written: the high byte is the colour,
// so a decoder that rounds instead of keeping the high byte shows.
constexpr unsigned char kLowByte = 0xA5;
// The alpha of every pixel of the formats that carry one: half transparent.
constexpr unsigned char kHalfAlpha = 128;

enum class PngKind {
    kRgb8,
    kRgba8,      // with kHalfAlpha
    kPalette8,   // the rows' colours as a palette (at most 256)
    kGrey8,      // the red channel as grey
    kGrey16,     // the red channel as the high byte, kLowByte the low
    kRgb16,      // each channel as the high byte, kLowByte the low
    kGrey1,      // black below 128 in red, white from it
    kInterlaced, // kRgb8, Adam7-interlaced
    kGamma,      // kRgb8 with a gAMA chunk of 1.0: stored values meant linear
};
bool writePng(const std::string& path, const Rows& rows, PngKind kind);

// An all-black 1-bit grey PNG of that size, written row by row, so that even
// a picture of a billion pixels takes a moment and a few hundred kilobytes.
bool writeBlackPng(const std::string& path, unsigned width, unsigned height);

// One PNG chunk: its length, type, data and CRC.
Bytes pngChunk(const std::string& type, const Bytes& data);
// The PNG file `png` with `chunks` put in right after its header.
Bytes withChunksAfterHeader(const Bytes& png, const std::vector<Bytes>& chunks);
// A 1 x 1 colour PNG's signature and header, then a `type` chunk whose
// length field declares a GiB but whose data, and the file, stop 16 bytes
// in: 57 bytes, as libpng's own crasher files are.
Bytes pngDeclaringAHugeChunk(const std::string& type);
// `piece` `times` over as one zlib stream, deflated a piece at a time, so
// that a stream of a GiB of zeros takes no GiB to make.
Bytes zlibStream(const Bytes& piece, unsigned long long times = 1);

enum class JpegKind { kBaseline, kProgressive, kGrey };
bool writeJpeg(const std::string& path, const Rows& rows, JpegKind kind);

// One image of the rows' colours (at most 256), not interlaced or interlaced.
bool writeGif(const std::string& path, const Rows& rows, bool interlaced = false);

// A one-image GIF written byte by byte from the LZW codes given, its clear
// and end codes included, each as wide as a decoder reads it at that point.
// `colours` (at most 256) are its colour table, padded with black to a
// power of two.
Bytes gifOfCodes(unsigned width, unsigned height, const std::vector<Rgb>& colours, unsigned minimumCodeSize,
                 const std::vector<unsigned>& codes);

// A GIF written byte by byte with that LZW minimum code size (up to 11:
// every code 12 bits wide), each pixel a literal code after one clear, so
// that a picture of over 2046 pixels fills the code table and goes on with
// it full. The rows' colours (at most 4) are its colour table.
Bytes gifOfLiteralCodes(const Rows& rows, unsigned minimumCodeSize);

enum class BmpKind { kBgr24, kBgra32, kPalette8, kRgb565, kRgb555 };
Bytes bmpBytes(const Rows& rows, BmpKind kind);
// A channel of `bits` bits as FreeImage widens it back to 8 (and so must
// ours): the top bits of `value`, times 255, over the most they can hold.
unsigned char widened(unsigned char value, unsigned bits);
// Any BMP layout a Windows info header can state: the depth, the
// compression field (stored as given, known or not), the channel masks of
// bit fields (red, green, blue; as wide as 32 bits), the palette entries
// written (at least the colours used, for 1 to 8 bits; any number beside
// 16- or 24-bit pixels), a gap between them and the pixels, and rows from
// the top. RLE8 and RLE4 rows alternate runs and literal stretches.
struct BmpLayout {
    unsigned bits = 24;
    unsigned compression = 0;  // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, or any other value
    std::vector<unsigned> masks;
    unsigned paletteEntries = 0;
    unsigned gapBytes = 0;
    bool topFirst = false;
};
Bytes bmpBytes(const Rows& rows, const BmpLayout& layout);
// What a channel of `bits` bits holds of `value` once read back: the top
// bits widened as FreeImage widens them (fewer than 8), the value itself
// (8 or more), nothing (0).
unsigned char throughMask(unsigned char value, unsigned bits);
// Only the headers of a 24-bit BMP claiming that size: no pixels follow.
Bytes bmpHeaderOnly(unsigned width, unsigned height);

struct TgaKind {
    unsigned bitsPerPixel;  // 16 (5-5-5), 24 or 32 (with kHalfAlpha)
    bool runLength;
    bool topFirst;          // rows stored from the top (else from the bottom)
    bool rightFirst = false; // each row stored from the right
};
Bytes tgaBytes(const Rows& rows, TgaKind kind);

bool writeBytes(const std::string& path, const Bytes& bytes);

// An 8-bit PNG's pixels, read with libpng's simplified reader; false when
// it cannot be read.
bool readPng(const std::string& path, Rows& rows);

}  // namespace image_fixtures
