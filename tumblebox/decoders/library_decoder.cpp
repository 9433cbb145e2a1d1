// Our image decoder: the formats image_formats.cpp recognises, of which it
// reads PNG, JPEG, GIF, BMP and TGA with the readers in format_readers.h.
#include "format_readers.h"
#include "image_decoder.h"
#include "image_formats.h"

namespace {
// The reader of each format read, numbered as image_formats.h numbers them.
const FormatReader* readerOf(ImageFormat format) {
    static const FormatReader* const kReaders[kFormatsRead] = {&kPngReader, &kJpegReader, &kGifReader, &kBmpReader,
                                                               &kTgaReader};
    if (format < 0 || format >= kFormatsRead) return nullptr;
    return kReaders[format];
}

class LibraryDecoder : public ImageDecoder {
public:
    ImageFormat formatFromContent(const FileBytes& bytes) const override { return formatOfContent(bytes); }
    ImageFormat formatFromName(const std::string& path) const override { return formatOfName(path); }
    bool canRead(ImageFormat format) const override { return readerOf(format) != nullptr; }

    bool headerSize(ImageFormat format, const FileBytes& bytes, ImageSize& size) const override {
        return canRead(format) && readerOf(format)->headerSize(bytes, size);
    }

    std::unique_ptr<DecodedImage> load(ImageFormat format, const FileBytes& bytes) const override {
        if (!canRead(format) || bytes.empty()) return nullptr;
        return readerOf(format)->decode(bytes);
    }

    // Every reader already decodes into the upload layout.
    std::unique_ptr<DecodedImage> toUploadLayout(std::unique_ptr<DecodedImage> image) const override { return image; }
};
}  // namespace

const ImageDecoder& libraryDecoder() {
    static const LibraryDecoder decoder;
    return decoder;
}
