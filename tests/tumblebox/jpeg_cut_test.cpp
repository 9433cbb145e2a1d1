// JPEGs whose data ends early, cut by the test from JPEGs it writes itself:
// our reader must give FreeImage's answer on each. Where FreeImage draws
// one (libjpeg's source then supplies an end marker, and the decoder fills
// what is missing), ours draws the same bytes; where FreeImage refuses it,
// ours ends with status 2. Each row pins the status, and whether the
// pixels are the whole file's. The bytes of the fill are libjpeg's, and
// move with its releases (Debian testing's libjpeg-turbo fills a cut
// progressive scan otherwise than 12's and 13's), so no row pins them:
// each cut file is decoded again by libjpeg itself, with its own memory
// source and the decoding settings FreeImage uses, and the bytes compared;
// where the build has FreeImage, its own JPEG plugin decodes it too, in a
// child process (it corrupts its heap on some damaged files).
#include "image_decoder.h"
#include "image_fixtures.h"
#include "fixture_files.h"
#include "test_support.h"
#include "texture_loader.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifdef DEMOS_HAVE_FREEIMAGE
#include "bgr_image.h"
#include "child_decode.h"
#include "freeimage_support.h"

#include <FreeImage.h>
#endif

namespace {
using namespace image_fixtures;

// Where a JPEG's parts begin and end, as byte offsets.
struct JpegLayout {
    std::size_t firstTable = 0;  // the first quantisation table's marker
    std::size_t frame = 0;       // the frame header's marker
    std::vector<std::pair<std::size_t, std::size_t>> scans;  // each scan's coded data: first byte, one past its last
    std::size_t end = 0;         // the end marker
};

bool isMarker(const Bytes& bytes, std::size_t at) {
    // 0xFF 0x00 is a stuffed 0xFF in coded data; 0xD0 to 0xD7 are restarts.
    return bytes[at] == 0xFF && bytes[at + 1] != 0 && (bytes[at + 1] < 0xD0 || bytes[at + 1] > 0xD7);
}

JpegLayout layoutOf(const Bytes& bytes) {
    JpegLayout layout;
    std::size_t at = 2;  // past the start marker
    while (at + 2 <= bytes.size() && bytes[at] == 0xFF) {
        const unsigned marker = bytes[at + 1];
        if (marker == 0xD9) {
            layout.end = at;
            break;
        }
        if (at + 4 > bytes.size()) break;
        if (marker == 0xDB && layout.firstTable == 0) layout.firstTable = at;
        if (marker == 0xC0 || marker == 0xC2) layout.frame = at;
        at += 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
        if (marker == 0xDA) {
            const std::size_t data = at;
            while (at + 1 < bytes.size() && !isMarker(bytes, at)) ++at;
            layout.scans.emplace_back(data, at);
        }
    }
    return layout;
}

// Gradients and a pattern, so that every block holds detail and a missing
// block shows.
Rows picture(unsigned width, unsigned height) {
    Rows rows(height, std::vector<Rgb>(width));
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            rows[y][x] = {static_cast<unsigned char>(x * 255 / width), static_cast<unsigned char>(y * 255 / height),
                          static_cast<unsigned char>((x ^ y) * 7)};
        }
    }
    return rows;
}

enum class Source { kBaseline, kProgressive, kGrey, kLarge };

Bytes wholeJpeg(const FixtureDir& dir, Source source) {
    const std::string path = dir.file("whole.jpg");
    const bool written = source == Source::kLarge ? writeJpeg(path, picture(2048, 1024), JpegKind::kBaseline)
                         : source == Source::kProgressive ? writeJpeg(path, picture(64, 48), JpegKind::kProgressive)
                         : source == Source::kGrey        ? writeJpeg(path, picture(64, 48), JpegKind::kGrey)
                                                          : writeJpeg(path, picture(64, 48), JpegKind::kBaseline);
    EXPECT_TRUE(written);
    const std::string text = readFile(path);
    return Bytes(text.begin(), text.end());
}

std::uint64_t fnv1a(const std::vector<unsigned char>& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
}

