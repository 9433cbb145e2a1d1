// Box-filter scaling of blue-green-red rows: the old pixels whose index
// range [floor(i * old / new), ceil((i + 1) * old / new)) a new pixel covers,
// averaged with rounding. A stripe of one colour along the shrinking side
// keeps its colour exactly.
#include "bgr_scaling.h"

#include <cstdint>
#include <vector>

namespace {
struct Span {
    unsigned first;
    unsigned end;  // one past the last
};

// The old indices each new index covers along one side.
std::vector<Span> spans(unsigned oldLength, unsigned newLength) {
    std::vector<Span> result(newLength);
    for (unsigned i = 0; i < newLength; ++i) {
        const std::uint64_t first = std::uint64_t{i} * oldLength / newLength;
        const std::uint64_t end = (std::uint64_t{i + 1} * oldLength + newLength - 1) / newLength;
        result[i] = {static_cast<unsigned>(first), static_cast<unsigned>(end > first ? end : first + 1)};
    }
    return result;
}
}  // namespace

std::unique_ptr<BgrImage> scaledToSize(const DecodedImage& from, unsigned width, unsigned height) {
    std::unique_ptr<BgrImage> to = BgrImage::allocate(width, height);
    if (to == nullptr) return nullptr;
    const std::size_t fromRowBytes = BgrImage::rowBytes(from.width());
    const std::vector<Span> columns = spans(from.width(), width);
    const std::vector<Span> rows = spans(from.height(), height);
    for (unsigned y = 0; y < height; ++y) {
        unsigned char* out = to->row(y);
        for (unsigned x = 0; x < width; ++x) {
            std::uint64_t sums[BgrImage::kBytesPerPixel] = {};
            for (unsigned fy = rows[y].first; fy < rows[y].end; ++fy) {
                const unsigned char* in = from.pixels() + fy * fromRowBytes;
                for (unsigned fx = columns[x].first; fx < columns[x].end; ++fx) {
                    for (std::size_t c = 0; c < BgrImage::kBytesPerPixel; ++c) sums[c] += in[fx * BgrImage::kBytesPerPixel + c];
                }
            }
            const std::uint64_t count = std::uint64_t{rows[y].end - rows[y].first} * (columns[x].end - columns[x].first);
            for (std::size_t c = 0; c < BgrImage::kBytesPerPixel; ++c) {
                out[x * BgrImage::kBytesPerPixel + c] = static_cast<unsigned char>((sums[c] + count / 2) / count);
            }
        }
    }
    return to;
}
