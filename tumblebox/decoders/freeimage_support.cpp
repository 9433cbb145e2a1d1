// FreeImage's bitmaps of any type turned into the 24-bit blue-green-red the
// upload takes, as the program's FreeImage decoder and the tests' plain one
// both make them.
#include "freeimage_support.h"

namespace {
// `step`, a bitmap made on the way, converted to 24 bits and unloaded; null
// when either conversion gives nothing.
FIBITMAP* to24BitsVia(FIBITMAP* step) {
    if (step == nullptr) return nullptr;
    FIBITMAP* colour = FreeImage_ConvertTo24Bits(step);
    FreeImage_Unload(step);
    return colour;
}
}  // namespace

// ConvertTo8Bits and ConvertTo24Bits shift 16-bit channels down to their
// high byte.
ImageFormat freeImageFormatOfContent(const FileBytes& bytes) {
    if (bytes.empty()) return FIF_UNKNOWN;
    const FreeImageMemory memory(bytes);
    return FreeImage_GetFileTypeFromMemory(memory.get(), 0);
}

ImageFormat freeImageFormatOfName(const std::string& path) { return FreeImage_GetFIFFromFilename(path.c_str()); }

FIBITMAP* freeImageTo24Bits(FIBITMAP* bitmap) {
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

