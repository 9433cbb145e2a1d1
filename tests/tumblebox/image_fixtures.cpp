// Writers of the texture tests' image files.
#include "image_fixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <fstream>
#include <map>
#include <memory>

namespace image_fixtures {

// Builds PNG, JPEG, GIF, BMP and TGA pictures from rows of colours, either written straight to a
// path or returned as bytes, and reads a PNG back into such rows. Rows are held bottom first, so
// the writers of top-down formats walk them in reverse, while BMP and TGA take them as they stand
// unless a layout asks otherwise. Indexed pictures share paletteOf, whose numbering follows this
// ordering of colours by red, then green, then blue; pixel indices and stored colour tables agree
// because both come from that one map. The byte builders lean on small little-endian and
// big-endian appenders.
bool Rgb::operator<(const Rgb& o) const {
    return red != o.red ? red < o.red : green != o.green ? green < o.green : blue < o.blue;
}
bool Rgb::operator==(const Rgb& o) const { return red == o.red && green == o.green && blue == o.blue; }

// The width is that of the first row, and the other rows are taken to be as long. Empty rows make
// at() throw std::out_of_range.
unsigned widthOf(const Rows& rows) { return static_cast<unsigned>(rows.at(0).size()); }
unsigned heightOf(const Rows& rows) { return static_cast<unsigned>(rows.size()); }

namespace {
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A failed fopen gives a null File, for which fclose is not called; otherwise the file closes when
// the File goes out of scope, on early returns too.
File openForWriting(const std::string& path) { return File(std::fopen(path.c_str(), "wb"), std::fclose); }

// The rows' distinct colours, each numbered by its place in the order.
std::map<Rgb, unsigned> paletteOf(const Rows& rows) {
    // Numbering has to wait until the colours are collected, since a colour met later can sort
    // before earlier ones. With blue {0,0,255} met after red {255,0,0}, blue still becomes 0 and
    // red 1.
    std::map<Rgb, unsigned> palette;
    for (const auto& row : rows) {
        // emplace leaves an entry already there alone, so a repeated colour adds nothing.
        for (const Rgb& pixel : row) palette.emplace(pixel, 0);
    }
    unsigned next = 0;
    for (auto& entry : palette) entry.second = next++;
    return palette;
}

// Low byte first: 0x1234 becomes 34 12. The casts drop what lies above 16 bits.
void appendLe16(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}
void appendLe32(Bytes& out, unsigned value) {
    appendLe16(out, value & 0xFFFF);
    appendLe16(out, value >> 16);
}

// --- PNG -------------------------------------------------------------------

[[noreturn]] void pngFails(png_structp png, png_const_charp) { png_longjmp(png, 1); }

struct PngLayout {
    int colourType;
    int bitDepth;
};

// Interlaced and gamma pictures hold plain 8-bit RGB like kRgb8; what sets them apart is passed to
// writePngWith by writePng.
PngLayout layoutOf(PngKind kind) {
    switch (kind) {
    case PngKind::kRgba8: return {PNG_COLOR_TYPE_RGB_ALPHA, 8};
    case PngKind::kPalette8: return {PNG_COLOR_TYPE_PALETTE, 8};
    case PngKind::kGrey8: return {PNG_COLOR_TYPE_GRAY, 8};
    case PngKind::kGrey16: return {PNG_COLOR_TYPE_GRAY, 16};
    case PngKind::kRgb16: return {PNG_COLOR_TYPE_RGB, 16};
    case PngKind::kGrey1: return {PNG_COLOR_TYPE_GRAY, 1};
    case PngKind::kRgb8:
    case PngKind::kInterlaced:
    case PngKind::kGamma: break;
    }
    return {PNG_COLOR_TYPE_RGB, 8};
}

// One row, top-down order taken care of by the caller, in the kind's layout.
Bytes pngRow(const std::vector<Rgb>& row, PngKind kind, const std::map<Rgb, unsigned>& palette) {
    Bytes out;
    // One-bit pixels are ORed into bytes that must already exist and be zero, so the row is sized
    // first: 10 pixels take (10 + 7) / 8 = 2 bytes. The other kinds append as they go.
    if (kind == PngKind::kGrey1) out.assign((row.size() + 7) / 8, 0);
    for (std::size_t x = 0; x < row.size(); ++x) {
        const Rgb& p = row[x];
        switch (kind) {
        case PngKind::kRgba8: out.insert(out.end(), {p.red, p.green, p.blue, kHalfAlpha}); break;
        case PngKind::kPalette8: out.push_back(static_cast<unsigned char>(palette.at(p))); break;
        case PngKind::kGrey8: out.push_back(p.red); break;
        // PNG stores 16-bit samples high byte first, so the 8-bit value is the high byte and
        // kLowByte the low one.
        case PngKind::kGrey16: out.insert(out.end(), {p.red, kLowByte}); break;
        case PngKind::kRgb16: out.insert(out.end(), {p.red, kLowByte, p.green, kLowByte, p.blue, kLowByte}); break;
        case PngKind::kGrey1:
            // The leftmost pixel sits in the highest bit: pixel 10 goes to byte 1 with 0x80 >> 2 =
            // 0x20. Red alone decides, and 128 or more is white.
            if (p.red >= 128) out[x / 8] = static_cast<unsigned char>(out[x / 8] | (0x80 >> (x % 8)));
            break;
        case PngKind::kRgb8:
        case PngKind::kInterlaced:
        case PngKind::kGamma: out.insert(out.end(), {p.red, p.green, p.blue}); break;
        }
    }
    return out;
}

// Writes the header, calls `writeRows` and ends the file; false on any error.
template <typename WriteRows>
bool writePngWith(const std::string& path, unsigned width, unsigned height, PngLayout layout, bool interlaced,
                  const std::vector<png_color>& palette, WriteRows writeRows, double gamma = 0) {
    File file = openForWriting(path);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFails, nullptr);
    // Without a png struct there is no info struct either, and the null info below keeps setjmp
    // from touching a null png.
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    volatile bool written = false;  // set after the setjmp, read after a jump back
    // pngFails jumps back here when libpng reports an error. The block is then skipped, `written`
    // stays false, and the structs are still destroyed below.
    if (info != nullptr && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, file.get());
        png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);  // libpng's own limit of a million rows, lifted
        png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
                     interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        // The palette and gamma have to be set before png_write_info, which writes the chunks that
        // precede the pixels. An empty palette or a gamma of 0 leaves its chunk out.
        if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (gamma > 0) png_set_gAMA(png, info, gamma);
        png_write_info(png, info);
        writeRows(png);
        png_write_end(png, nullptr);
        written = true;
    }
    // Reached after success, after a jump back and after a failed creation alike; libpng accepts
    // null pointers here.
    png_destroy_write_struct(&png, &info);
    return written;
}
}  // namespace

