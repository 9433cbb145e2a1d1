// The image decoder on FreeImage: its format detection, and, for the formats
// our readers do not read, its plugins and its conversions to 24-bit
// blue-green-red, run in a child process on the file's bytes in memory.
// FreeImage 3.18 corrupts its heap on damaged PNG, JPEG, ICO and TGA files
// (the texture fuzzing and public test images found several), so PNG, JPEG,
// GIF, BMP and TGA go to our readers, and whatever FreeImage does wrong on
// the others ends in the child, as a load that failed.
#include "child_decode.h"
#include "freeimage_support.h"
#include "format_readers.h"
#include "image_decoder.h"

#include <FreeImage.h>

#include <cstdint>

namespace {
// The upload reads three bytes a pixel, blue first, from rows padded to four
// bytes: FreeImage's 24-bit layout.
constexpr unsigned kUploadBitsPerPixel = 24;

// The child's limits: as long as a large picture takes to decode many times
// over, and room for the largest picture at 8 bytes a pixel (FreeImage's
// 32-bit bitmap and its 24-bit copy) and the plugins' own work.
constexpr unsigned kChildSeconds = 10;
constexpr unsigned long long kChildBytesPerPixel = 8;
constexpr unsigned long long kChildWorkingBytes = 64ull << 20;
constexpr ChildLimits kChildLimits = {kChildSeconds, kMostTexturePixels * kChildBytesPerPixel + kChildWorkingBytes,
                                      kMostTexturePixels};

// The child's exit status when FreeImage cannot load the file or the
// answer cannot be written.
constexpr int kChildExitFailed = 1;

// Unloads the bitmap when it goes.
class Bitmap {
public:
    explicit Bitmap(FIBITMAP* bitmap) : bitmap_(bitmap) {}
    ~Bitmap() {
        if (bitmap_ != nullptr) FreeImage_Unload(bitmap_);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    FIBITMAP* get() const { return bitmap_; }

private:
    FIBITMAP* bitmap_;
};

bool tooManyPixels(unsigned width, unsigned height) {
    return static_cast<unsigned long long>(width) * height > kMostTexturePixels;
}

bool sendSize(int answer, unsigned width, unsigned height) {
    const std::uint32_t size[2] = {width, height};
    return writeToParent(answer, size, sizeof size);
}

// The reader of ours for the formats both read, or null.
const FormatReader* ourReaderOf(ImageFormat format) {
    switch (static_cast<FREE_IMAGE_FORMAT>(format)) {
    case FIF_PNG:
        return &kPngReader;
    case FIF_JPEG:
        return &kJpegReader;
    case FIF_GIF:
        return &kGifReader;
    case FIF_BMP:
        return &kBmpReader;
    case FIF_TARGA:
        return &kTgaReader;
    default:
        return nullptr;
    }
}

// The child's side: the size the header gives, where the plugin can tell it
// without the pixels, refused before a pixel is decoded; then the load, the
// 24-bit conversion and the rows.
int decodeWithFreeImage(FREE_IMAGE_FORMAT format, const FileBytes& bytes, int answer) {
    if (FreeImage_FIFSupportsNoPixels(format)) {
        const FreeImageMemory memory(bytes);
        const Bitmap header(FreeImage_LoadFromMemory(format, memory.get(), FIF_LOAD_NOPIXELS));
        if (header.get() != nullptr && tooManyPixels(FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()))) {
            return sendSize(answer, FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get())) ? 0
                                                                                                          : kChildExitFailed;
        }
    }
    const FreeImageMemory memory(bytes);
    const Bitmap loaded(FreeImage_LoadFromMemory(format, memory.get(), 0));
    if (loaded.get() == nullptr) return kChildExitFailed;
    const unsigned width = FreeImage_GetWidth(loaded.get()), height = FreeImage_GetHeight(loaded.get());
    if (tooManyPixels(width, height)) return sendSize(answer, width, height) ? 0 : kChildExitFailed;
    const bool upload = FreeImage_GetImageType(loaded.get()) == FIT_BITMAP &&
                        FreeImage_GetBPP(loaded.get()) == kUploadBitsPerPixel;
    const Bitmap converted(upload ? nullptr : freeImageTo24Bits(loaded.get()));
    FIBITMAP* const rows = upload ? loaded.get() : converted.get();
    // No 24-bit form, or no pixels: an empty picture.
    if (rows == nullptr || FreeImage_GetBits(rows) == nullptr) return sendSize(answer, 0, 0) ? 0 : kChildExitFailed;
    if (!sendSize(answer, width, height)) return kChildExitFailed;
    const std::size_t rowBytes = BgrImage::rowBytes(width);
    for (unsigned y = 0; y < height; ++y) {
        if (!writeToParent(answer, FreeImage_GetScanLine(rows, static_cast<int>(y)), rowBytes)) return kChildExitFailed;
    }
    return 0;
}

class FreeImageDecoder : public ImageDecoder {
public:
    ImageFormat formatFromContent(const FileBytes& bytes) const override { return freeImageFormatOfContent(bytes); }
    ImageFormat formatFromName(const std::string& path) const override { return freeImageFormatOfName(path); }

    // FreeImage 3.18's MNG and JNG reader never returns from a file that ends
    // early (one of eight bytes, the signature alone, is enough), so those
    // formats are not read at all rather than left to the child's time limit.
    bool canRead(ImageFormat format) const override {
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        return fif != FIF_MNG && fif != FIF_JNG && FreeImage_FIFSupportsReading(fif);
    }

    // FreeImage's formats are measured in the child, which answers with the
    // size alone when it is over the limit.
    bool headerSize(ImageFormat format, const FileBytes& bytes, ImageSize& size) const override {
        const FormatReader* ours = ourReaderOf(format);
        return ours != nullptr && ours->headerSize(bytes, size);
    }

    std::unique_ptr<DecodedImage> load(ImageFormat format, const FileBytes& bytes) const override {
        if (bytes.empty()) return nullptr;
        if (const FormatReader* ours = ourReaderOf(format)) return ours->decode(bytes);
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        return decodeInChild([&](int answer) { return decodeWithFreeImage(fif, bytes, answer); }, kChildLimits);
    }

    // Both our readers and the child answer in the upload layout.
    std::unique_ptr<DecodedImage> toUploadLayout(std::unique_ptr<DecodedImage> image) const override { return image; }
};
}  // namespace

const ImageDecoder& freeImageDecoder() {
    static const FreeImageDecoder decoder;
    return decoder;
}
