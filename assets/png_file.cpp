// PNG files through libpng's own interface: fixed settings on the way out,
// only what we write accepted on the way in.
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace png_file {
namespace {

constexpr int kBitDepth = 8;
// Set rather than left to libpng's defaults, so that the bytes stay the same.
constexpr int kCompressionLevel = 9;  // zlib's best
// Larger images are refused both ways: it bounds what a damaged or hostile
// file can make read() allocate (8192² RGBA is 256 MiB).
constexpr int kLargestSidePx = 8192;

std::size_t rowBytes(const Image& image) { return static_cast<std::size_t>(image.width) * image.channels; }

bool wellFormed(const Image& image) {
    return image.width > 0 && image.height > 0 && image.width <= kLargestSidePx && image.height <= kLargestSidePx &&
           (image.channels == kRgbChannels || image.channels == kRgbaChannels) &&
           image.pixels.size() == rowBytes(image) * image.height;
}

// libpng reports an error by jumping back to the setjmp below. These two
// frames hold nothing that needs destroying, so nothing of ours is skipped.
bool encode(png_structp png, png_infop info, std::FILE* file, const Image& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    const int colourType = image.channels == kRgbaChannels ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), kBitDepth,
                 colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kCompressionLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() + y * rowBytes(image));
    }
    png_write_end(png, nullptr);
    return true;
}

bool decode(png_structp png, png_infop info, std::FILE* file, Image& image) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_user_limits(png, kLargestSidePx, kLargestSidePx);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) != kBitDepth || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA)) {
        return false;
    }
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.channels = png_get_channels(png, info);
    image.pixels.resize(rowBytes(image) * image.height);
    for (int y = 0; y < image.height; ++y) {
        png_read_row(png, image.pixels.data() + y * rowBytes(image), nullptr);
    }
    // Reads up to IEND, so a file cut short after its pixels is refused too.
    png_read_end(png, nullptr);
    return true;
}

// Only a regular file is ours to remove: the path may name a device.
void removeIfRegularFile(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
}

}  // namespace

bool write(const std::string& path, const Image& image) {
    if (!wellFormed(image)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool encoded = info && encode(png, info, file, image);
    png_destroy_write_struct(&png, &info);
    // The last bytes reach the disk only here, and may not fit.
    const bool closed = std::fclose(file) == 0;
    if (encoded && closed) return true;
    removeIfRegularFile(path);
    return false;
}

std::optional<Image> read(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    Image image;
    const bool decoded = info && decode(png, info, file, image);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!decoded) return std::nullopt;
    return image;
}

}  // namespace png_file
