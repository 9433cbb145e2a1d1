// What the program's FreeImage decoder and the tests' plain one share: the
// file's bytes as FreeImage's memory stream, the format FreeImage finds in
// them or in the file's name, and bitmaps of any type turned into 24-bit
// blue-green-red.
#pragma once

#include "image_decoder.h"

#include <FreeImage.h>

#include <string>

// The bytes as a FreeImage memory stream, closed when it goes. FreeImage
// only reads from it, though its call takes the data as writable.
class FreeImageMemory {
public:
    explicit FreeImageMemory(const FileBytes& bytes)
        : stream_(FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))) {}
    ~FreeImageMemory() {
        if (stream_ != nullptr) FreeImage_CloseMemory(stream_);
    }
    FreeImageMemory(const FreeImageMemory&) = delete;
    FreeImageMemory& operator=(const FreeImageMemory&) = delete;

    FIMEMORY* get() const { return stream_; }

private:
    FIMEMORY* stream_;
};

// The format FreeImage finds in the bytes; FIF_UNKNOWN for none.
ImageFormat freeImageFormatOfContent(const FileBytes& bytes);
// The format FreeImage knows by the file's name; FIF_UNKNOWN for none.
ImageFormat freeImageFormatOfName(const std::string& path);

// A new 24-bit copy of `bitmap`, which stays the caller's. 16-bit channels
// keep their high byte; other high-precision types are first scaled to a
// standard bitmap, and floating-point colour is tone-mapped. Null when
// FreeImage has no way.
FIBITMAP* freeImageTo24Bits(FIBITMAP* bitmap);
