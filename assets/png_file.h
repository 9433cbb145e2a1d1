// Writes 8-bit RGB and RGBA PNG files with libpng, always with the same
// settings and no time or text chunks, so the same pixels give the same
// bytes; and reads such files back, for the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace png_file {

constexpr int kRgbChannels = 3;
constexpr int kRgbaChannels = 4;

struct Image {
    int width = 0;
    int height = 0;
    int channels = kRgbChannels;       // kRgbChannels or kRgbaChannels
    std::vector<std::uint8_t> pixels;  // row by row from the top, `channels` bytes a pixel, no padding
};

// All bytes zero: black, and transparent where there is alpha.
inline Image blankImage(int width, int height, int channels) {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * channels;
    return {width, height, channels, std::vector<std::uint8_t>(bytes)};
}

// The first of the pixel's bytes; y counts rows from the top.
inline std::uint8_t* pixelAt(Image& image, int x, int y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
}
inline const std::uint8_t* pixelAt(const Image& image, int x, int y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
}

// False if the image is empty or malformed or the file cannot be written
// whole; a file cut short is removed.
bool write(const std::string& path, const Image& image);

// An 8-bit, non-interlaced RGB or RGBA PNG, as write() makes them; nothing
// if the file is missing, damaged or any other kind of image.
std::optional<Image> read(const std::string& path);

}  // namespace png_file