// Collects the whole picture in memory, top row first, before opening the file. A kPalette8
// picture of more than 256 colours is refused before a file is created.
bool writePng(const std::string& path, const Rows& rows, PngKind kind) {
    const std::map<Rgb, unsigned> palette = paletteOf(rows);
    std::vector<png_color> colours;
    if (kind == PngKind::kPalette8) {
        if (palette.size() > 256) return false;
        // The map is walked in the order paletteOf numbered it, so a colour's place in this list
        // equals the index pngRow writes for it.
        for (const auto& entry : palette) colours.push_back({entry.first.red, entry.first.green, entry.first.blue});
    }
    std::vector<Bytes> fileRows;  // top first
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) fileRows.push_back(pngRow(*row, kind, palette));
    return writePngWith(path, widthOf(rows), heightOf(rows), layoutOf(kind), kind == PngKind::kInterlaced, colours,
                        [&](png_structp png) {
                            std::vector<png_bytep> pointers;
                            for (Bytes& row : fileRows) pointers.push_back(row.data());
                            // png_write_image takes the whole picture at once because Adam7 visits
                            // the rows in several passes; libpng does the passes itself.
                            png_write_image(png, pointers.data());
                        },
                        kind == PngKind::kGamma ? 1.0 : 0);
}

bool writeBlackPng(const std::string& path, unsigned width, unsigned height) {
    // Zero bits are black in a greyscale PNG. This one packed row is written `height` times, so
    // memory depends on the width alone, however tall the picture.
    Bytes row((width + 7) / 8, 0);
    return writePngWith(path, width, height, {PNG_COLOR_TYPE_GRAY, 1}, false, {}, [&](png_structp png) {
        for (unsigned y = 0; y < height; ++y) png_write_row(png, row.data());
    });
}

namespace {
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// That makes 33 bytes, the place where the first chunk after IHDR starts.
constexpr std::size_t kPngHeaderEnd = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR's length, type, data, CRC

// PNG's own numbers are big-endian, unlike those of GIF, BMP and TGA: 13 becomes 00 00 00 0D.
void appendBe32(Bytes& out, unsigned long value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}
}  // namespace

// Lays out length, type, data and CRC. The length counts the data alone, so an empty chunk
// declares 0 and still takes 12 bytes with a four-letter type.
Bytes pngChunk(const std::string& type, const Bytes& data) {
    Bytes out;
    appendBe32(out, static_cast<unsigned long>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence the skip of the first 4 bytes. It
    // must be computed before it is appended itself.
    const uLong crc = crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4));
    appendBe32(out, crc);
    return out;
}

// Puts the chunks right behind IHDR, ahead of whatever followed it. Input shorter than the 33
// header bytes is copied whole and the chunks go after it.
Bytes withChunksAfterHeader(const Bytes& png, const std::vector<Bytes>& chunks) {
    Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(std::min(png.size(), kPngHeaderEnd)));
    for (const Bytes& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
    if (png.size() > kPngHeaderEnd) out.insert(out.end(), png.begin() + kPngHeaderEnd, png.end());
    return out;
}

