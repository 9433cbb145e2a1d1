// TGA through Debian's stb_image, compiled here and only here, with no
// decoder but TGA's built in. stb gives red-green-blue rows, top first,
// which are turned into the upload layout. stb reads zeros past the end of
// a file, so a file too short for the pixels its header declares is
// refused here first, as damaged, rather than drawn black.
#include "format_readers.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

namespace {
constexpr int kRgbChannels = 3;

// A damaged BMP is not to be taken for a TGA, which has no signature.
// Every BMP starts with "BM".
bool isBmp(const FileBytes& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

std::uint64_t le16(const FileBytes& b, std::size_t at) { return std::uint64_t{b[at]} | std::uint64_t{b[at + 1]} << 8; }

// A file that cannot hold its own header.
constexpr std::uint64_t kCutInItsHeader = UINT64_MAX;

// Bytes a TGA needs at the least for its pixels: all of them when stored
// plainly; with run-length packets, one packet of 128 pixels at most.
std::uint64_t tgaPixelEnd(const FileBytes& b) {
    constexpr std::size_t kHeaderBytes = 18;
    constexpr std::uint64_t kMostPacketPixels = 128, kFirstRunLengthType = 9;
    if (b.size() < kHeaderBytes) return kCutInItsHeader;
    const std::uint64_t mapBytes = b[1] == 0 ? 0 : le16(b, 5) * ((b[7] + 7u) / 8);
    const std::uint64_t pixels = le16(b, 12) * le16(b, 14), pixelBytes = (b[16] + 7u) / 8;
    const std::uint64_t start = kHeaderBytes + b[0] + mapBytes;
    if (b[2] < kFirstRunLengthType) return start + pixels * pixelBytes;
    return start + (pixels + kMostPacketPixels - 1) / kMostPacketPixels * (1 + pixelBytes);
}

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

bool tgaHeaderSize(const FileBytes& bytes, ImageSize& size) { return !isBmp(bytes) && stbHeaderSize(bytes, size); }
// stb honours a TGA's top or bottom origin but not its right one: each row
// of a file stored from the right is turned round here.
void mirrorRows(BgrImage& image) {
    for (unsigned y = 0; y < image.height(); ++y) {
        unsigned char* row = image.row(y);
        for (unsigned left = 0, right = image.width() - 1; left < right; ++left, --right) {
            for (std::size_t c = 0; c < BgrImage::kBytesPerPixel; ++c) {
                std::swap(row[BgrImage::kBytesPerPixel * left + c], row[BgrImage::kBytesPerPixel * right + c]);
            }
        }
    }
}

bool tgaFromTheRight(const FileBytes& b) {
    constexpr std::size_t kDescriptor = 17;
    constexpr unsigned char kRightOrigin = 0x10;
    return b.size() > kDescriptor && (b[kDescriptor] & kRightOrigin) != 0;
}

std::unique_ptr<BgrImage> decodeTga(const FileBytes& bytes) {
    if (isBmp(bytes) || bytes.size() < tgaPixelEnd(bytes)) return nullptr;
    std::unique_ptr<BgrImage> image = stbDecode(bytes);
    if (image != nullptr && tgaFromTheRight(bytes)) mirrorRows(*image);
    return image;
}
}  // namespace

const FormatReader kTgaReader = {tgaHeaderSize, decodeTga};
