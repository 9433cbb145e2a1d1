// Reads the texture image with FreeImage and uploads it as tumblebox's one
// texture object.
#include "texture_loader.h"

#include <FreeImage.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

namespace {
// The upload reads three bytes a pixel, blue first, from rows padded to four
// bytes: FreeImage's 24-bit layout and GL's default unpack alignment.
constexpr unsigned kUploadBitsPerPixel = 24;

FREE_IMAGE_FORMAT findFormat(const std::string& path) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    return format;
}

FIBITMAP* loadBitmap(const std::string& path) {
    const FREE_IMAGE_FORMAT format = findFormat(path);
    if (format == FIF_UNKNOWN) std::exit(kExitTextureFormatUnknown);
    if (!FreeImage_FIFSupportsReading(format)) std::exit(kExitTextureUnreadable);
    FIBITMAP* bitmap = FreeImage_Load(format, path.c_str(), 0);
    if (bitmap == nullptr) std::exit(kExitTextureUnreadable);
    return bitmap;
}

bool isUploadLayout(FIBITMAP* bitmap) {
    return FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == kUploadBitsPerPixel;
}

// Palettised, greyscale, 16-bit and 32-bit images hold their pixels in
// another layout than the upload reads, so they are converted first. Takes
// `loaded` over and returns the bitmap to upload; exits if FreeImage cannot
// convert it (high-precision greyscale, for one).
FIBITMAP* toUploadLayout(FIBITMAP* loaded) {
    if (isUploadLayout(loaded)) return loaded;
    FIBITMAP* converted = FreeImage_ConvertTo24Bits(loaded);
    FreeImage_Unload(loaded);
    if (converted == nullptr) std::exit(kExitTextureNoPixels);
    return converted;
}

// GL refuses, without a word, an image wider or taller than its largest
// texture, and the model would show untextured; such an image is scaled down
// to fit, each side on its own, since texture coordinates span the whole
// image whatever its size. Takes `bitmap` over and returns the one to upload.
FIBITMAP* fitLargestTexture(FIBITMAP* bitmap) {
    GLint largest = 0;  // pixels a side; stays 0 if GL gives no answer
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    if (largest <= 0 || (width <= unsigned(largest) && height <= unsigned(largest))) return bitmap;

    const int fitWidth = static_cast<int>(std::min(width, unsigned(largest)));
    const int fitHeight = static_cast<int>(std::min(height, unsigned(largest)));
    FIBITMAP* fitted = FreeImage_Rescale(bitmap, fitWidth, fitHeight, FILTER_BOX);
    FreeImage_Unload(bitmap);
    if (fitted == nullptr) std::exit(kExitTextureNoPixels);
    return fitted;
}

GLuint uploadTexture(const BYTE* pixels, unsigned width, unsigned height) {
    glGetError();  // clears any earlier error; nothing reads the flag
    glEnable(GL_TEXTURE_2D);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // One level, no mipmaps; rows go up as FreeImage holds them, bottom first.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGR,
                 GL_UNSIGNED_BYTE, pixels);

    glGetError();  // an upload GL refused shows as an untextured model, no more
    glDisable(GL_TEXTURE_2D);
    return name;
}
}  // namespace

unsigned loadTexture(std::string path) {
    FIBITMAP* bitmap = fitLargestTexture(toUploadLayout(loadBitmap(path)));

    const BYTE* pixels = FreeImage_GetBits(bitmap);
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    if (pixels == nullptr || width == 0 || height == 0) std::exit(kExitTextureNoPixels);

    const GLuint name = uploadTexture(pixels, width, height);
    FreeImage_Unload(bitmap);
    return name;  // the texture stays bound for the renderer
}