// Gives a signature and a valid IHDR, then a chunk that declares 2^30 bytes of data but is
// followed by just 16, with neither CRC nor IEND. A reader that reserves the declared length up
// front would ask for a gibibyte.
Bytes pngDeclaringAHugeChunk(const std::string& type) {
    constexpr unsigned long kGiB = 1ul << 30;
    Bytes out(std::begin(kPngSignature), std::end(kPngSignature));
    const Bytes header = {0, 0, 0, 1, 0, 0, 0, 1, 8, PNG_COLOR_TYPE_RGB, 0, 0, 0};  // 1 x 1, 8-bit colour
    const Bytes ihdr = pngChunk("IHDR", header);
    out.insert(out.end(), ihdr.begin(), ihdr.end());
    appendBe32(out, kGiB);
    out.insert(out.end(), type.begin(), type.end());
    const std::string start = "Comment";  // a keyword, then the start of the rest
    out.insert(out.end(), start.begin(), start.end());
    // The size already includes `start`, so adding 16 - 7 = 9 zeros brings the chunk's data to 16
    // bytes. The first of those zeros ends the keyword.
    out.resize(out.size() + 16 - start.size(), 0);
    return out;
}

// Compresses `piece` repeated `times` times without building the repetition in memory: the same
// input is fed again each round, and just the compressed output grows. Zero times gives a valid
// stream of no data; a failed deflateInit gives no bytes.
Bytes zlibStream(const Bytes& piece, unsigned long long times) {
    Bytes out;
    Bytes buffer(1u << 16);
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return out;
    // Runs times + 1 rounds: one per copy, then a last one at 0 that has no input and finishes the
    // stream. The exit test sits at the end of the body, so `left` is not decremented below 0.
    for (unsigned long long left = times;; --left) {
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // zlib's next_in may be declared without const; deflate just reads through it.
        stream.next_in = const_cast<Bytef*>(piece.data());
        stream.avail_in = left == 0 ? 0 : static_cast<uInt>(piece.size());
        // A completely filled buffer may mean that more output is waiting, so deflate is called
        // again until it leaves room. Leaving earlier would lose bytes at the finish.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.insert(out.end(), buffer.begin(), buffer.end() - stream.avail_out);
        } while (stream.avail_out == 0);
        if (left == 0) break;
    }
    deflateEnd(&stream);
    return out;
}

// --- JPEG ------------------------------------------------------------------

namespace {
// The manager must stay the first member: libjpeg hands back a pointer to it, and jpegFails casts
// that pointer to the whole struct to find the jump buffer.
struct JpegErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};
// libjpeg requires error_exit not to return, and its default ends the process; the jump lets
// writeJpeg return false instead.
[[noreturn]] void jpegFails(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1); }
constexpr int kJpegQuality = 95;
}  // namespace

bool writeJpeg(const std::string& path, const Rows& rows, JpegKind kind) {
    File file = openForWriting(path);
    if (!file) return false;
    const bool grey = kind == JpegKind::kGrey;
    std::vector<Bytes> fileRows;  // top first
    // Rows are turned top first here, with one byte a pixel (red) for grey and three for colour,
    // matching input_components below.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        Bytes out;
        for (const Rgb& p : *row) {
            if (grey) out.push_back(p.red);
            else out.insert(out.end(), {p.red, p.green, p.blue});
        }
        fileRows.push_back(out);
    }
    jpeg_compress_struct info{};
    JpegErrorJump error{};
    info.err = jpeg_std_error(&error.manager);
    // Must follow jpeg_std_error, which fills in the whole manager and would put the default
    // handler back.
    error.manager.error_exit = jpegFails;
    jpeg_create_compress(&info);
    volatile bool written = false;  // set after the setjmp, read after a jump back
    if (!setjmp(error.jump)) {
        jpeg_stdio_dest(&info, file.get());
        info.image_width = widthOf(rows);
        info.image_height = heightOf(rows);
        info.input_components = grey ? 1 : 3;
        info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        // The defaults depend on in_color_space, so that is set first; quality and progression
        // then adjust the defaults and would be overwritten if set before them.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, kJpegQuality, TRUE);
        if (kind == JpegKind::kProgressive) jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        for (Bytes& row : fileRows) {
            // The library takes an array of row pointers; here that array is a single pointer, so
            // one row goes in per call.
            JSAMPROW pointer = row.data();
            jpeg_write_scanlines(&info, &pointer, 1);
        }
        jpeg_finish_compress(&info);
        written = true;
    }
    // Releases the compressor after success and after a jump back alike; the file closes
    // afterwards, when `file` goes out of scope.
    jpeg_destroy_compress(&info);
    return written;
}

// --- GIF -------------------------------------------------------------------

