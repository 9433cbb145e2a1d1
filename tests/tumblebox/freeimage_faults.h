// Files on which FreeImage 3.18 crashes, corrupts its heap or takes minutes,
// found by the texture fuzzing, for the tests that keep it from the program.
#pragma once

#include "image_fixtures.h"

#include <string>

namespace freeimage_faults {

using image_fixtures::Bytes;

// The bytes written as hexadecimal digits, two a byte.
Bytes fromHex(const std::string& hex);

// A 5 x 3 1-bit grey PNG with a bad row filter: "double free detected in
// tcache 2" in FreeImage. 71 bytes.
Bytes doubleFreePng();
// A 4 x 4 icon whose bitmap header gives 255 bits a pixel: FreeImage's ICO
// reader writes past its block and glibc aborts on the heap. 100 bytes.
Bytes heapCorruptingIcon();
// A Sun raster of 4 x 4278190084 pixels: FreeImage reads through a null
// row, signal 11. 46 bytes.
Bytes crashingSunRaster();
// A Sun raster of 4 x 16711684 pixels, within the pixel limit, in 26 bytes:
// FreeImage takes minutes over it.
Bytes slowSunRaster();

}  // namespace freeimage_faults
