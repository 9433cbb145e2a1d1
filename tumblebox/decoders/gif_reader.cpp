// GIF, read by a small reader of our own: the first image of the file, at
// its own size, as FreeImage loads a GIF by default, its indices looked up
// in the image's colour table or else the file's; an index past the table
// is black. giflib refuses an LZW minimum code size over 8, which the
// format allows up to 11 (a file whose codes are all 12 bits wide, every
// one of the 4096 in use, is valid), so it is not used. Every read is
// checked against the file's length; data that ends before the last pixel,
// or a code the table does not hold yet, is damage.
#include "format_readers.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace {
constexpr std::size_t kSignatureBytes = 6;
constexpr std::size_t kScreenBytes = 7;
constexpr std::size_t kImageDescriptorBytes = 10;  // its introducer included
constexpr unsigned char kExtension = 0x21, kImage = 0x2C;  // any other record (the trailer, 0x3B) ends the file
constexpr unsigned char kHasColourTable = 0x80, kInterlaced = 0x40, kColourTableSize = 0x07;
constexpr unsigned kLongestCode = 12;  // bits
constexpr unsigned kCodes = 1u << kLongestCode;
constexpr unsigned kLargestMinimumCodeSize = kLongestCode - 1;

// Interlaced rows come in four passes: every 8th from 0, every 8th from 4,
// every 4th from 2, every 2nd from 1.
constexpr unsigned kPassStart[] = {0, 4, 2, 1};
constexpr unsigned kPassStep[] = {8, 8, 4, 2};

unsigned le16(const FileBytes& b, std::size_t at) { return unsigned{b[at]} | unsigned{b[at + 1]} << 8; }

struct ColourTable {
    std::size_t at = 0;     // where its entries start in the file
    unsigned entries = 0;   // none when the file has no table
};

struct FirstImage {
    unsigned width = 0;
    unsigned height = 0;
    bool interlaced = false;
    ColourTable colours;
    std::size_t dataAt = 0;  // the LZW minimum code size, then the data's sub-blocks
};

// A colour table of 2^(size + 1) entries at `at`, if the file holds it.
bool readColourTable(const FileBytes& b, std::size_t& at, unsigned flags, ColourTable& table) {
    if ((flags & kHasColourTable) == 0) return true;
    table.at = at;
    table.entries = 2u << (flags & kColourTableSize);
    at += std::size_t{3} * table.entries;
    return at <= b.size();
}

// Skips a run of sub-blocks up to and past its empty one.
bool skipSubBlocks(const FileBytes& b, std::size_t& at) {
    while (at < b.size()) {
        const std::size_t length = b[at++];
        if (length == 0) return true;
        at += length;
    }
    return false;
}

// The headers up to the first image's data, or nothing for a file that is
// no GIF, holds no image or ends in its headers.
std::optional<FirstImage> readHeaders(const FileBytes& b) {
    if (b.size() < kSignatureBytes + kScreenBytes || b[0] != 'G' || b[1] != 'I' || b[2] != 'F') return std::nullopt;
    std::size_t at = kSignatureBytes + kScreenBytes;
    ColourTable fileColours;
    if (!readColourTable(b, at, b[kSignatureBytes + 4], fileColours)) return std::nullopt;
    while (at < b.size()) {
        const unsigned char record = b[at];
        if (record == kExtension) {
            at += 2;  // the introducer and the label
            if (!skipSubBlocks(b, at)) return std::nullopt;
            continue;
        }
        if (record != kImage || at + kImageDescriptorBytes > b.size()) return std::nullopt;  // the trailer, or no record
        FirstImage image;
        image.width = le16(b, at + 5);
        image.height = le16(b, at + 7);
        const unsigned flags = b[at + 9];
        image.interlaced = (flags & kInterlaced) != 0;
        at += kImageDescriptorBytes;
        image.colours = fileColours;
        if ((flags & kHasColourTable) != 0 && !readColourTable(b, at, flags, image.colours)) return std::nullopt;
        if (at >= b.size()) return std::nullopt;
        image.dataAt = at;
        return image;
    }
    return std::nullopt;
}

// The bits of the image data's sub-blocks, lowest first.
class CodeReader {
public:
    CodeReader(const FileBytes& bytes, std::size_t firstBlock) : bytes_(bytes), at_(firstBlock) {}

    // The next code of `bits` bits; false when the data ends first.
    bool next(unsigned bits, unsigned& code) {
        while (held_ < bits) {
            if (left_ == 0 && !nextBlock()) return false;
            buffer_ |= std::uint32_t{bytes_[at_++]} << held_;
            held_ += 8;
            --left_;
        }
        code = buffer_ & ((1u << bits) - 1);
        buffer_ >>= bits;
        held_ -= bits;
        return true;
    }

private:
    bool nextBlock() {
        if (ended_ || at_ >= bytes_.size()) return false;
        left_ = bytes_[at_++];
        if (left_ == 0 || at_ + left_ > bytes_.size()) {
            ended_ = true;  // the data's end, or a block the file cannot hold
            return false;
        }
        return true;
    }

