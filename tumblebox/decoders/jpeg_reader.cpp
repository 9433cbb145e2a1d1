// JPEG through libjpeg-turbo, from memory, decoded as FreeImage decodes it
// by default (the fast integer transform, no smoothing of subsampled
// colour), straight into blue-green-red rows. Grey expands to grey colour;
// CMYK, as Adobe writes it (inverted), is turned into colour as FreeImage
// does. A file whose data ends early is read as FreeImage reads it, so that
// both builds draw what FreeImage draws: past the last byte comes an end
// marker, and libjpeg fills the blocks it never reached (grey, or what the
// earlier scans of a progressive file gave). What libjpeg refuses, a file
// cut in its headers among others, is refused.
#include "format_readers.h"

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

namespace {
constexpr unsigned kCmykChannels = 4;
constexpr unsigned kFullChannel = 255;
// A progressive file may hold any number of scans, each a pass over the
// whole picture; real files have at most a few dozen.
constexpr long kMostScans = 1000;

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
// Warnings, the early end of the data among them, are only messages, as
// they are to FreeImage; nothing is printed.
void ignoreMessage(j_common_ptr) {}
void ignoreWarning(j_common_ptr, int) {}

// Past the file's last byte the source supplies an end marker, as often as
// it is asked, as FreeImage's source does.
boolean supplyEndMarker(j_decompress_ptr info) {
    static const JOCTET kEndMarker[] = {0xFF, JPEG_EOI};
    info->src->next_input_byte = kEndMarker;
    info->src->bytes_in_buffer = sizeof kEndMarker;
    return TRUE;
}

// Too many scans is refused like damage, before it takes minutes.
void limitScans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->is_decompressor && decompress->input_scan_number > kMostScans) jumpOut(info);
}

// One libjpeg decompression, torn down when it goes. The error manager
// jumps back to the caller's setjmp on any error.
class JpegRead {
public:
    explicit JpegRead(const FileBytes& bytes) {
        info_.err = jpeg_std_error(&error_.manager);
        error_.manager.error_exit = jumpOut;
        error_.manager.output_message = ignoreMessage;
        error_.manager.emit_message = ignoreWarning;
        jpeg_create_decompress(&info_);
        progress_.progress_monitor = limitScans;
        info_.progress = &progress_;
        bytes_ = &bytes;
    }
    ~JpegRead() { jpeg_destroy_decompress(&info_); }
    JpegRead(const JpegRead&) = delete;
    JpegRead& operator=(const JpegRead&) = delete;

    std::jmp_buf& jump() { return error_.jump; }
    jpeg_decompress_struct& info() { return info_; }
    void readHeader() {
        jpeg_mem_src(&info_, bytes_->data(), static_cast<unsigned long>(bytes_->size()));
        info_.src->fill_input_buffer = supplyEndMarker;
        jpeg_read_header(&info_, TRUE);
    }

private:
    ErrorJump error_{};
    jpeg_decompress_struct info_{};
    jpeg_progress_mgr progress_{};
    const FileBytes* bytes_ = nullptr;
};

bool jpegHeaderSize(const FileBytes& bytes, ImageSize& size) {
    JpegRead read(bytes);
    if (setjmp(read.jump())) return false;
    read.readHeader();
    size = {read.info().image_width, read.info().image_height};
    return true;
}

bool isCmyk(const jpeg_decompress_struct& info) {
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// One inverted-CMYK row into blue-green-red: each channel times black.
void cmykToBgr(const std::vector<JSAMPLE>& cmyk, unsigned width, unsigned char* bgr) {
    for (unsigned x = 0; x < width; ++x) {
        const JSAMPLE* pixel = &cmyk[x * kCmykChannels];
        const unsigned black = pixel[3];
        bgr[3 * x + 0] = static_cast<unsigned char>(black * pixel[2] / kFullChannel);
        bgr[3 * x + 1] = static_cast<unsigned char>(black * pixel[1] / kFullChannel);
        bgr[3 * x + 2] = static_cast<unsigned char>(black * pixel[0] / kFullChannel);
    }
}

// Fills `image` and `cmykRow`, both the caller's, so that the jump back from
// a libjpeg error leaves nothing of ours behind but what the caller owns.
bool decodeInto(JpegRead& read, std::unique_ptr<BgrImage>& image, std::vector<JSAMPLE>& cmykRow) {
    jpeg_decompress_struct& info = read.info();
    if (setjmp(read.jump())) return false;
    read.readHeader();
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.out_color_space = isCmyk(info) ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    image = BgrImage::allocate(info.output_width, info.output_height);
    if (image == nullptr) return false;
    if (isCmyk(info)) cmykRow.resize(std::size_t{info.output_width} * kCmykChannels);
    while (info.output_scanline < info.output_height) {
        unsigned char* row = image->rowFromTop(info.output_scanline);
        JSAMPROW target = isCmyk(info) ? cmykRow.data() : row;
        if (jpeg_read_scanlines(&info, &target, 1) != 1) return false;
        if (isCmyk(info)) cmykToBgr(cmykRow, info.output_width, row);
    }
    jpeg_finish_decompress(&info);
    return true;
}

std::unique_ptr<BgrImage> decodeJpeg(const FileBytes& bytes) {
    JpegRead read(bytes);
    std::unique_ptr<BgrImage> image;
    std::vector<JSAMPLE> cmykRow;
    if (!decodeInto(read, image, cmykRow)) return nullptr;
    return image;
}
}  // namespace

const FormatReader kJpegReader = {jpegHeaderSize, decodeJpeg};
