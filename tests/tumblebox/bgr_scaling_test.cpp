// The box filter that scales a picture down to GL's largest texture: each
// new pixel is the mean of the old ones it covers, rounded to the nearest
// level, channel by channel, along either side.
#include "bgr_scaling.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace {
using Pixel = std::array<unsigned char, BgrImage::kBytesPerPixel>;  // blue, green, red

// A picture of `width` x `height` holding `pixels` row by row, bottom first.
std::unique_ptr<BgrImage> picture(unsigned width, unsigned height, const std::vector<Pixel>& pixels) {
    std::unique_ptr<BgrImage> image = BgrImage::allocate(width, height);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < BgrImage::kBytesPerPixel; ++c) {
                image->row(y)[x * BgrImage::kBytesPerPixel + c] = pixels[y * width + x][c];
            }
        }
    }
    return image;
}

Pixel pixelAt(const BgrImage& image, unsigned x, unsigned y) {
    const unsigned char* at = image.pixels() + y * BgrImage::rowBytes(image.width()) + x * BgrImage::kBytesPerPixel;
    return {at[0], at[1], at[2]};
}

struct MeanCase {
    const char* what;
    unsigned width, height;  // the old picture's; the new one is a single pixel
    std::vector<Pixel> pixels;
    Pixel mean;
};

void PrintTo(const MeanCase& row, std::ostream* out) { *out << row.what; }

class BoxFilter : public testing::TestWithParam<MeanCase> {};

// Means that fall between two levels: truncating them would darken every
// scaled texture by up to one level.
TEST_P(BoxFilter, RoundsTheMeanToTheNearestLevel) {
    const MeanCase& row = GetParam();
    const std::unique_ptr<BgrImage> from = picture(row.width, row.height, row.pixels);
    const std::unique_ptr<BgrImage> to = scaledToSize(*from, 1, 1);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(pixelAt(*to, 0, 0), row.mean);
}

INSTANTIATE_TEST_SUITE_P(
    Means, BoxFilter,
    testing::Values(MeanCase{"two across, halves round up", 2, 1, {{0, 1, 254}, {1, 2, 255}}, {1, 2, 255}},
                    MeanCase{"three across, two thirds round up", 3, 1, {{0, 0, 0}, {0, 0, 1}, {2, 1, 1}}, {1, 0, 1}},
                    MeanCase{"three across, a third rounds down", 3, 1, {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {0, 0, 0}},
                    MeanCase{"two down", 1, 2, {{10, 20, 30}, {11, 21, 31}}, {11, 21, 31}},
                    MeanCase{"a square of four", 2, 2, {{0, 0, 0}, {0, 0, 0}, {1, 1, 3}, {1, 2, 3}}, {1, 1, 2}}),
    [](const testing::TestParamInfo<MeanCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });
}  // namespace
