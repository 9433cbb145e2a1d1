// BMP and TGA through Debian's stb_image, compiled here and only here, with
// no decoder but those two built in. stb gives red-green-blue rows, top
// first, which are turned into the upload layout. stb reads zeros past the
// end of a file, so a file too short for the pixels its header declares is
// refused here first, as damaged, rather than drawn black.
#include "format_readers.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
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

// stb tries BMP and then TGA on whatever it is given; each reader only
// lets it see a file of its own kind, so that a damaged BMP is not taken
// for a TGA. Every BMP starts with "BM".
bool isBmp(const FileBytes& bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

std::uint64_t le16(const FileBytes& b, std::size_t at) { return std::uint64_t{b[at]} | std::uint64_t{b[at + 1]} << 8; }
std::uint64_t le32(const FileBytes& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
std::uint64_t magnitude32(std::uint64_t value) { return value & 0x80000000u ? 0x100000000u - value : value; }

// A file that cannot hold its own header.
constexpr std::uint64_t kCutInItsHeader = UINT64_MAX;

// Bytes a BMP's uncompressed rows take after its headers (0 for the kinds
// stb refuses itself).
std::uint64_t bmpPixelEnd(const FileBytes& b) {
    constexpr std::size_t kCoreHeaderEnd = 26, kInfoHeaderEnd = 34;
    constexpr std::uint64_t kCoreHeaderBytes = 12, kUncompressed = 0, kBitfields = 3;
    if (b.size() < kCoreHeaderEnd) return kCutInItsHeader;
    std::uint64_t width = 0, height = 0, bits = 0;
    if (le32(b, 14) == kCoreHeaderBytes) {
        width = le16(b, 18);
        height = le16(b, 20);
        bits = le16(b, 24);
    } else {
        if (b.size() < kInfoHeaderEnd) return kCutInItsHeader;
        const std::uint64_t compression = le32(b, 30);
        if (compression != kUncompressed && compression != kBitfields) return 0;
        width = magnitude32(le32(b, 18));
        height = magnitude32(le32(b, 22));  // negative for rows from the top
        bits = le16(b, 28);
    }
    // stb refuses sides over 2^24 itself; below it the sum cannot overflow.
    constexpr std::uint64_t kStbLongestSide = 1u << 24;
    if (width > kStbLongestSide || height > kStbLongestSide) return 0;
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    return le32(b, 10) + rowBytes * height;
}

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

// The channels of a 16-bit BMP, as many bits as they have: 5-5-5, unless
// its masks say 5-6-5. Empty for any other BMP.
std::vector<unsigned> sixteenBitChannels(const FileBytes& b) {
    constexpr std::size_t kInfoHeaderEnd = 34, kMasksEnd = 66;
    constexpr std::uint64_t kInfoHeaderBytes = 40, kBitfields = 3, kGreen6 = 0x07E0;
    if (b.size() < kInfoHeaderEnd || le32(b, 14) < kInfoHeaderBytes || le16(b, 28) != 16) return {};
    const bool sixBitGreen = le32(b, 30) == kBitfields && b.size() >= kMasksEnd && le32(b, 58) == kGreen6;
    return {5, sixBitGreen ? 6u : 5u, 5};  // red, green, blue
}

// stb widens an n-bit channel by repeating its bits; FreeImage, whose bytes
// ours must match, by v * 255 / (2^n - 1). The n bits are stb's top ones.
void widenAsFreeImage(BgrImage& image, const std::vector<unsigned>& rgbBits) {
    unsigned char widened[3][256];
    for (std::size_t c = 0; c < 3; ++c) {
        const unsigned bits = rgbBits[2 - c];  // the image holds blue first
        const unsigned most = (1u << bits) - 1;
        for (unsigned value = 0; value < 256; ++value) {
            widened[c][value] = static_cast<unsigned char>((value >> (8 - bits)) * 255 / most);
        }
    }
    for (unsigned y = 0; y < image.height(); ++y) {
        unsigned char* row = image.row(y);
        for (std::size_t i = 0; i < std::size_t{image.width()} * 3; ++i) row[i] = widened[i % 3][row[i]];
    }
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

bool bmpHeaderSize(const FileBytes& bytes, ImageSize& size) { return isBmp(bytes) && stbHeaderSize(bytes, size); }
bool tgaHeaderSize(const FileBytes& bytes, ImageSize& size) { return !isBmp(bytes) && stbHeaderSize(bytes, size); }
std::unique_ptr<BgrImage> decodeBmp(const FileBytes& bytes) {
    if (!isBmp(bytes) || bytes.size() < bmpPixelEnd(bytes)) return nullptr;
    std::unique_ptr<BgrImage> image = stbDecode(bytes);
    const std::vector<unsigned> channels = sixteenBitChannels(bytes);
    if (image != nullptr && !channels.empty()) widenAsFreeImage(*image, channels);
    return image;
}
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

const FormatReader kBmpReader = {bmpHeaderSize, decodeBmp};
const FormatReader kTgaReader = {tgaHeaderSize, decodeTga};
