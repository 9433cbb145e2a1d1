// Loads the model's texture image into one OpenGL texture, through the
// image decoder the program is built with.
#pragma once

#include "image_decoder.h"

#include <memory>
#include <string>

// Exit statuses of a texture image that cannot be had.
constexpr int kExitTextureFormatUnknown = 1;  // neither content nor name gives a format
constexpr int kExitTextureUnreadable = 2;     // the format cannot be read, the file is no regular file, or the load fails
constexpr int kExitTextureNoPixels = 3;       // no pixels, no size, too large, or not convertible to 24 bits

// Reads the image at `path` (format by content, else by name), converts it to
// 24-bit blue-green-red if it is not already, scales it down to GL's largest
// texture size if it is bigger, and uploads it as a new 2D texture that stays
// bound, with texturing left disabled. Returns the texture's name. Any
// failure ends the process, without a message, with one of the statuses
// above. Needs a current GL context.
unsigned loadTexture(std::string path);

// The same through `decoder`, for the tests of each decoder.
unsigned loadTexture(std::string path, const ImageDecoder& decoder);

// loadTexture's steps without the file and without ending the process, for
// the fuzz target: kTextureDecoded or the status loadTexture would end with.
constexpr int kTextureDecoded = 0;
// The image `bytes` hold (found by content, else by the name `path`), in the
// upload layout, into `image`.
int decodeTexture(const FileBytes& bytes, const std::string& path, const ImageDecoder& decoder,
                  std::unique_ptr<DecodedImage>& image);
// Scales `image` to fit GL and uploads it as the new bound texture, named
// in `name`.
int uploadTexture(std::unique_ptr<DecodedImage> image, unsigned& name);
