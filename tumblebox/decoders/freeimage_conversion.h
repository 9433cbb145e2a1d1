// FreeImage's bitmaps of any type turned into 24-bit blue-green-red.
#pragma once

#include <FreeImage.h>

// A new 24-bit copy of `bitmap`, which stays the caller's. 16-bit channels
// keep their high byte; other high-precision types are first scaled to a
// standard bitmap, and floating-point colour is tone-mapped. Null when
// FreeImage has no way.
FIBITMAP* freeImageTo24Bits(FIBITMAP* bitmap);
