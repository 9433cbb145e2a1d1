// Our readers of the formats our decoder reads: libpng and libjpeg-turbo
// from Debian, and GIF, BMP and TGA our own. Each tells
// the size its header gives without decoding pixels, and decodes the file's
// bytes into the upload layout; null when it cannot. None prints anything.
#pragma once

#include "bgr_image.h"
#include "image_decoder.h"

#include <memory>

struct FormatReader {
    bool (*headerSize)(const FileBytes& bytes, ImageSize& size);
    std::unique_ptr<BgrImage> (*decode)(const FileBytes& bytes);
};

extern const FormatReader kPngReader;
extern const FormatReader kJpegReader;
extern const FormatReader kGifReader;
extern const FormatReader kBmpReader;
extern const FormatReader kTgaReader;
