// Keeps count of the FreeImage bitmaps a test binary makes and unloads, so
// that a plain test run sees a bitmap the texture loader never frees. Linked
// in, it stands in for FreeImage's functions that make a bitmap and for its
// unload, and hands every call on to the library's own.
#pragma once

#include <cstddef>

namespace bitmap_tally {

// Forgets every bitmap made so far.
void reset();

// Bitmaps that FreeImage_Load, FreeImage_ConvertTo24Bits or FreeImage_Rescale
// returned since reset() and that FreeImage_Unload has not freed yet.
std::size_t live();

}  // namespace bitmap_tally