    const FileBytes& bytes_;
    std::size_t at_;
    std::size_t left_ = 0;
    std::uint32_t buffer_ = 0;
    unsigned held_ = 0;
    bool ended_ = false;
};

// Where each decoded pixel goes: rows in the order the file stores them.
class PixelSink {
public:
    PixelSink(BgrImage& image, const FileBytes& bytes, const FirstImage& first) : image_(image), bytes_(bytes),
                                                                                  colours_(first.colours) {
        for (unsigned pass = 0; pass < (first.interlaced ? 4u : 1u); ++pass) {
            const unsigned start = first.interlaced ? kPassStart[pass] : 0, step = first.interlaced ? kPassStep[pass] : 1;
            for (unsigned y = start; y < first.height; y += step) rows_.push_back(y);
        }
        row_ = image_.rowFromTop(rows_[0]);
    }

    bool full() const { return y_ == rows_.size(); }

    void put(unsigned index) {
        if (full()) return;  // data past the last pixel is ignored
        if (index < colours_.entries) {
            const std::size_t at = colours_.at + 3 * std::size_t{index};
            row_[3 * x_ + 0] = bytes_[at + 2];
            row_[3 * x_ + 1] = bytes_[at + 1];
            row_[3 * x_ + 2] = bytes_[at + 0];
        }
        if (++x_ < image_.width()) return;
        x_ = 0;
        if (++y_ < rows_.size()) row_ = image_.rowFromTop(rows_[y_]);
    }

private:
    BgrImage& image_;
    const FileBytes& bytes_;
    ColourTable colours_;
    std::vector<unsigned> rows_;
    unsigned char* row_ = nullptr;
    unsigned x_ = 0;
    std::size_t y_ = 0;
};

// LZW with a table of 4096 codes at most; once full, codes go on as they
// are until a clear code (the deferred clear).
bool decodeLzw(const FileBytes& b, const FirstImage& first, PixelSink& sink) {
    const unsigned minimumCodeSize = b[first.dataAt];
    if (minimumCodeSize == 0 || minimumCodeSize > kLargestMinimumCodeSize) return false;
    const unsigned clear = 1u << minimumCodeSize, end = clear + 1;
    std::vector<std::uint16_t> prefix(kCodes), firstOf(kCodes), length(kCodes);
    std::vector<unsigned char> suffix(kCodes);
    for (unsigned code = 0; code < clear; ++code) {
        suffix[code] = static_cast<unsigned char>(code);
        firstOf[code] = static_cast<std::uint16_t>(code);
        length[code] = 1;
    }
    std::vector<unsigned char> string(kCodes);
    CodeReader reader(b, first.dataAt + 1);
    unsigned bits = minimumCodeSize + 1, next = clear + 2, code = 0;
    constexpr unsigned kNone = kCodes;  // no previous code: the first after a clear
    unsigned previous = kNone;
    while (!sink.full()) {
        if (!reader.next(bits, code) || code == end) return false;  // ended before the last pixel
        if (code == clear) {
            bits = minimumCodeSize + 1;
            next = clear + 2;
            previous = kNone;
            continue;
        }
        const bool known = code < clear || (code > end && code < next);
        if (!known && !(previous != kNone && code == next && next < kCodes)) return false;
        if (previous != kNone && next < kCodes) {
            // The new entry: the previous string and the first index of this one.
            prefix[next] = static_cast<std::uint16_t>(previous);
            suffix[next] = static_cast<unsigned char>(known ? firstOf[code] : firstOf[previous]);
            firstOf[next] = firstOf[previous];
            length[next] = static_cast<std::uint16_t>(length[previous] + 1);
            ++next;
            if (next == (1u << bits) && bits < kLongestCode) ++bits;
        }
        // The string, written from its end back, then put out from its start.
        const unsigned count = length[code];
        for (unsigned i = count, walk = code; i > 0; --i, walk = prefix[walk]) string[i - 1] = suffix[walk];
        for (unsigned i = 0; i < count; ++i) sink.put(string[i]);
        previous = code;
    }
    return true;
}

bool gifHeaderSize(const FileBytes& bytes, ImageSize& size) {
    const std::optional<FirstImage> first = readHeaders(bytes);
    if (!first) return false;
    size = {first->width, first->height};
    return true;
}

std::unique_ptr<BgrImage> decodeGif(const FileBytes& bytes) {
    const std::optional<FirstImage> first = readHeaders(bytes);
    if (!first || first->width == 0 || first->height == 0) return nullptr;
    if (std::uint64_t{first->width} * first->height > kMostTexturePixels) return nullptr;
    std::unique_ptr<BgrImage> image = BgrImage::allocate(first->width, first->height);
    if (image == nullptr) return nullptr;
    PixelSink sink(*image, bytes, *first);
    if (!decodeLzw(bytes, *first, sink)) return nullptr;
    return image;
}
}  // namespace

const FormatReader kGifReader = {gifHeaderSize, decodeGif};
