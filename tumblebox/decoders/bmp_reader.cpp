// BMP, read by a small reader of our own: stb_image refuses or misreads
// many valid kinds that FreeImage draws (rows from the top, RLE4 and RLE8,
// a gap before the pixels, palettes longer than needed or beside 16- and
// 24-bit pixels, bit fields of any width), and took a compression it does
// not know for none. Every read is checked against the file's length, the
// pixel count against the texture limit before any allocation, and any
// compression but none, RLE and bit fields is refused.
#include "format_readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kPixelOffsetAt = 10;
constexpr std::uint32_t kCoreHeaderBytes = 12;     // OS/2 1.x: 16-bit sides, 3-byte palette entries
constexpr std::uint32_t kShortOs2HeaderBytes = 16; // OS/2 2.x, cut after its depth
constexpr std::uint32_t kOs2HeaderBytes = 64;      // OS/2 2.x in full
constexpr std::uint32_t kInfoHeaderBytes = 40;     // Windows, and the V2 to V5 headers that extend it
constexpr std::uint32_t kHeaderWithMasksBytes = 52;
constexpr std::size_t kMostPaletteEntries = 256;

enum Compression : std::uint32_t { kNone = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };

std::uint32_t le16(const FileBytes& b, std::size_t at) { return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8; }
std::uint32_t le32(const FileBytes& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }
bool holds(const FileBytes& b, std::uint64_t end) { return end <= b.size(); }

struct Colour {
    unsigned char blue = 0, green = 0, red = 0;
};

// One colour channel of a packed pixel: its mask's place and width.
struct Channel {
    unsigned shift = 0;
    unsigned bits = 0;

    static Channel of(std::uint32_t mask) {
        Channel channel;
        if (mask == 0) return channel;
        while ((mask & 1u) == 0) {
            mask >>= 1;
            ++channel.shift;
        }
        while ((mask & 1u) != 0 && channel.bits < 32) {
            mask >>= 1;
            ++channel.bits;
        }
        return channel;
    }

