// Paints the pincho texture region by region and saves it with FreeImage.
#include "pincho_texture.h"

#include "pincho_atlas.h"

#include <FreeImage.h>

#include <memory>

namespace pinchos {
namespace {

// The demo uploads three bytes per pixel, so the image must be 24-bit.
constexpr int kBitsPerPixel = 24;
constexpr int kBytesPerPixel = kBitsPerPixel / 8;

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// FreeImage's scan line 0 is the bottom row, which is where v = 0 lands.
void fillRect(FIBITMAP* bitmap, const PixelRect& area, Rgb colour) {
    for (int y = area.y0; y < area.y1; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = area.x0; x < area.x1; ++x) {
            BYTE* pixel = row + x * kBytesPerPixel;
            pixel[FI_RGBA_RED] = colour.red;
            pixel[FI_RGBA_GREEN] = colour.green;
            pixel[FI_RGBA_BLUE] = colour.blue;
        }
    }
}

Bitmap paintTexture() {
    Bitmap bitmap(FreeImage_Allocate(kTextureSizePx, kTextureSizePx, kBitsPerPixel,
                                     FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK));
    if (!bitmap) {
        return bitmap;
    }
    for (const RegionPaint& paint : kRegionPaints) {
        fillRect(bitmap.get(), paint.area, paint.colour);
    }
    return bitmap;
}

}  // namespace

bool writeTexture(const std::string& path) {
    const Bitmap bitmap = paintTexture();
    return bitmap && FreeImage_Save(FIF_PNG, bitmap.get(), path.c_str(), PNG_DEFAULT);
}

}  // namespace pinchos