// The rows without their padding, bottom first.
std::vector<unsigned char> unpaddedRows(const DecodedImage& image) {
    const std::size_t used = std::size_t{image.width()} * 3;
    const std::size_t stride = (used + 3) / 4 * 4;
    std::vector<unsigned char> rows;
    for (std::size_t y = 0; y < image.height(); ++y) {
        const unsigned char* row = image.pixels() + y * stride;
        rows.insert(rows.end(), row, row + used);
    }
    return rows;
}

// What the loader makes of the bytes: its status and, when drawn, the
// picture's size, rows and their digest.
struct Outcome {
    int status = -1;
    std::string picture;  // "WxH digest", empty when not drawn
    std::vector<unsigned char> rows;
};

Outcome outcomeOf(const FileBytes& bytes, const ImageDecoder& decoder) {
    Outcome outcome;
    std::unique_ptr<DecodedImage> image;
    outcome.status = decodeTexture(bytes, "cut.jpg", decoder, image);
    if (outcome.status != kTextureDecoded) return outcome;
    outcome.rows = unpaddedRows(*image);
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(fnv1a(outcome.rows)));
    outcome.picture = std::to_string(image->width()) + "x" + std::to_string(image->height()) + " " + digest;
    return outcome;
}

// libjpeg's own answer on the bytes: its memory source, which supplies an
// end marker where the data ends, its warnings no more than messages, the
// fast integer transform and no smoothing of subsampled colour, as
// FreeImage decodes; the rows bottom first in blue-green-red, or none when
// libjpeg stops on an error.
struct LibjpegError {
    jpeg_error_mgr manager;
    std::jmp_buf stop;
};