bool writeGif(const std::string& path, const Rows& rows, bool interlaced) {
    const std::map<Rgb, unsigned> palette = paletteOf(rows);
    if (palette.size() > 256) return false;
    // A GIF colour table holds a power of two of entries, at least 2, and giflib refuses other
    // sizes. Five colours give a table of 8, its last three entries black.
    int mapSize = 2;
    while (mapSize < static_cast<int>(palette.size())) mapSize *= 2;
    std::vector<GifColorType> colours(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});
    for (const auto& entry : palette) colours[entry.second] = {entry.first.red, entry.first.green, entry.first.blue};

    int error = 0;
    // The false lets an existing file be overwritten.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    const int width = static_cast<int>(widthOf(rows)), height = static_cast<int>(heightOf(rows));
    // The && chain stops at the first failure, so a null map is not used and no image descriptor
    // follows a failed screen descriptor.
    bool ok = map != nullptr && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_OK;
    // Interlaced rows go in four passes: every 8th from 0, every 8th from 4,
    // every 4th from 2, every 2nd from 1; rows counted from the top.
    std::vector<int> order;
    // For 10 rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9. A pass whose start lies
    // beyond the height adds nothing. Without interlacing a single pass goes through the rows in
    // turn.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (int y = interlaced ? starts[pass] : 0; y < height; y += interlaced ? steps[pass] : 1) order.push_back(y);
    }
    for (int y : order) {
        std::vector<GifPixelType> line;
        // y counts from the top while `rows` starts at the bottom, so for 10 rows y = 0 reads
        // rows[9].
        for (const Rgb& p : rows[static_cast<std::size_t>(height - 1 - y)]) {
            line.push_back(static_cast<GifPixelType>(palette.at(p)));
        }
        // Once a step has failed, `ok` comes first and keeps further lines from being written.
        ok = ok && EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    // giflib keeps its own copy of the map, so this one is freed here; a null map is accepted.
    GifFreeMapObject(map);
    // The close stands before `ok` so that it runs even after a failure; the other way round, &&
    // would skip it and leave the file open.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// Assembles a GIF byte by byte around LZW codes chosen by the caller, which giflib's encoder would
// not allow. Codes are packed as given, without checking that they decode or cover width times
// height pixels; the caller supplies the clear and end codes too. The table has at most 256
// entries in GIF.
Bytes gifOfCodes(unsigned width, unsigned height, const std::vector<Rgb>& colours, unsigned minimumCodeSize,
                 const std::vector<unsigned>& codes) {
    constexpr unsigned kLongestCode = 12, kCodes = 1u << kLongestCode;
    // Four colours give 1, since 2 << 0 = 2 is too few and 2 << 1 = 4 is enough; 256 colours give
    // 7.
    unsigned tableBits = 0;  // the screen descriptor's field: 2^(field + 1) entries
    while ((2u << tableBits) < colours.size()) ++tableBits;
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    appendLe16(out, width);
    appendLe16(out, height);
    // 0x80 says that a global colour table follows; the two zeros are the background index and the
    // aspect ratio.
    out.insert(out.end(), {static_cast<unsigned char>(0x80 | tableBits), 0, 0});
    // Sized from the declared power of two, not from the colours: 5 colours still take 8 entries,
    // 24 bytes. A reader skips exactly that many, so the unused ones are written as zeros.
    Bytes table(std::size_t{3} << (tableBits + 1), 0);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        table[3 * i + 0] = colours[i].red;
        table[3 * i + 1] = colours[i].green;
        table[3 * i + 2] = colours[i].blue;
    }
    out.insert(out.end(), table.begin(), table.end());
    out.push_back(0x2C);
    appendLe32(out, 0);  // left and top
    appendLe16(out, width);
    appendLe16(out, height);
    out.push_back(0);  // no table of its own, not interlaced
    out.push_back(static_cast<unsigned char>(minimumCodeSize));
    // Each code as wide as a decoder reads it: every code but the first
    // after a clear adds a table entry, and once the next entry needs
    // another bit the codes after it are one wider, up to 12 bits.
    const unsigned clear = 1u << minimumCodeSize, end = clear + 1;
    Bytes data;
    // `next` is the number of the entry a decoder would make next. With a minimum size of 8, clear
    // is 256 and end 257, so codes start 9 bits wide and the first entry is 258. Just this number
    // is tracked, not the strings, as the width depends on nothing else.
    unsigned bits = minimumCodeSize + 1, next = clear + 2, held = 0;
    bool firstAfterClear = true;
    unsigned long long buffer = 0;
    for (const unsigned code : codes) {
        // GIF packs codes from the lowest bit up, so a new code goes above the bits still held. At
        // most 7 bits remain from the code before, which leaves ample room in 64 bits.
        buffer |= static_cast<unsigned long long>(code) << held;
        held += bits;
        while (held >= 8) {
            data.push_back(static_cast<unsigned char>(buffer));
            buffer >>= 8;
            held -= 8;
        }
        // The state changes after the code is packed, so a clear is itself written at the old
        // width and the codes after it at the starting width.
        if (code == clear) {
            bits = minimumCodeSize + 1;
            next = clear + 2;
            firstAfterClear = true;
        } else if (code != end) {
            // With a minimum size of 8, the first code after a clear adds nothing and the next 254
            // add entries 258 to 511. `next` is then 512 = 1 << 9, so the 256th code is the first
            // of 10 bits. Counting stops at 4096, and the width stays at 12 until a clear.
            if (!firstAfterClear && next < kCodes) {
                ++next;
                if (next == (1u << bits) && bits < kLongestCode) ++bits;
            }
            firstAfterClear = false;
        }
    }
    // The last bits go out in a byte of their own, its unused high bits zero.
    if (held > 0) data.push_back(static_cast<unsigned char>(buffer));
    // Image data goes in sub-blocks of a length byte and up to 255 bytes: 600 bytes become blocks
    // of 255, 255 and 90. A length of 0 would end the data, and the loop produces none.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<unsigned char>(length));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.insert(out.end(), {0, 0x3B});  // the data's end, the trailer
    return out;
}

