// Scales a picture in the upload layout to another size with a box filter:
// each new pixel is the mean of the old pixels its area covers.
#pragma once

#include "bgr_image.h"

#include <memory>

// A new picture of `width` x `height`, or null when its memory cannot be had.
std::unique_ptr<BgrImage> scaledToSize(const DecodedImage& from, unsigned width, unsigned height);
