// TGA, read by a small reader of our own: true-colour of 15, 16, 24 and 32
// bits, colour-mapped (8- or 16-bit indices into a map of 8-, 15-, 16-, 24-
// or 32-bit entries), grey of 8 bits and grey with alpha of 16, each plain
// or run-length, from any of the four origins; alpha is dropped. Every read
// is checked against the file's length and the pixel count against the
// texture limit before any allocation. A bad type or depth, a bad colour
// map, an index outside the map, and pixels or run-length data cut short
// are refused as damage.
#include "format_readers.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {
constexpr std::size_t kHeaderBytes = 18;
constexpr unsigned char kRightFirst = 0x10;  // descriptor bit: each row stored from the right
constexpr unsigned char kTopFirst = 0x20;    // descriptor bit: rows stored from the top
constexpr unsigned kRunLengthBit = 8;        // image types 9 to 11 are 1 to 3, run-length
constexpr unsigned kRepeatPacket = 0x80;     // a packet's count byte: one pixel repeated
constexpr unsigned kPacketCount = 0x7F;      // the packet's pixels less one

enum ImageType : unsigned { kColourMapped = 1, kTrueColour = 2, kGrey = 3 };

std::uint32_t le16(const FileBytes& b, std::size_t at) { return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8; }
bool holds(const FileBytes& b, std::uint64_t end) { return end <= b.size(); }

struct Colour {
    unsigned char blue = 0, green = 0, red = 0;
};

// How the bytes of a pixel, or of a colour-map entry, give its colour.
enum class Layout { kGrey, kGreyAlpha, kRgb555, kBgr, kBgra };

std::optional<Layout> layoutOf(unsigned bits, bool grey) {
    switch (bits) {
    case 8: return Layout::kGrey;
    case 15: return Layout::kRgb555;
    case 16: return grey ? Layout::kGreyAlpha : Layout::kRgb555;
    case 24: return Layout::kBgr;
    case 32: return Layout::kBgra;
    default: return std::nullopt;
    }
}

std::size_t bytesOf(Layout layout) {
    switch (layout) {
    case Layout::kGrey: return 1;
    case Layout::kGreyAlpha:
    case Layout::kRgb555: return 2;
    case Layout::kBgr: return 3;
    case Layout::kBgra: return 4;
    }
    return 0;
}

// Five bits widened as v * 255 / 31; the top bit, alpha or nothing, dropped.
unsigned char widen5(std::uint32_t value) { return static_cast<unsigned char>((value & 0x1Fu) * 255u / 31u); }

Colour colourAt(const unsigned char* p, Layout layout) {
    switch (layout) {
    case Layout::kGrey:
    case Layout::kGreyAlpha: return {p[0], p[0], p[0]};
    case Layout::kRgb555: {
        const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
        return {widen5(v), widen5(v >> 5), widen5(v >> 10)};
    }
    case Layout::kBgr:
    case Layout::kBgra: return {p[0], p[1], p[2]};
    }
    return {};
}

struct Header {
    unsigned width = 0;
    unsigned height = 0;
    bool runLength = false;
    bool mapped = false;
    bool topFirst = false;
    bool rightFirst = false;
    Layout layout = Layout::kBgr;   // of a pixel, or of a map entry when mapped
    std::size_t pixelBytes = 0;     // a pixel's, or an index's, bytes in the file
    std::uint32_t mapFirst = 0;     // the index of the map's first entry
    std::uint32_t mapLength = 0;    // entries
    std::uint64_t mapStart = 0;
    std::uint64_t pixelStart = 0;
};

// The header, or nothing for a file that is no TGA we read.
std::optional<Header> readHeader(const FileBytes& b) {
    // A damaged BMP is not to be taken for a TGA, which has no signature.
    if (!holds(b, kHeaderBytes) || (b[0] == 'B' && b[1] == 'M')) return std::nullopt;
    const unsigned idBytes = b[0], mapType = b[1], imageType = b[2] & ~kRunLengthBit;
    const unsigned mapEntryBits = b[7], bits = b[16];
    if (imageType < kColourMapped || imageType > kGrey || mapType > 1) return std::nullopt;
    Header header;
    header.width = le16(b, 12);
    header.height = le16(b, 14);
    header.runLength = (b[2] & kRunLengthBit) != 0;
    header.mapped = imageType == kColourMapped;
    header.topFirst = (b[17] & kTopFirst) != 0;
    header.rightFirst = (b[17] & kRightFirst) != 0;
    header.mapFirst = le16(b, 3);
    header.mapLength = le16(b, 5);
    if (header.width == 0 || header.height == 0) return std::nullopt;
    // A map beside true-colour or grey pixels is only a hint for displays,
    // skipped; a colour-mapped image needs one, of known entries.
    std::size_t mapEntryBytes = 0;
    if (mapType == 1) {
        const std::optional<Layout> entries = layoutOf(mapEntryBits, false);
        if (!entries || header.mapLength == 0) return std::nullopt;
        mapEntryBytes = bytesOf(*entries);
        if (header.mapped) header.layout = *entries;
    } else if (header.mapped) {
        return std::nullopt;
    }
    if (header.mapped) {
        if (bits != 8 && bits != 16) return std::nullopt;
        header.pixelBytes = bits / 8;
    } else {
        const std::optional<Layout> pixels = layoutOf(bits, imageType == kGrey);
        if (!pixels) return std::nullopt;
        header.layout = *pixels;
        header.pixelBytes = bytesOf(*pixels);
    }
    header.mapStart = kHeaderBytes + idBytes;
    header.pixelStart = header.mapStart + std::uint64_t{header.mapLength} * mapEntryBytes * mapType;
    return header;
}

