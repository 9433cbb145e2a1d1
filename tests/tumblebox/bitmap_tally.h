// Keeps count of the FreeImage bitmaps a test binary makes and unloads, so
// that a plain test run sees a bitmap the texture loader never frees. Linked
// in, it stands in for FreeImage's functions that make a bitmap and for its
// unload, and hands every call on to the library's own.
#pragma once

#include <cstddef>

namespace bitmap_tally {

// Forgets every bitmap made so far.
void reset();

// Bitmaps that FreeImage_LoadFromMemory or one of the conversions the texture
// loader calls (FreeImage_ConvertTo24Bits, FreeImage_ConvertTo8Bits,
// FreeImage_ConvertToStandardType, FreeImage_ToneMapping) returned since
// reset() and that FreeImage_Unload has not freed yet.
std::size_t live();

}  // namespace bitmap_tally
