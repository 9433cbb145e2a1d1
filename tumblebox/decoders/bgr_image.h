// A picture in the layout the texture upload reads: three bytes a pixel,
// blue, green, red, each row padded to four bytes, the bottom row first.
// Our decoders write into it and the loader scales it; its buffer comes
// from malloc, so that a picture too big for memory is refused, not thrown.
#pragma once

#include "image_decoder.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

class BgrImage : public DecodedImage {
public:
    static constexpr std::size_t kBytesPerPixel = 3;
    static constexpr std::size_t kRowAlignment = 4;  // GL's default unpack alignment

    static std::size_t rowBytes(unsigned width) {
        return (width * kBytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    }

    // A zeroed picture of that size, or null when the memory cannot be had.
    static std::unique_ptr<BgrImage> allocate(unsigned width, unsigned height) {
        if (width == 0 || height == 0) return nullptr;
        void* bytes = std::calloc(rowBytes(width), height);
        if (bytes == nullptr) return nullptr;
        return std::unique_ptr<BgrImage>(new BgrImage(width, height, static_cast<unsigned char*>(bytes)));
    }

    ~BgrImage() override { std::free(bytes_); }
    BgrImage(const BgrImage&) = delete;
    BgrImage& operator=(const BgrImage&) = delete;

    unsigned width() const override { return width_; }
    unsigned height() const override { return height_; }
    const unsigned char* pixels() const override { return bytes_; }

    // Row `y` counted from the bottom.
    unsigned char* row(unsigned y) { return bytes_ + y * rowBytes(width_); }
    // Row `y` counted from the top, the order most files store them in.
    unsigned char* rowFromTop(unsigned y) { return row(height_ - 1 - y); }

private:
    BgrImage(unsigned width, unsigned height, unsigned char* bytes) : width_(width), height_(height), bytes_(bytes) {}

    unsigned width_;
    unsigned height_;
    unsigned char* bytes_;
};
