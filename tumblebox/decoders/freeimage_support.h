// What the program's FreeImage decoder and the tests' plain one share: the
// file's bytes as FreeImage's memory stream, and bitmaps of any type turned
// into 24-bit blue-green-red.
#pragma once

#include "image_decoder.h"

#include <FreeImage.h>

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

// A new 24-bit copy of `bitmap`, which stays the caller's. 16-bit channels
// keep their high byte; other high-precision types are first scaled to a
// standard bitmap, and floating-point colour is tone-mapped. Null when
// FreeImage has no way.
FIBITMAP* freeImageTo24Bits(FIBITMAP* bitmap);
