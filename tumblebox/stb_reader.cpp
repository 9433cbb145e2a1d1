// BMP and TGA through Debian's stb_image, compiled here and only here, with
// no decoder but those two built in. stb gives red-green-blue rows, top
// first, which are turned into the upload layout.
#include "format_readers.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

#include <climits>

namespace {
constexpr int kRgbChannels = 3;

// stb tries BMP and then TGA on whatever it is given; each reader only
// lets it see a file of its own kind, so that a damaged BMP is not taken
// for a TGA. Every BMP starts with "BM".
bool isBmp(const FileBytes& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

bool fitsStb(const FileBytes& bytes) { return !bytes.empty() && bytes.size() <= static_cast<std::size_t>(INT_MAX); }

bool stbHeaderSize(const FileBytes& bytes, ImageSize& size) {
    if (!fitsStb(bytes)) return false;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels)) return false;
    size = {static_cast<unsigned>(width), static_cast<unsigned>(height)};
    return true;
}

std::unique_ptr<BgrImage> stbDecode(const FileBytes& bytes) {
    if (!fitsStb(bytes)) return nullptr;
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgb = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels,
                                         kRgbChannels);
    if (rgb == nullptr) return nullptr;
    std::unique_ptr<BgrImage> image = BgrImage::allocate(static_cast<unsigned>(width), static_cast<unsigned>(height));
    for (unsigned y = 0; image != nullptr && y < image->height(); ++y) {
        const stbi_uc* from = rgb + std::size_t{y} * image->width() * kRgbChannels;
        unsigned char* to = image->rowFromTop(y);
        for (unsigned x = 0; x < image->width(); ++x) {
            to[3 * x + 0] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x + 0];
        }
    }
    stbi_image_free(rgb);
    return image;
}

bool bmpHeaderSize(const FileBytes& bytes, ImageSize& size) { return isBmp(bytes) && stbHeaderSize(bytes, size); }
bool tgaHeaderSize(const FileBytes& bytes, ImageSize& size) { return !isBmp(bytes) && stbHeaderSize(bytes, size); }
std::unique_ptr<BgrImage> decodeBmp(const FileBytes& bytes) { return isBmp(bytes) ? stbDecode(bytes) : nullptr; }
std::unique_ptr<BgrImage> decodeTga(const FileBytes& bytes) { return isBmp(bytes) ? nullptr : stbDecode(bytes); }
}  // namespace

const FormatReader kBmpReader = {bmpHeaderSize, decodeBmp};
const FormatReader kTgaReader = {tgaHeaderSize, decodeTga};
