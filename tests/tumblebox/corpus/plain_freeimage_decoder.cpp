// FreeImage's own plugins for every format it reads, TGA included, its
// 24-bit conversions as the program's FreeImage decoder makes them, read
// from memory. The corpus comparison uses it, one file a process, and so
// does the GIF code-table test.
// PNGs are loaded without gamma correction: ours draws the stored values,
// and libpng's gamma handling moves with its security updates (Debian 12's
// 1.6.39-2+deb12u6 began correcting palettes), which would make the
// reference move under an unchanged reader of ours.
#include "plain_freeimage_decoder.h"

#include "freeimage_support.h"

#include <FreeImage.h>

namespace {
constexpr unsigned kUploadBitsPerPixel = 24;

// Owns one FreeImage bitmap and unloads it when destroyed. Copying is deleted because two owners
// would unload the same bitmap twice.
class Bitmap : public DecodedImage {
public:
    explicit Bitmap(FIBITMAP* bitmap) : bitmap_(bitmap) {}
    ~Bitmap() override { FreeImage_Unload(bitmap_); }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    unsigned width() const override { return FreeImage_GetWidth(bitmap_); }
    unsigned height() const override { return FreeImage_GetHeight(bitmap_); }
    // The bottom row comes first, and each row is padded to a multiple of 4 bytes: 3 pixels at 24
    // bits take 12 bytes, not 9.
    const unsigned char* pixels() const override { return FreeImage_GetBits(bitmap_); }
    FIBITMAP* bitmap() const { return bitmap_; }

private:
    FIBITMAP* bitmap_;
};

// Takes ownership of the bitmap. A failed load or conversion stays a null pointer, so no Bitmap is
// built around null.
std::unique_ptr<DecodedImage> wrap(FIBITMAP* bitmap) {
    if (bitmap == nullptr) return nullptr;
    return std::make_unique<Bitmap>(bitmap);
}

class PlainFreeImageDecoder : public ImageDecoder {
public:
    ImageFormat formatFromContent(const FileBytes& bytes) const override { return freeImageFormatOfContent(bytes); }
    ImageFormat formatFromName(const std::string& path) const override { return freeImageFormatOfName(path); }
    bool canRead(ImageFormat format) const override {
        return FreeImage_FIFSupportsReading(static_cast<FREE_IMAGE_FORMAT>(format));
    }
    bool headerSize(ImageFormat format, const FileBytes& bytes, ImageSize& size) const override {
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        if (bytes.empty() || !FreeImage_FIFSupportsNoPixels(fif)) return false;
        const FreeImageMemory memory(bytes);
        FIBITMAP* header = FreeImage_LoadFromMemory(fif, memory.get(), FIF_LOAD_NOPIXELS);
        if (header == nullptr) return false;
        size = {FreeImage_GetWidth(header), FreeImage_GetHeight(header)};
        FreeImage_Unload(header);
        return true;
    }
    std::unique_ptr<DecodedImage> load(ImageFormat format, const FileBytes& bytes) const override {
        if (bytes.empty()) return nullptr;
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        // Load flags are the plugin's own: PNG_IGNOREGAMMA's value means other things to others.
        const int flags = fif == FIF_PNG ? PNG_IGNOREGAMMA : 0;
        const FreeImageMemory memory(bytes);
        return wrap(FreeImage_LoadFromMemory(fif, memory.get(), flags));
    }
    std::unique_ptr<DecodedImage> toUploadLayout(std::unique_ptr<DecodedImage> image) const override {
        const auto* loaded = dynamic_cast<const Bitmap*>(image.get());
        if (loaded == nullptr) return image;
        FIBITMAP* bitmap = loaded->bitmap();
        if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == kUploadBitsPerPixel) {
            return image;
        }
        return wrap(freeImageTo24Bits(bitmap));
    }
};
}  // namespace

const ImageDecoder& plainFreeImageDecoder() {
    static const PlainFreeImageDecoder decoder;
    return decoder;
}
