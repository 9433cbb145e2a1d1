// The image formats our decoder recognises, by the file's first bytes and by
// the file name's extension: the five it reads, and the other common ones
// (FreeImage's) that it knows but does not read.
#pragma once

#include "image_decoder.h"

#include <string>

// The formats our decoder reads; every other known format numbers after them.
constexpr ImageFormat kPngFormat = 0;
constexpr ImageFormat kJpegFormat = 1;
constexpr ImageFormat kGifFormat = 2;
constexpr ImageFormat kBmpFormat = 3;
constexpr ImageFormat kTgaFormat = 4;
constexpr ImageFormat kFormatsRead = 5;

// The format whose signature the content starts with, or kUnknownImageFormat.
ImageFormat formatOfContent(const FileBytes& bytes);

// The format named by the text after the path's last dot (the whole path
// when it has none), matched without regard to case against each format's
// extensions and name, as FreeImage matches them; or kUnknownImageFormat.
ImageFormat formatOfName(const std::string& path);