// The rows top first, in red-green-blue. They are the caller's, so that no
// object of this function's changes between setjmp and longjmp.
bool libjpegTopFirst(const FileBytes& bytes, unsigned& width, unsigned& height, std::vector<unsigned char>& rows) {
    jpeg_decompress_struct info{};
    LibjpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = [](j_common_ptr common) { std::longjmp(reinterpret_cast<LibjpegError*>(common->err)->stop, 1); };
    error.manager.emit_message = [](j_common_ptr, int) {};
    if (setjmp(error.stop) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    rows.resize(std::size_t{width} * 3 * height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.data() + std::size_t{width} * 3 * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool libjpegDecode(const FileBytes& bytes, unsigned& width, unsigned& height, std::vector<unsigned char>& rows) {
    std::vector<unsigned char> topFirst;
    if (!libjpegTopFirst(bytes, width, height, topFirst)) return false;
    const std::size_t rowBytes = std::size_t{width} * 3;
    rows.clear();
    for (std::size_t y = height; y-- > 0;) {
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned char* rgb = topFirst.data() + y * rowBytes + x * 3;
            rows.insert(rows.end(), {rgb[2], rgb[1], rgb[0]});
        }
    }
    return true;
}

#ifdef DEMOS_HAVE_FREEIMAGE
// FreeImage's JPEG plugin on the bytes, from memory, with its 24-bit
// conversion, in a child process; null when it refuses them.
std::unique_ptr<DecodedImage> freeImageJpeg(const FileBytes& bytes) {
    constexpr ChildLimits kLimits = {30, 256ull << 20, kMostTexturePixels};
    return decodeInChild(
        [&](int answer) {
            const FreeImageMemory memory(bytes);
            FIBITMAP* loaded = FreeImage_LoadFromMemory(FIF_JPEG, memory.get(), 0);
            if (loaded == nullptr) return 1;
            FIBITMAP* rows = FreeImage_GetBPP(loaded) == 24 ? loaded : freeImageTo24Bits(loaded);
            if (rows == nullptr) return 1;
            const std::uint32_t size[2] = {FreeImage_GetWidth(rows), FreeImage_GetHeight(rows)};
            if (!writeToParent(answer, size, sizeof size)) return 1;
            for (unsigned y = 0; y < size[1]; ++y) {
                const BYTE* row = FreeImage_GetScanLine(rows, static_cast<int>(y));
                if (!writeToParent(answer, row, BgrImage::rowBytes(size[0]))) return 1;
            }
            return 0;  // the child ends here: its bitmaps go with it
        },
        kLimits);
}
#endif

// The number of bytes a cut keeps, from the whole file's layout.
using CutAt = std::function<std::size_t(const JpegLayout&)>;

// Whether a drawn cut shows the whole file's pixels: so it does where only
// the end marker is missing.
enum class Pixels { kFilled, kWhole };

struct Cut {
    const char* what;
    Source source;
    CutAt length;
    int status;
    Pixels pixels;  // when drawn
};

// The coded data of scan `index`, counted from the last when negative.
const std::pair<std::size_t, std::size_t>& scanAt(const JpegLayout& layout, int index) {
    return layout.scans.at(index < 0 ? layout.scans.size() - static_cast<std::size_t>(-index)
                                     : static_cast<std::size_t>(index));
}
// `keep` bytes into scan `index`'s coded data, or `-keep` before its end.
CutAt inScan(int index, long keep) {
    return [=](const JpegLayout& layout) {
        const auto& scan = scanAt(layout, index);
        return static_cast<std::size_t>(static_cast<long>(keep < 0 ? scan.second : scan.first) + keep);
    };
}
CutAt inMiddleOfScan(int index) {
    return [=](const JpegLayout& layout) { return (scanAt(layout, index).first + scanAt(layout, index).second) / 2; };
}
CutAt afterScan(int index) {
    return [=](const JpegLayout& layout) { return scanAt(layout, index).second; };
}
// Four bytes before the coded data: in the scan's own header.
CutAt inScanHeader(int index) {
    return [=](const JpegLayout& layout) { return scanAt(layout, index).first - 4; };
}
std::size_t inFirstTable(const JpegLayout& layout) { return layout.firstTable + 10; }
std::size_t inFrameHeader(const JpegLayout& layout) { return layout.frame + 8; }
std::size_t beforeEndMarker(const JpegLayout& layout) { return layout.end; }
std::size_t beforeEndMarkersSecondByte(const JpegLayout& layout) { return layout.end + 1; }
std::size_t whole(const JpegLayout& layout) { return layout.end + 2; }

constexpr int kDrawn = kTextureDecoded, kRefused = kExitTextureUnreadable;

// 64 x 48 pixels, and 2048 x 1024 as the texture that showed the fault;
// each file's first row is the whole one. Colour is 4:2:0, so that its
// last 8 x 8 block, of chroma, covers the last 16 x 16 pixels, and only
// they differ from the whole file's (grey and progressive: the last 8 x 8).
// A missing end marker leaves the whole file's pixels.
const std::vector<Cut>& cuts() {
    static const std::vector<Cut> table = {
        {"baseline, whole", Source::kBaseline, whole, kDrawn, Pixels::kWhole},
        {"baseline, cut in its first quantisation table", Source::kBaseline, inFirstTable, kRefused, Pixels::kFilled},
        {"baseline, cut in its frame header", Source::kBaseline, inFrameHeader, kRefused, Pixels::kFilled},
        {"baseline, cut in its scan header", Source::kBaseline, inScanHeader(0), kRefused, Pixels::kFilled},
        {"baseline, cut after its headers, no coded data",
         Source::kBaseline, inScan(0, 0), kDrawn, Pixels::kFilled},
        {"baseline, cut in its first row of blocks",
         Source::kBaseline, inScan(0, 20), kDrawn, Pixels::kFilled},
        {"baseline, cut in the middle of its data",
         Source::kBaseline, inMiddleOfScan(0), kDrawn, Pixels::kFilled},
        {"baseline, cut in its last 8 x 8 block, two data bytes before its end",
         Source::kBaseline, inScan(0, -2), kDrawn, Pixels::kFilled},
        {"baseline, cut just before its end marker",
         Source::kBaseline, beforeEndMarker, kDrawn, Pixels::kWhole},
        {"baseline, cut between the end marker's two bytes",
         Source::kBaseline, beforeEndMarkersSecondByte, kDrawn, Pixels::kWhole},
        {"progressive, whole", Source::kProgressive, whole, kDrawn, Pixels::kWhole},
        {"progressive, cut in its frame header", Source::kProgressive, inFrameHeader, kRefused, Pixels::kFilled},
        {"progressive, cut in its first scan",
         Source::kProgressive, inMiddleOfScan(0), kDrawn, Pixels::kFilled},
        {"progressive, cut after its first scan", Source::kProgressive, afterScan(0), kDrawn, Pixels::kFilled},
        {"progressive, cut in its second scan's header", Source::kProgressive, inScanHeader(1), kRefused, Pixels::kFilled},
        {"progressive, cut in the middle of a later scan",
         Source::kProgressive, inMiddleOfScan(4), kDrawn, Pixels::kFilled},
        {"progressive, cut in its last scan's last 8 x 8 block",
         Source::kProgressive, inScan(-1, -2), kDrawn, Pixels::kFilled},
        {"progressive, cut just before its end marker",
         Source::kProgressive, beforeEndMarker, kDrawn, Pixels::kWhole},
        {"grey, whole", Source::kGrey, whole, kDrawn, Pixels::kWhole},
        {"grey, cut in the middle of its data", Source::kGrey, inMiddleOfScan(0), kDrawn, Pixels::kFilled},
        {"grey, cut in its last 8 x 8 block, its last data byte lost",
         Source::kGrey, inScan(0, -1), kDrawn, Pixels::kFilled},
        {"2048 x 1024, whole", Source::kLarge, whole, kDrawn, Pixels::kWhole},
        {"2048 x 1024, cut in its last 8 x 8 block",
         Source::kLarge, inScan(0, -2), kDrawn, Pixels::kFilled},
    };
    return table;
}

TEST(JpegCuts, OursDrawsWhatFreeImageDrawsAndRefusesWhatItRefuses) {
    FixtureDir dir;
    std::map<Source, Bytes> wholeFiles;
    for (const Cut& cut : cuts()) {
        SCOPED_TRACE(cut.what);
        if (wholeFiles.count(cut.source) == 0) wholeFiles[cut.source] = wholeJpeg(dir, cut.source);
        const Bytes& full = wholeFiles[cut.source];
        const JpegLayout layout = layoutOf(full);
        ASSERT_FALSE(layout.scans.empty());
        ASSERT_EQ(layout.end + 2, full.size()) << "the layout should reach the file's end marker";
        const std::size_t length = cut.length(layout);
        ASSERT_LE(length, full.size());
        const FileBytes bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));

        const Outcome ours = outcomeOf(bytes, libraryDecoder());
        EXPECT_EQ(ours.status, cut.status);
        unsigned width = 0, height = 0;
        std::vector<unsigned char> libjpegRows;
        const bool libjpegDraws = libjpegDecode(bytes, width, height, libjpegRows);
        EXPECT_EQ(ours.status == kDrawn, libjpegDraws) << "libjpeg " << (libjpegDraws ? "draws" : "refuses") << " it";
        if (ours.status == kDrawn && libjpegDraws) {
            EXPECT_EQ(ours.picture.substr(0, ours.picture.find(' ')), std::to_string(width) + "x" + std::to_string(height));
            EXPECT_TRUE(ours.rows == libjpegRows) << "the rows differ from libjpeg's own";
        }
        if (cut.status == kDrawn && cut.pixels == Pixels::kWhole) {
            const Outcome wholeFile = outcomeOf(FileBytes(full.begin(), full.end()), libraryDecoder());
            EXPECT_TRUE(ours.rows == wholeFile.rows) << "not the whole file's pixels";
        } else if (cut.status == kDrawn) {
            const Outcome wholeFile = outcomeOf(FileBytes(full.begin(), full.end()), libraryDecoder());
            EXPECT_FALSE(ours.rows == wholeFile.rows) << "the cut should show, as libjpeg's fill";
        }
#ifdef DEMOS_HAVE_FREEIMAGE
        // The program's FreeImage decoder hands JPEGs to ours.
        const Outcome program = outcomeOf(bytes, freeImageDecoder());
        EXPECT_EQ(program.status, ours.status);
        EXPECT_EQ(program.picture, ours.picture);
        const std::unique_ptr<DecodedImage> reference = freeImageJpeg(bytes);
        if (reference == nullptr) {
            EXPECT_EQ(ours.status, kRefused) << "FreeImage refuses it";
        } else {
            EXPECT_EQ(ours.status, kDrawn) << "FreeImage draws it";
            EXPECT_EQ(ours.picture.substr(0, ours.picture.find(' ')),
                      std::to_string(reference->width()) + "x" + std::to_string(reference->height()));
            EXPECT_TRUE(ours.rows == unpaddedRows(*reference)) << "the rows differ from FreeImage's";
        }
#endif
    }
}

}  // namespace