// Gives each pixel a code of its own, its palette index, with one clear in front. No table entry
// is ever referred to, yet a decoder still makes them, so the codes widen in gifOfCodes all the
// same.
Bytes gifOfLiteralCodes(const Rows& rows, unsigned minimumCodeSize) {
    const std::map<Rgb, unsigned> palette = paletteOf(rows);
    // The table is fixed at four entries, the spare ones black; a picture of more than four
    // colours makes at() throw std::out_of_range.
    std::vector<Rgb> colours(4, Rgb{0, 0, 0});
    for (const auto& entry : palette) colours.at(entry.second) = entry.first;
    const unsigned clear = 1u << minimumCodeSize;
    std::vector<unsigned> codes = {clear};
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (const Rgb& p : *row) codes.push_back(palette.at(p));
    }
    codes.push_back(clear + 1);  // end
    return gifOfCodes(widthOf(rows), heightOf(rows), colours, minimumCodeSize, codes);
}

// --- BMP -------------------------------------------------------------------

namespace {
constexpr unsigned kBmpFileHeaderBytes = 14;
constexpr unsigned kBmpInfoHeaderBytes = 40;
constexpr unsigned kBiRgb = 0, kBiBitfields = 3;

// `extraBytes` is whatever the caller will put between these 54 bytes and the pixels: palette,
// masks or a gap. The pixel offset and file size count it, so the caller must append exactly that
// much. A 256-colour palette gives an offset of 54 + 1024 = 1078.
void appendBmpHeaders(Bytes& out, unsigned width, unsigned height, unsigned bits, unsigned extraBytes,
                      unsigned pixelBytes, unsigned compression) {
    const unsigned offset = kBmpFileHeaderBytes + kBmpInfoHeaderBytes + extraBytes;
    out.insert(out.end(), {'B', 'M'});
    appendLe32(out, offset + pixelBytes);
    appendLe32(out, 0);
    appendLe32(out, offset);
    appendLe32(out, kBmpInfoHeaderBytes);
    appendLe32(out, width);
    appendLe32(out, height);  // positive: rows from the bottom up
    appendLe16(out, 1);       // planes
    appendLe16(out, bits);
    appendLe32(out, compression);
    appendLe32(out, pixelBytes);
    appendLe32(out, 2835);  // 72 dpi, in pixels a metre
    appendLe32(out, 2835);
    // The number of palette entries used. The BmpLayout form of bmpBytes overwrites this field
    // with its own count.
    appendLe32(out, bits == 8 ? 256 : 0);
    appendLe32(out, 0);
}

unsigned bitsPerPixel(BmpKind kind) {
    switch (kind) {
    case BmpKind::kBgr24: return 24;
    case BmpKind::kBgra32: return 32;
    case BmpKind::kPalette8: return 8;
    case BmpKind::kRgb565:
    case BmpKind::kRgb555: break;
    }
    return 16;
}

// Keeps the top 5, 6 and 5 bits: {255, 128, 8} gives 31 << 11 | 32 << 5 | 1 = 0xFC01. The places
// must match the masks that bmpBytes writes.
unsigned rgb565(const Rgb& p) { return unsigned(p.red >> 3) << 11 | unsigned(p.green >> 2) << 5 | unsigned(p.blue >> 3); }
unsigned rgb555(const Rgb& p) { return unsigned(p.red >> 3) << 10 | unsigned(p.green >> 3) << 5 | unsigned(p.blue >> 3); }
}  // namespace

// The value as a reader gets it back from a field of `bits` bits: the top bits kept, then scaled
// so that a full field is 255 again. In 5 bits, 200 becomes 25, then 25 * 255 / 31 = 205, rounded
// down. `bits` must be from 1 to 8.
unsigned char widened(unsigned char value, unsigned bits) {
    return static_cast<unsigned char>((value >> (8 - bits)) * 255u / ((1u << bits) - 1));
}

