// PNG through libpng, from memory. Every depth and colour type becomes 8-bit
// blue-green-red: palettes and grey expanded, alpha dropped, 16-bit channels
// cut to their high byte. A gamma the file states is not applied: the
// stored values are drawn, as FreeImage uploads them. No ancillary chunk is
// read: only the pixels are drawn.
#include "format_readers.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {
// libpng refuses more than a million rows or columns by default; the
// texture loader's own pixel limit decides instead, so that a 1 x 67,108,864
// image within it is drawn. PNG's own largest side is 2^31 - 1.
constexpr png_uint_32 kPngLargestSide = 0x7FFFFFFF;

// Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped unread, and
// so never allocated, inflated or kept: none of them changes the pixels we
// ask for (no gamma, colour profile, background or significant bits is
// applied). libpng would otherwise allocate, and clear, whatever length a
// text, suggested-palette or calibration chunk declares, a GiB in 57
// bytes: its chunk size limit (png_set_chunk_malloc_max, 8,000,000 bytes by
// default) is only a warning when reading, and making its warnings errors
// would refuse PNGs that have long been drawn for a doubtful profile or a
// chunk out of place. Skipping reads a chunk a KiB at a time, so a long one
// costs time, not memory, and a short file ends at its end.
void skipEveryAncillaryChunk(png_structp png) {
    constexpr int kEveryChunkLibpngMayIgnore = -1;
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, kEveryChunkLibpngMayIgnore);
}

struct MemoryReader {
    const FileBytes* bytes;
    std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->bytes->size() - reader->offset < length) png_error(png, "truncated");
    if (length == 0) return;
    std::memcpy(out, reader->bytes->data() + reader->offset, length);
    reader->offset += length;
}

[[noreturn]] void jumpOut(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

// One libpng read, torn down when it goes.
class PngRead {
public:
    explicit PngRead(const FileBytes& bytes) : reader_{&bytes, 0} {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOut, ignoreWarning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
        if (info_ != nullptr) {
            png_set_read_fn(png_, &reader_, readFromMemory);
            png_set_user_limits(png_, kPngLargestSide, kPngLargestSide);
            skipEveryAncillaryChunk(png_);
        }
    }
    ~PngRead() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;

    bool ready() const { return info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    MemoryReader reader_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// libpng's transformations that turn any PNG into 8-bit blue-green-red.
void askForBgr(png_structp png, png_infop info) {
    const png_byte colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

bool pngHeaderSize(const FileBytes& bytes, ImageSize& size) {
    PngRead read(bytes);
    if (!read.ready()) return false;
    if (setjmp(png_jmpbuf(read.png()))) return false;
    png_read_info(read.png(), read.info());
    size = {png_get_image_width(read.png(), read.info()), png_get_image_height(read.png(), read.info())};
    return true;
}

// The rows as libpng fills them, top first, pointing into `image` from its
// last row up.
std::vector<png_bytep> rowsTopFirst(BgrImage& image) {
    std::vector<png_bytep> rows(image.height());
    for (unsigned y = 0; y < image.height(); ++y) rows[y] = image.rowFromTop(y);
    return rows;
}

// Fills `image`, allocated by the caller so that the jump back from a libpng
// error leaves nothing of ours behind but what the caller owns.
bool decodeInto(PngRead& read, std::unique_ptr<BgrImage>& image, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(read.png()))) return false;
    png_read_info(read.png(), read.info());
    askForBgr(read.png(), read.info());
    const unsigned width = png_get_image_width(read.png(), read.info());
    const unsigned height = png_get_image_height(read.png(), read.info());
    if (png_get_rowbytes(read.png(), read.info()) != std::size_t{width} * BgrImage::kBytesPerPixel) return false;
    image = BgrImage::allocate(width, height);
    if (image == nullptr) return false;
    rows = rowsTopFirst(*image);
    png_read_image(read.png(), rows.data());
    png_read_end(read.png(), nullptr);
    return true;
}

std::unique_ptr<BgrImage> decodePng(const FileBytes& bytes) {
    PngRead read(bytes);
    if (!read.ready()) return nullptr;
    std::unique_ptr<BgrImage> image;
    std::vector<png_bytep> rows;
    if (!decodeInto(read, image, rows)) return nullptr;
    return image;
}
}  // namespace

const FormatReader kPngReader = {pngHeaderSize, decodePng};