bool withinLimit(const Header& header) { return std::uint64_t{header.width} * header.height <= kMostTexturePixels; }

// Whether the file can hold the pixels its header gives: all of them when
// stored plainly; with run-length packets, one packet of 128 pixels at the
// least. So a short file claiming a large picture is refused before its
// buffer is had.
bool mayHoldPixels(const FileBytes& b, const Header& header) {
    const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
    const std::uint64_t packets = (pixels + kPacketCount) / (kPacketCount + 1);
    const std::uint64_t pixelBytes = header.runLength ? packets * (1 + header.pixelBytes) : pixels * header.pixelBytes;
    return holds(b, header.pixelStart + pixelBytes);
}

// The colour map, entry by entry, which the file holds (mayHoldPixels).
std::vector<Colour> readMap(const FileBytes& b, const Header& header) {
    const std::size_t entryBytes = bytesOf(header.layout);
    std::vector<Colour> map(header.mapLength);
    for (std::size_t i = 0; i < map.size(); ++i) {
        map[i] = colourAt(b.data() + header.mapStart + i * entryBytes, header.layout);
    }
    return map;
}

// Puts pixels in the order the file stores them: row after row, each from
// its origin's side.
class PixelSink {
public:
    PixelSink(BgrImage& image, const Header& header) : image_(image), header_(header) {}

    bool full() const { return row_ == header_.height; }

    void put(const Colour& colour) {
        unsigned char* row = header_.topFirst ? image_.rowFromTop(row_) : image_.row(row_);
        const unsigned x = header_.rightFirst ? header_.width - 1 - column_ : column_;
        row[3 * x + 0] = colour.blue;
        row[3 * x + 1] = colour.green;
        row[3 * x + 2] = colour.red;
        if (++column_ == header_.width) {
            column_ = 0;
            ++row_;
        }
    }

private:
    BgrImage& image_;
    const Header& header_;
    unsigned row_ = 0;
    unsigned column_ = 0;
};

// The colour of the pixel stored at `at`, or nothing for an index outside
// the map.
std::optional<Colour> pixelAt(const FileBytes& b, std::size_t at, const Header& header,
                              const std::vector<Colour>& map) {
    if (!header.mapped) return colourAt(b.data() + at, header.layout);
    const std::uint32_t index = header.pixelBytes == 1 ? b[at] : le16(b, at);
    if (index < header.mapFirst || index - header.mapFirst >= map.size()) return std::nullopt;
    return map[index - header.mapFirst];
}

// Plain pixels, all there (mayHoldPixels).
bool readPlain(const FileBytes& b, const Header& header, const std::vector<Colour>& map, PixelSink& sink) {
    for (std::size_t at = static_cast<std::size_t>(header.pixelStart); !sink.full(); at += header.pixelBytes) {
        const std::optional<Colour> colour = pixelAt(b, at, header, map);
        if (!colour) return false;
        sink.put(*colour);
    }
    return true;
}

// Run-length packets, each of 1 to 128 pixels: one pixel repeated, or that
// many pixels as they are. A packet may run on into the next row, as many
// writers make them; pixels past the picture's last are ignored, as gdk-
// pixbuf's reference pictures have them, and need not be in the file. Data
// that ends before the picture's last pixel is damage.
bool readRunLength(const FileBytes& b, const Header& header, const std::vector<Colour>& map, PixelSink& sink) {
    std::size_t at = static_cast<std::size_t>(header.pixelStart);
    while (!sink.full()) {
        if (!holds(b, std::uint64_t{at} + 1)) return false;
        const unsigned packet = b[at++];
        const unsigned count = (packet & kPacketCount) + 1;
        const bool repeat = (packet & kRepeatPacket) != 0;
        for (unsigned i = 0; i < count && !sink.full(); ++i) {
            const std::size_t pixel = repeat ? at : at + i * header.pixelBytes;
            if (!holds(b, std::uint64_t{pixel} + header.pixelBytes)) return false;
            const std::optional<Colour> colour = pixelAt(b, pixel, header, map);
            if (!colour) return false;
            sink.put(*colour);
        }
        at += repeat ? header.pixelBytes : count * header.pixelBytes;
    }
    return true;
}

bool tgaHeaderSize(const FileBytes& bytes, ImageSize& size) {
    const std::optional<Header> header = readHeader(bytes);
    if (!header) return false;
    size = {header->width, header->height};
    return true;
}

std::unique_ptr<BgrImage> decodeTga(const FileBytes& bytes) {
    const std::optional<Header> header = readHeader(bytes);
    if (!header || !withinLimit(*header) || !mayHoldPixels(bytes, *header)) return nullptr;
    const std::vector<Colour> map = header->mapped ? readMap(bytes, *header) : std::vector<Colour>{};
    std::unique_ptr<BgrImage> image = BgrImage::allocate(header->width, header->height);
    if (image == nullptr) return nullptr;
    PixelSink sink(*image, *header);
    const bool read =
        header->runLength ? readRunLength(bytes, *header, map, sink) : readPlain(bytes, *header, map, sink);
    if (!read) return nullptr;
    return image;
}
}  // namespace

const FormatReader kTgaReader = {tgaHeaderSize, decodeTga};