    // Fewer than 8 bits widen as FreeImage widens them, v * 255 / (2^n - 1);
    // more keep their top 8.
    unsigned char from(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        const std::uint32_t value = (pixel >> shift) & (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
        if (bits >= 8) return static_cast<unsigned char>(value >> (bits - 8));
        return static_cast<unsigned char>(value * 255u / ((1u << bits) - 1));
    }
};

struct Header {
    unsigned width = 0;
    unsigned height = 0;
    bool topFirst = false;
    unsigned bits = 0;
    std::uint32_t compression = kNone;
    std::uint64_t pixelStart = 0;
    std::array<Channel, 3> channels;  // red, green, blue, for 16 and 32 bits
    std::array<Colour, kMostPaletteEntries> palette{};
};

bool knownDepth(unsigned bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// The masks a packed pixel's channels have, stated or by default.
bool readMasks(const FileBytes& b, std::uint32_t headerBytes, Header& header, std::uint64_t& afterMasks) {
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 5-5-5
    if (header.bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    const bool stated = header.compression == kBitfields || header.compression == kAlphaBitfields;
    if (stated) {
        // In the larger headers the masks are fields of their own; after
        // the 40-byte one they follow it, the alpha mask too if it has one.
        const std::uint64_t at = kFileHeaderBytes + kInfoHeaderBytes;
        if (headerBytes < kHeaderWithMasksBytes) afterMasks += header.compression == kAlphaBitfields ? 16 : 12;
        if (!holds(b, at + 12)) return false;
        for (int c = 0; c < 3; ++c) masks[c] = le32(b, at + 4 * static_cast<std::size_t>(c));
    }
    for (int c = 0; c < 3; ++c) header.channels[c] = Channel::of(masks[c]);
    return true;
}

bool readPalette(const FileBytes& b, std::uint64_t start, std::uint64_t stated, std::size_t entryBytes,
                 Header& header) {
    if (header.bits > 8) return true;  // a palette beside packed pixels is only a hint for displays
    const std::uint64_t needed = std::uint64_t{1} << header.bits;
    const std::uint64_t count = stated == 0 || stated > needed ? needed : stated;
    // A palette the file cannot hold in full gives what it holds, the rest black.
    for (std::uint64_t i = 0; i < count && holds(b, start + (i + 1) * entryBytes); ++i) {
        const std::size_t at = static_cast<std::size_t>(start + i * entryBytes);
        header.palette[i] = {b[at], b[at + 1], b[at + 2]};
    }
    return true;
}

// The headers, or nothing for a file that is no BMP we read.
std::optional<Header> readHeader(const FileBytes& b) {
    if (!holds(b, kFileHeaderBytes + 4) || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    Header header;
    header.pixelStart = le32(b, kPixelOffsetAt);
    const std::uint32_t headerBytes = le32(b, kFileHeaderBytes);
    const std::size_t at = kFileHeaderBytes;
    std::uint64_t stated = 0;
    std::size_t entryBytes = 4;
    if (headerBytes == kCoreHeaderBytes) {
        if (!holds(b, at + kCoreHeaderBytes)) return std::nullopt;
        header.width = le16(b, at + 4);
        header.height = le16(b, at + 6);
        header.bits = le16(b, at + 10);
        entryBytes = 3;
    } else if (headerBytes == kShortOs2HeaderBytes || headerBytes >= kInfoHeaderBytes) {
        if (!holds(b, at + headerBytes) || !holds(b, at + kShortOs2HeaderBytes)) return std::nullopt;
        const auto width = static_cast<std::int32_t>(le32(b, at + 4));
        const auto height = static_cast<std::int32_t>(le32(b, at + 8));
        if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
        header.width = static_cast<unsigned>(width);
        header.topFirst = height < 0;
        header.height = static_cast<unsigned>(height < 0 ? -height : height);
        header.bits = le16(b, at + 14);
        if (headerBytes >= kInfoHeaderBytes) {
            header.compression = le32(b, at + 16);
            stated = le32(b, at + 32);
        }
        // OS/2's own compressions, Huffman and 24-bit RLE, share numbers with
        // Windows' bit fields and JPEG: neither is read.
        if (headerBytes == kOs2HeaderBytes && header.compression > kRle4) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (header.width == 0 || header.height == 0 || !knownDepth(header.bits)) return std::nullopt;
    switch (header.compression) {
    case kNone: break;
    case kRle8: if (header.bits != 8 || header.topFirst) return std::nullopt; break;
    case kRle4: if (header.bits != 4 || header.topFirst) return std::nullopt; break;
    case kBitfields:
    case kAlphaBitfields: if (header.bits != 16 && header.bits != 32) return std::nullopt; break;
    default: return std::nullopt;  // JPEG, PNG, and values no BMP has
    }
    std::uint64_t paletteStart = at + headerBytes;
    if ((header.bits == 16 || header.bits == 32) && !readMasks(b, headerBytes, header, paletteStart)) return std::nullopt;
    if (!readPalette(b, paletteStart, stated, entryBytes, header)) return std::nullopt;
    return header;
}

bool withinLimit(const Header& header) {
    return std::uint64_t{header.width} * header.height <= kMostTexturePixels;
}

// Row `y` of the file, counted in the order the file stores rows.
unsigned char* storedRow(BgrImage& image, const Header& header, unsigned y) {
    return header.topFirst ? image.rowFromTop(y) : image.row(y);
}

void put(unsigned char* row, unsigned x, const Colour& colour) {
    row[3 * x + 0] = colour.blue;
    row[3 * x + 1] = colour.green;
    row[3 * x + 2] = colour.red;
}

std::uint32_t packedPixel(const unsigned char* from, unsigned bits, unsigned x) {
    switch (bits) {
    case 16: return std::uint32_t{from[2 * x]} | std::uint32_t{from[2 * x + 1]} << 8;
    case 24: return std::uint32_t{from[3 * x]} | std::uint32_t{from[3 * x + 1]} << 8 | std::uint32_t{from[3 * x + 2]} << 16;
    default:
        return std::uint32_t{from[4 * x]} | std::uint32_t{from[4 * x + 1]} << 8 | std::uint32_t{from[4 * x + 2]} << 16 |
               std::uint32_t{from[4 * x + 3]} << 24;
    }
}

void decodeRow(const unsigned char* from, const Header& header, unsigned char* to) {
    for (unsigned x = 0; x < header.width; ++x) {
        if (header.bits <= 8) {
            const unsigned perByte = 8 / header.bits;
            const unsigned shift = 8 - header.bits * (x % perByte + 1);
            put(to, x, header.palette[(from[x / perByte] >> shift) & ((1u << header.bits) - 1)]);
        } else if (header.bits == 24) {
            put(to, x, {from[3 * x], from[3 * x + 1], from[3 * x + 2]});
        } else {
            const std::uint32_t pixel = packedPixel(from, header.bits, x);
            put(to, x, {header.channels[2].from(pixel), header.channels[1].from(pixel), header.channels[0].from(pixel)});
        }
    }
}

std::unique_ptr<BgrImage> decodeUncompressed(const FileBytes& b, const Header& header) {
    const std::uint64_t rowBytes = (std::uint64_t{header.width} * header.bits + 31) / 32 * 4;
    if (!holds(b, header.pixelStart + rowBytes * header.height)) return nullptr;  // cut short: damaged
    std::unique_ptr<BgrImage> image = BgrImage::allocate(header.width, header.height);
    if (image == nullptr) return nullptr;
    for (unsigned y = 0; y < header.height; ++y) {
        decodeRow(b.data() + header.pixelStart + rowBytes * y, header, storedRow(*image, header, y));
    }
    return image;
}

// RLE8 and RLE4: runs of one index (two alternating ones in RLE4), literal
// stretches, and escapes that end a row, end the picture or move ahead.
// Pixels no run sets take the palette's first colour. Data that ends before
// the picture does is damage.
std::unique_ptr<BgrImage> decodeRunLength(const FileBytes& b, const Header& header) {
    if (!holds(b, header.pixelStart)) return nullptr;
    std::unique_ptr<BgrImage> image = BgrImage::allocate(header.width, header.height);
    if (image == nullptr) return nullptr;
    for (unsigned y = 0; y < header.height; ++y) {
        for (unsigned x = 0; x < header.width; ++x) put(image->row(y), x, header.palette[0]);
    }
    const bool four = header.compression == kRle4;
    std::size_t at = static_cast<std::size_t>(header.pixelStart);
    std::uint64_t x = 0, y = 0;  // wide enough for any run of moves within 1 GiB
    auto indexAt = [four](unsigned pair, unsigned i) { return four ? (i % 2 == 0 ? pair >> 4 : pair & 0x0Fu) : pair; };
    // The pixels a run of `count` may set in the current row.
    auto inRow = [&](unsigned count) -> unsigned {
        if (y >= header.height || x >= header.width) return 0;
        return static_cast<unsigned>(std::min<std::uint64_t>(count, header.width - x));
    };
    while (y < header.height) {
        if (!holds(b, at + 2)) return nullptr;
        const unsigned count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) {
            unsigned char* row = image->row(static_cast<unsigned>(std::min<std::uint64_t>(y, header.height - 1)));
            for (unsigned i = 0, n = inRow(count); i < n; ++i) {
                put(row, static_cast<unsigned>(x + i), header.palette[indexAt(value, i)]);
            }
            x += count;
            continue;
        }
        if (value == 0) {  // end of the row
            x = 0;
            ++y;
        } else if (value == 1) {  // end of the picture
            break;
        } else if (value == 2) {  // move right and up
            if (!holds(b, at + 2)) return nullptr;
            x += b[at];
            y += b[at + 1];
            at += 2;
        } else {  // `value` indices as they are, padded to two bytes
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (!holds(b, at + bytes)) return nullptr;
            unsigned char* row = image->row(static_cast<unsigned>(std::min<std::uint64_t>(y, header.height - 1)));
            for (unsigned i = 0, n = inRow(value); i < n; ++i) {
                put(row, static_cast<unsigned>(x + i), header.palette[four ? indexAt(b[at + i / 2], i) : b[at + i]]);
            }
            x += value;
            at += (bytes + 1) / 2 * 2;
        }
    }
    return image;
}

bool bmpHeaderSize(const FileBytes& bytes, ImageSize& size) {
    const std::optional<Header> header = readHeader(bytes);
    if (!header) return false;
    size = {header->width, header->height};
    return true;
}

std::unique_ptr<BgrImage> decodeBmp(const FileBytes& bytes) {
    const std::optional<Header> header = readHeader(bytes);
    if (!header || !withinLimit(*header)) return nullptr;
    if (header->compression == kRle8 || header->compression == kRle4) return decodeRunLength(bytes, *header);
    return decodeUncompressed(bytes, *header);
}
}  // namespace

const FormatReader kBmpReader = {bmpHeaderSize, decodeBmp};
