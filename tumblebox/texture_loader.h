// Loads the model's texture image with FreeImage into one OpenGL texture.
#pragma once

#include <string>

// Exit statuses of a texture image that cannot be had.
constexpr int kExitTextureFormatUnknown = 1;  // neither content nor name gives a format
constexpr int kExitTextureUnreadable = 2;     // the format cannot be read, or the load fails
constexpr int kExitTextureNoPixels = 3;       // no pixels, no size, or not convertible to 24 bits

// Reads the image at `path` (format by content, else by name), converts it to
// 24-bit blue-green-red if it is not already, scales it down to GL's largest
// texture size if it is bigger, and uploads it as a new 2D texture that stays
// bound, with texturing left disabled. Returns the
// texture's name. Any failure ends the process, without a message, with one
// of the statuses above. Needs a current GL context.
unsigned loadTexture(std::string path);
