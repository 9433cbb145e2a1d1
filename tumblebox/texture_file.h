// Reads the texture file whole, once, for the decoders to work on in memory:
// only a regular file is opened, so that a FIFO, a device or a socket named
// as the texture can neither block the program nor be read.
#pragma once

#include "image_decoder.h"

#include <string>

// The largest texture file read, in bytes: more than any image within the
// pixel limit needs, stored even without compression.
constexpr unsigned long long kLargestTextureFileBytes = 1ull << 30;

enum class TextureFileState {
    kRead,          // `bytes` holds the content
    kAbsent,        // missing or unreadable: `bytes` is empty and the name alone tells the format
    kNotRegular,    // a directory, FIFO, device or socket
    kTooLarge,      // more than kLargestTextureFileBytes
};

struct TextureFile {
    TextureFileState state = TextureFileState::kAbsent;
    FileBytes bytes;
};

TextureFile readTextureFile(const std::string& path);