Bytes bmpBytes(const Rows& rows, BmpKind kind) {
    const unsigned bits = bitsPerPixel(kind);
    const unsigned width = widthOf(rows), height = heightOf(rows);
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 9 bytes, stored in 12.
    const unsigned stride = (width * bits / 8 + 3) / 4 * 4;
    const std::map<Rgb, unsigned> palette = paletteOf(rows);
    Bytes out;
    // 256 palette entries of 4 bytes, or three 4-byte masks. The 5-5-5 kind needs neither, as that
    // is what BMP means by 16 bits without masks.
    const unsigned extra = kind == BmpKind::kPalette8 ? 256 * 4 : kind == BmpKind::kRgb565 ? 12 : 0;
    appendBmpHeaders(out, width, height, bits, extra, stride * height, kind == BmpKind::kRgb565 ? kBiBitfields : kBiRgb);
    if (kind == BmpKind::kPalette8) {
        // The table is written at its full 256 entries whatever the number of colours, to agree
        // with the header; kPalette8 therefore needs a picture of at most 256 colours.
        Bytes table(256 * 4, 0);
        for (const auto& entry : palette) {
            table[entry.second * 4 + 0] = entry.first.blue;
            table[entry.second * 4 + 1] = entry.first.green;
            table[entry.second * 4 + 2] = entry.first.red;
        }
        out.insert(out.end(), table.begin(), table.end());
    }
    if (kind == BmpKind::kRgb565) {
        // Red, green and blue masks in that order, the same places rgb565 packs into.
        appendLe32(out, 0xF800);
        appendLe32(out, 0x07E0);
        appendLe32(out, 0x001F);
    }
    for (const auto& row : rows) {  // bottom first, as BMP stores them
        Bytes line;
        for (const Rgb& p : row) {
            switch (kind) {
            case BmpKind::kBgr24: line.insert(line.end(), {p.blue, p.green, p.red}); break;
            case BmpKind::kBgra32: line.insert(line.end(), {p.blue, p.green, p.red, kHalfAlpha}); break;
            case BmpKind::kPalette8: line.push_back(static_cast<unsigned char>(palette.at(p))); break;
            case BmpKind::kRgb565: appendLe16(line, rgb565(p)); break;
            case BmpKind::kRgb555: appendLe16(line, rgb555(p)); break;
            }
        }
        line.resize(stride, 0);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

namespace {
// The number of zero bits below the mask: 5 for 0x07E0. The test for zero keeps an empty mask from
// looping forever and gives 0.
unsigned maskShift(unsigned mask) {
    unsigned shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
// The length of the lowest unbroken stretch of ones: 6 for 0x07E0, 0 for an empty mask.
unsigned maskBits(unsigned mask) {
    mask >>= maskShift(mask);
    unsigned bits = 0;
    while ((mask & 1u) != 0) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}
// A channel's 8 bits in a mask: its top bits when narrower, shifted up when wider.
unsigned packed(unsigned char value, unsigned mask) {
    // Through 0x07E0, 200 becomes 200 >> 2 = 50, then 50 << 5 = 0x640. In a 10-bit mask it becomes
    // 200 << 2 = 800, its low bits zero. An empty mask drops the channel.
    const unsigned bits = maskBits(mask);
    if (bits == 0) return 0;
    const unsigned field = bits < 8 ? value >> (8 - bits) : unsigned{value} << (bits - 8);
    return field << maskShift(mask);
}

// Rows of palette indices as RLE8 or RLE4: even rows as runs of one pixel
// each, odd rows as one literal stretch (runs where fewer than three). The
// last row ends with the picture's end alone, as encoders write it
// (FreeImage refuses an RLE8 file whose last row ends twice).
Bytes runLengthRows(const std::vector<std::vector<unsigned>>& rows, bool four) {
    Bytes out;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        const std::vector<unsigned>& row = rows[y];
        // After a 0 byte, the counts 0, 1 and 2 mean end of row, end of picture and a move, so a
        // literal stretch needs at least 3 pixels. The count is one byte, so a row may have at
        // most 255.
        if (y % 2 == 1 && row.size() >= 3) {
            out.push_back(0);
            out.push_back(static_cast<unsigned char>(row.size()));
            Bytes literal;
            for (std::size_t x = 0; x < row.size(); ++x) {
                // RLE8 stores one index a byte, RLE4 two, the first in the high half: 1 2 3 4 5
                // becomes 12 34 50. The count above is still in pixels.
                if (!four) literal.push_back(static_cast<unsigned char>(row[x]));
                else if (x % 2 == 0) literal.push_back(static_cast<unsigned char>(row[x] << 4));
                else literal.back() = static_cast<unsigned char>(literal.back() | row[x]);
            }
            // BMP pads a literal stretch to an even number of bytes; the pad is not part of the
            // count.
            if (literal.size() % 2 == 1) literal.push_back(0);
            out.insert(out.end(), literal.begin(), literal.end());
        } else {
            for (unsigned index : row) {
                out.push_back(1);
                // An RLE4 run alternates between the two halves of its byte, so the index goes in
                // both.
                out.push_back(static_cast<unsigned char>(four ? index << 4 | index : index));
            }
        }
        if (y + 1 < rows.size()) out.insert(out.end(), {0, 0});  // end of the row
    }
    out.insert(out.end(), {0, 1});  // end of the picture
    return out;
}
}  // namespace

// What a channel reads back as after `packed` has put it through a mask of that many bits: nothing
// from an empty mask, unchanged from 8 bits up, since the added low bits carry nothing.
unsigned char throughMask(unsigned char value, unsigned bits) {
    if (bits == 0) return 0;
    return bits < 8 ? widened(value, bits) : value;
}

Bytes bmpBytes(const Rows& rows, const BmpLayout& layout) {
    const unsigned width = widthOf(rows), height = heightOf(rows);
    const std::map<Rgb, unsigned> palette = paletteOf(rows);
    const bool indexed = layout.bits <= 8;
    // Compression 1 is RLE8 and 2 is RLE4. Both work on palette indices, so they need a layout of
    // 8 bits or fewer.
    const bool runLength = layout.compression == 1 || layout.compression == 2;
    // Rounds the row's bits up to whole 32-bit words, which also suits pixels smaller than a byte:
    // 10 pixels of 4 bits are 40 bits, so 8 bytes.
    const unsigned stride = (width * layout.bits + 31) / 32 * 4;
    Bytes pixels;
    std::vector<std::vector<unsigned>> indexRows;
    for (std::size_t i = 0; i < rows.size(); ++i) {  // bottom first, unless from the top
        const std::vector<Rgb>& row = rows[layout.topFirst ? rows.size() - 1 - i : i];
        Bytes line(stride, 0);
        std::vector<unsigned> indices;
        for (unsigned x = 0; x < width; ++x) {
            const Rgb& p = row[x];
            if (indexed) {
                const unsigned index = palette.at(p);
                indices.push_back(index);
                const unsigned bit = x * layout.bits;
                // The leftmost pixel takes the highest bits. With 4 bits, pixel 0 shifts by 4 and
                // pixel 1 by 0 in byte 0; with 1 bit, pixel 10 goes to byte 1, shifted by 5. The
                // index must fit in layout.bits, or it spills into its neighbours.
                line[bit / 8] = static_cast<unsigned char>(line[bit / 8] | index << (8 - layout.bits - bit % 8));
            } else if (layout.bits == 24) {
                line[3 * x] = p.blue;
                line[3 * x + 1] = p.green;
                line[3 * x + 2] = p.red;
            } else {
                // The masks pack 16-bit and 32-bit pixels whatever the compression, though they
                // are stored in the file just for compression 3. For an uncompressed layout they
                // must therefore be the ones a reader assumes.
                const unsigned value = packed(p.red, layout.masks.at(0)) | packed(p.green, layout.masks.at(1)) |
                                       packed(p.blue, layout.masks.at(2));
                for (unsigned byte = 0; byte < layout.bits / 8; ++byte) {
                    line[x * layout.bits / 8 + byte] = static_cast<unsigned char>(value >> (8 * byte));
                }
            }
        }
        indexRows.push_back(indices);
        pixels.insert(pixels.end(), line.begin(), line.end());
    }
    // The runs replace the plain pixels before the headers are made, because the header states the
    // final byte count. indexRows is already in file order.
    if (runLength) pixels = runLengthRows(indexRows, layout.compression == 2);
    const unsigned maskBytes = layout.compression == 3 ? 12 : 0;
    const unsigned paletteBytes = layout.paletteEntries * 4;
    Bytes out;
    // The gap counts as extra bytes, so the pixel offset points past it.
    appendBmpHeaders(out, width, height, layout.bits, maskBytes + paletteBytes + layout.gapBytes,
                     static_cast<unsigned>(pixels.size()), layout.compression);
    if (layout.topFirst) {
        // Bytes 22 to 25 are the height, and a negative one means that the top row comes first.
        // The two's complement of 2 is 0xFFFFFFFE.
        const unsigned negative = ~height + 1;
        for (unsigned byte = 0; byte < 4; ++byte) out[22 + byte] = static_cast<unsigned char>(negative >> (8 * byte));
    }
    // Bytes 46 to 49 are the count of colours used; this replaces the 256 or 0 that
    // appendBmpHeaders chose from the bit depth.
    const unsigned clrUsed = layout.paletteEntries;
    for (unsigned byte = 0; byte < 4; ++byte) out[46 + byte] = static_cast<unsigned char>(clrUsed >> (8 * byte));
    if (maskBytes != 0) {
        for (unsigned mask : layout.masks) appendLe32(out, mask);
    }
    Bytes table(paletteBytes, 0);
    for (const auto& entry : palette) {
        // The map runs in index order, so the first entry past a short palette means that the rest
        // are past it too. Their pixels keep indices the stored table does not cover.
        if (entry.second >= layout.paletteEntries) break;
        table[entry.second * 4 + 0] = entry.first.blue;
        table[entry.second * 4 + 1] = entry.first.green;
        table[entry.second * 4 + 2] = entry.first.red;
    }
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), layout.gapBytes, 0xEE);  // not zero, so that reading it as pixels shows
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// Declares a 24-bit picture and its full pixel size but appends no pixel bytes, so the result is
// 54 bytes long whatever the dimensions.
Bytes bmpHeaderOnly(unsigned width, unsigned height) {
    Bytes out;
    const unsigned stride = (width * 3 + 3) / 4 * 4;
    appendBmpHeaders(out, width, height, 24, 0, stride * height, kBiRgb);
    return out;
}

// --- TGA -------------------------------------------------------------------

namespace {
constexpr unsigned char kTgaTrueColour = 2, kTgaRunLengthTrueColour = 10;
// Bits of the descriptor, the header's last byte: this one says that rows run from the top, the
// next that pixels run from the right. With neither, the picture starts at the bottom left, as
// `rows` does.
constexpr unsigned char kTgaTopFirst = 0x20;
constexpr unsigned char kTgaRightFirst = 0x10;
// A packet stores its count less one in 7 bits, so 128 is the most it can hold.
constexpr std::size_t kTgaMostPacketPixels = 128;

Bytes tgaPixel(const Rgb& p, unsigned bits) {
    if (bits == 16) {
        // Five bits a channel with the top bit left 0, stored low byte first.
        const unsigned word = unsigned(p.red >> 3) << 10 | unsigned(p.green >> 3) << 5 | unsigned(p.blue >> 3);
        return {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8)};
    }
    if (bits == 32) return {p.blue, p.green, p.red, kHalfAlpha};
    return {p.blue, p.green, p.red};
}

// Run-length packets within one row: a run of equal pixels as one, the
// others as raw packets.
void appendRunLengthRow(Bytes& out, const std::vector<Rgb>& row, unsigned bits) {
    // For A A A B C C this writes 82 A, then 00 B, then 81 C: a run of three, one raw pixel, a run
    // of two. An empty row writes nothing.
    std::size_t x = 0;
    while (x < row.size()) {
        std::size_t run = 1;
        while (x + run < row.size() && run < kTgaMostPacketPixels && row[x + run] == row[x]) ++run;
        if (run > 1) {
            out.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
            const Bytes pixel = tgaPixel(row[x], bits);
            out.insert(out.end(), pixel.begin(), pixel.end());
            x += run;
            continue;
        }
        // The pixel at x is known to differ from the next or to be the last, so it is raw in
        // either case. The stretch then grows until the pixel after it starts a pair, which is
        // left for a run packet.
        std::size_t raw = 1;
        while (x + raw < row.size() && raw < kTgaMostPacketPixels &&
               !(x + raw + 1 < row.size() && row[x + raw] == row[x + raw + 1])) {
            ++raw;
        }
        out.push_back(static_cast<unsigned char>(raw - 1));
        for (std::size_t i = 0; i < raw; ++i) {
            const Bytes pixel = tgaPixel(row[x + i], bits);
            out.insert(out.end(), pixel.begin(), pixel.end());
        }
        x += raw;
    }
}
}  // namespace

