// Reads the texture image through an image decoder and uploads it as
// tumblebox's one texture object.
#include "texture_loader.h"

#include "bgr_scaling.h"
#include "texture_file.h"

#include "platform_gl.h"  // the platform's GL (shell/desktop/ or web/)

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
bool tooManyPixels(unsigned width, unsigned height) {
    return static_cast<unsigned long long>(width) * height > kMostTexturePixels;
}

// The file's bytes; ends the process for a file that is no regular file or
// is too large to be an image within the limit.
FileBytes readBytes(const std::string& path) {
    TextureFile file = readTextureFile(path);
    switch (file.state) {
    case TextureFileState::kNotRegular:
        std::exit(kExitTextureUnreadable);
    case TextureFileState::kTooLarge:
        std::exit(kExitTextureNoPixels);
    case TextureFileState::kRead:
    case TextureFileState::kAbsent:
        break;
    }
    return std::move(file.bytes);
}

ImageFormat findFormat(const ImageDecoder& decoder, const FileBytes& bytes, const std::string& path) {
    ImageFormat format = decoder.formatFromContent(bytes);
    if (format == kUnknownImageFormat) format = decoder.formatFromName(path);
    return format;
}

// GL refuses, without a word, an image wider or taller than its largest
// texture, and the model would show untextured; such an image is scaled down
// to fit, each side on its own, since texture coordinates span the whole
// image whatever its size. Null when the scaled copy's memory cannot be had.
std::unique_ptr<DecodedImage> fitLargestTexture(std::unique_ptr<DecodedImage> image) {
    GLint largest = 0;  // pixels a side; stays 0 if GL gives no answer
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    const unsigned width = image->width();
    const unsigned height = image->height();
    if (largest <= 0 || (width <= unsigned(largest) && height <= unsigned(largest))) return image;
    return scaledToSize(*image, std::min(width, unsigned(largest)), std::min(height, unsigned(largest)));
}

GLuint uploadPixels(const unsigned char* pixels, unsigned width, unsigned height) {
    glGetError();  // clears any earlier error; nothing reads the flag
    glEnable(GL_TEXTURE_2D);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // One level, no mipmaps; rows go up as the decoder holds them, bottom first.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGR,
                 GL_UNSIGNED_BYTE, pixels);

    glGetError();  // an upload GL refused shows as an untextured model, no more
    glDisable(GL_TEXTURE_2D);
    return name;
}
}  // namespace

// Measured from the header where the decoder can, so that an image of too
// many pixels is refused before they are decoded, and measured again once
// loaded for the decoders that cannot. Palettised, greyscale, 16-bit and
// 32-bit images hold their pixels in another layout than the upload reads,
// so they are converted.
int decodeTexture(const FileBytes& bytes, const std::string& path, const ImageDecoder& decoder,
                  std::unique_ptr<DecodedImage>& image) {
    const ImageFormat format = findFormat(decoder, bytes, path);
    if (format == kUnknownImageFormat) return kExitTextureFormatUnknown;
    if (!decoder.canRead(format)) return kExitTextureUnreadable;
    ImageSize header;
    if (decoder.headerSize(format, bytes, header) && tooManyPixels(header.width, header.height)) {
        return kExitTextureNoPixels;
    }
    image = decoder.load(format, bytes);
    if (image == nullptr) return kExitTextureUnreadable;
    if (tooManyPixels(image->width(), image->height())) return kExitTextureNoPixels;
    image = decoder.toUploadLayout(std::move(image));
    if (image == nullptr || image->pixels() == nullptr || image->width() == 0 || image->height() == 0) {
        return kExitTextureNoPixels;
    }
    return kTextureDecoded;
}

int uploadTexture(std::unique_ptr<DecodedImage> image, unsigned& name) {
    image = fitLargestTexture(std::move(image));
    if (image == nullptr) return kExitTextureNoPixels;
    name = uploadPixels(image->pixels(), image->width(), image->height());
    return kTextureDecoded;
}

unsigned loadTexture(std::string path) { return loadTexture(std::move(path), programDecoder()); }

unsigned loadTexture(std::string path, const ImageDecoder& decoder) {
    std::unique_ptr<DecodedImage> image;
    {
        const FileBytes bytes = readBytes(path);  // let go once decoded
        const int decoded = decodeTexture(bytes, path, decoder, image);
        if (decoded != kTextureDecoded) std::exit(decoded);
    }
    unsigned name = 0;
    const int uploaded = uploadTexture(std::move(image), name);
    if (uploaded != kTextureDecoded) std::exit(uploaded);
    return name;  // the texture stays bound for the renderer
}
