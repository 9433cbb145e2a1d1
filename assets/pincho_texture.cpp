// Paints the pincho texture region by region and saves it as a PNG.
#include "pincho_texture.h"

#include "pincho_atlas.h"
#include "png_file.h"

namespace pinchos {
namespace {

// The atlas counts rows up from the bottom, where v = 0 lands; the image's
// rows go down from the top.
void fillRect(png_file::Image& image, const PixelRect& area, Rgb colour) {
    for (int y = area.y0; y < area.y1; ++y) {
        const int row = image.height - 1 - y;
        for (int x = area.x0; x < area.x1; ++x) {
            std::uint8_t* pixel = png_file::pixelAt(image, x, row);
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    }
}

png_file::Image paintTexture() {
    // The demo uploads three bytes per pixel, so the image is RGB without alpha.
    png_file::Image image = png_file::blankImage(kTextureSizePx, kTextureSizePx, png_file::kRgbChannels);
    for (const RegionPaint& paint : kRegionPaints) {
        fillRect(image, paint.area, paint.colour);
    }
    return image;
}

}  // namespace

bool writeTexture(const std::string& path) { return png_file::write(path, paintTexture()); }

}  // namespace pinchos