Bytes tgaBytes(const Rows& rows, TgaKind kind) {
    // The first 8 of the header's 18 bytes: no image id, no colour map, then the picture type and
    // an empty colour map description.
    Bytes out = {0, 0, kind.runLength ? kTgaRunLengthTrueColour : kTgaTrueColour, 0, 0, 0, 0, 0};
    appendLe16(out, 0);  // origin
    appendLe16(out, 0);
    appendLe16(out, widthOf(rows));
    appendLe16(out, heightOf(rows));
    out.push_back(static_cast<unsigned char>(kind.bitsPerPixel));
    // The descriptor's low bits give the number of alpha bits, 8 when tgaPixel adds an alpha byte.
    const unsigned char alphaBits = kind.bitsPerPixel == 32 ? 8 : 0;
    out.push_back(static_cast<unsigned char>(alphaBits | (kind.topFirst ? kTgaTopFirst : 0)));
    Rows stored = rows;
    // Byte 17 is the descriptor just pushed. The flag and the mirrored rows belong together: a
    // reader that honours the flag gets the original picture back.
    if (kind.rightFirst) {
        out[17] = static_cast<unsigned char>(out[17] | kTgaRightFirst);
        for (auto& row : stored) std::reverse(row.begin(), row.end());
    }
    std::vector<const std::vector<Rgb>*> order;
    // These point into `stored`, which is not changed from here on. Reversing the pointers spares
    // moving the rows themselves.
    for (const auto& row : stored) order.push_back(&row);
    if (kind.topFirst) std::reverse(order.begin(), order.end());
    for (const std::vector<Rgb>* row : order) {
        if (kind.runLength) {
            appendRunLengthRow(out, *row, kind.bitsPerPixel);
            continue;
        }
        for (const Rgb& p : *row) {
            const Bytes pixel = tgaPixel(p, kind.bitsPerPixel);
            out.insert(out.end(), pixel.begin(), pixel.end());
        }
    }
    return out;
}

// A path that cannot be opened leaves the stream failed; the write then does nothing and the
// result is false.
bool writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

// Replaces `rows` after a complete read; on failure it leaves them as they were.
bool readPng(const std::string& path, Rows& rows) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must be set between the two calls: it makes libpng convert whatever the file holds to 8-bit
    // RGB, and the buffer size and stride below are computed from it.
    image.format = PNG_FORMAT_RGB;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    const std::size_t stride = PNG_IMAGE_ROW_STRIDE(image);
    rows.assign(image.height, std::vector<Rgb>(image.width));
    for (std::size_t y = 0; y < image.height; ++y) {
        const unsigned char* from = pixels.data() + y * stride;  // top first
        // Turns the file's top row into the last of `rows`, undoing the reversal in writePng.
        std::vector<Rgb>& to = rows[image.height - 1 - y];
        for (std::size_t x = 0; x < image.width; ++x) to[x] = {from[3 * x], from[3 * x + 1], from[3 * x + 2]};
    }
    return true;
}

}  // namespace image_fixtures
