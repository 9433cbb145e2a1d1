// The steps by which the texture loader reads an image, whichever library
// decodes it: the format from the file's content or else its name, whether
// that format can be read, the size its header gives, the load, and the
// pixels as the upload takes them. Includes neither GL nor an image library.
#pragma once

#include <memory>
#include <string>
#include <vector>

// A file's whole content; empty for a file that is missing or cannot be read.
using FileBytes = std::vector<unsigned char>;

// An image format as a decoder numbers it.
using ImageFormat = int;
constexpr ImageFormat kUnknownImageFormat = -1;

// The most pixels a texture image may have (8192 x 8192), checked from the
// header before any pixel is decoded.
constexpr unsigned long long kMostTexturePixels = 8192ull * 8192ull;

struct ImageSize {
    unsigned width = 0;   // pixels
    unsigned height = 0;  // pixels
};

// A loaded image. In the upload layout its pixels are 24-bit blue-green-red
// rows padded to four bytes, the bottom row first.
class DecodedImage {
public:
    virtual ~DecodedImage() = default;
    virtual unsigned width() const = 0;
    virtual unsigned height() const = 0;
    virtual const unsigned char* pixels() const = 0;
};

class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;

    // The format the content shows, or kUnknownImageFormat.
    virtual ImageFormat formatFromContent(const FileBytes& bytes) const = 0;
    // The format the file name's extension names, or kUnknownImageFormat.
    virtual ImageFormat formatFromName(const std::string& path) const = 0;
    virtual bool canRead(ImageFormat format) const = 0;
    // The size the header gives, read without decoding a pixel; false when
    // the decoder cannot tell it without the pixels or the header is bad.
    virtual bool headerSize(ImageFormat format, const FileBytes& bytes, ImageSize& size) const = 0;
    // The decoded image, or null when it cannot be loaded.
    virtual std::unique_ptr<DecodedImage> load(ImageFormat format, const FileBytes& bytes) const = 0;
    // The image in the upload layout (itself if it already is), or null when
    // it cannot be converted. Releases `image` either way.
    virtual std::unique_ptr<DecodedImage> toUploadLayout(std::unique_ptr<DecodedImage> image) const = 0;
};

// Ours, on Debian's libpng and libjpeg-turbo, with GIF, BMP and TGA readers
// of its own.
const ImageDecoder& libraryDecoder();

#ifdef DEMOS_HAVE_FREEIMAGE
// FreeImage's, where the build has FreeImage.
const ImageDecoder& freeImageDecoder();
#endif

// The one the program uses: chosen when it is linked.
const ImageDecoder& programDecoder();
