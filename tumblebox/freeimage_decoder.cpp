// The image decoder on FreeImage: its format detection, its plugins and its
// conversions to 24-bit blue-green-red, reading the file's bytes from memory.
#include "format_readers.h"
#include "image_decoder.h"

#include <FreeImage.h>

namespace {
// The upload reads three bytes a pixel, blue first, from rows padded to four
// bytes: FreeImage's 24-bit layout.
constexpr unsigned kUploadBitsPerPixel = 24;

// The bytes as a FreeImage memory stream, closed when it goes. FreeImage
// only reads from it, though its call takes the data as writable.
class MemoryStream {
public:
    explicit MemoryStream(const FileBytes& bytes)
        : stream_(FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))) {}
    ~MemoryStream() {
        if (stream_ != nullptr) FreeImage_CloseMemory(stream_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FIMEMORY* get() const { return stream_; }

private:
    FIMEMORY* stream_;
};

class FreeImageBitmap : public DecodedImage {
public:
    explicit FreeImageBitmap(FIBITMAP* bitmap) : bitmap_(bitmap) {}
    ~FreeImageBitmap() override { FreeImage_Unload(bitmap_); }
    FreeImageBitmap(const FreeImageBitmap&) = delete;
    FreeImageBitmap& operator=(const FreeImageBitmap&) = delete;

    unsigned width() const override { return FreeImage_GetWidth(bitmap_); }
    unsigned height() const override { return FreeImage_GetHeight(bitmap_); }
    const unsigned char* pixels() const override { return FreeImage_GetBits(bitmap_); }
    FIBITMAP* bitmap() const { return bitmap_; }

private:
    FIBITMAP* bitmap_;
};

std::unique_ptr<DecodedImage> wrap(FIBITMAP* bitmap) {
    if (bitmap == nullptr) return nullptr;
    return std::make_unique<FreeImageBitmap>(bitmap);
}

// `step`, a bitmap made on the way, converted to 24 bits and unloaded; null
// when either conversion gives nothing.
FIBITMAP* to24BitsVia(FIBITMAP* step) {
    if (step == nullptr) return nullptr;
    FIBITMAP* colour = FreeImage_ConvertTo24Bits(step);
    FreeImage_Unload(step);
    return colour;
}

// 24-bit blue-green-red from any type FreeImage loads. 16-bit channels keep
// their high byte (ConvertTo8Bits and ConvertTo24Bits shift them down);
// other high-precision types are first scaled to a standard bitmap, and
// floating-point colour is tone-mapped. Null when FreeImage has no way.
FIBITMAP* to24Bits(FIBITMAP* bitmap) {
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP:
    case FIT_RGB16:
    case FIT_RGBA16:
        return FreeImage_ConvertTo24Bits(bitmap);
    case FIT_UINT16:
        return to24BitsVia(FreeImage_ConvertTo8Bits(bitmap));
    case FIT_RGBF:
    case FIT_RGBAF:
        return FreeImage_ToneMapping(bitmap, FITMO_DRAGO03);
    default:
        return to24BitsVia(FreeImage_ConvertToStandardType(bitmap, TRUE));
    }
}

// FreeImage 3.18's TGA plugin crashes on crafted headers (the texture
// fuzzing found several), so TGA files are decoded by our reader instead,
// which gives the same bytes for every TGA both read.
bool decodedByOurTgaReader(ImageFormat format) { return static_cast<FREE_IMAGE_FORMAT>(format) == FIF_TARGA; }

class FreeImageDecoder : public ImageDecoder {
public:
    ImageFormat formatFromContent(const FileBytes& bytes) const override {
        if (bytes.empty()) return FIF_UNKNOWN;
        const MemoryStream memory(bytes);
        return FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    }

    ImageFormat formatFromName(const std::string& path) const override {
        return FreeImage_GetFIFFromFilename(path.c_str());
    }

    // FreeImage 3.18's MNG and JNG reader never returns from a file that ends
    // early (one of eight bytes, the signature alone, is enough), so those
    // formats are not read at all: the program must not hang at start-up.
    bool canRead(ImageFormat format) const override {
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        return fif != FIF_MNG && fif != FIF_JNG && FreeImage_FIFSupportsReading(fif);
    }

    // Only the plugins that can load a header alone are asked; the others
    // are measured once loaded.
    bool headerSize(ImageFormat format, const FileBytes& bytes, ImageSize& size) const override {
        if (decodedByOurTgaReader(format)) return kTgaReader.headerSize(bytes, size);
        const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
        if (bytes.empty() || !FreeImage_FIFSupportsNoPixels(fif)) return false;
        const MemoryStream memory(bytes);
        FIBITMAP* header = FreeImage_LoadFromMemory(fif, memory.get(), FIF_LOAD_NOPIXELS);
        if (header == nullptr) return false;
        size = {FreeImage_GetWidth(header), FreeImage_GetHeight(header)};
        FreeImage_Unload(header);
        return true;
    }

    std::unique_ptr<DecodedImage> load(ImageFormat format, const FileBytes& bytes) const override {
        if (bytes.empty()) return nullptr;
        if (decodedByOurTgaReader(format)) return kTgaReader.decode(bytes);
        const MemoryStream memory(bytes);
        return wrap(FreeImage_LoadFromMemory(static_cast<FREE_IMAGE_FORMAT>(format), memory.get(), 0));
    }

    std::unique_ptr<DecodedImage> toUploadLayout(std::unique_ptr<DecodedImage> image) const override {
        // Our TGA reader decodes into the upload layout already.
        const auto* loaded = dynamic_cast<const FreeImageBitmap*>(image.get());
        if (loaded == nullptr) return image;
        FIBITMAP* bitmap = loaded->bitmap();
        if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == kUploadBitsPerPixel) {
            return image;
        }
        return wrap(to24Bits(bitmap));
    }
};
}  // namespace

const ImageDecoder& freeImageDecoder() {
    static const FreeImageDecoder decoder;
    return decoder;
}
