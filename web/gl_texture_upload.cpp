// Texture parameters and uploads turned into what WebGL accepts.
#include "gl_texture_upload.h"

#include <cstddef>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif

namespace webgl {
namespace {
constexpr std::size_t kBytesPerPixel = 3;
// Nothing here sets GL's unpack alignment, so a caller that changes it from 4 would make GL step
// through the rows differently from this code.
constexpr std::size_t kRowAlignment = 4;  // bytes, GL's default GL_UNPACK_ALIGNMENT

bool isWrap(GLenum pname) { return pname == GL_TEXTURE_WRAP_S || pname == GL_TEXTURE_WRAP_T; }
}  // namespace

// Filters and other parameters pass unchanged; only a wrap parameter has its value replaced.
void texParameteri(GLenum target, GLenum pname, GLint param) {
    if (isWrap(pname) && param == GL_CLAMP) param = GL_CLAMP_TO_EDGE;
    glTexParameteri(target, pname, param);
}

std::vector<unsigned char> swappedRedBlue(const unsigned char* pixels, GLsizei width, GLsizei height) {
    if (pixels == nullptr || width <= 0 || height <= 0) return {};
    // Rounds the row up to whole alignment steps: width 5 gives 15 bytes, then (15 + 3) / 4 * 4 =
    // 16, while width 4 stays at 12.
    const std::size_t row =
        (static_cast<std::size_t>(width) * kBytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    // Reads row * height bytes, so `pixels` must hold the last row's padding too.
    std::vector<unsigned char> swapped(pixels, pixels + row * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        unsigned char* first = swapped.data() + y * row;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            unsigned char* pixel = first + x * kBytesPerPixel;
            const unsigned char blue = pixel[0];
            pixel[0] = pixel[2];
            pixel[2] = blue;
        }
    }
    return swapped;
}

void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const GLvoid* pixels) {
    // GL_BGR of another type also goes through here, with its internal format kept.
    if (format != GL_BGR || type != GL_UNSIGNED_BYTE) {
        glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
        return;
    }
    const std::vector<unsigned char> rgb = swappedRedBlue(static_cast<const unsigned char*>(pixels), width, height);
    // Null pixels give an empty vector and reach GL as null, which allocates the texture without
    // filling it.
    glTexImage2D(target, level, GL_RGB, width, height, border, GL_RGB, GL_UNSIGNED_BYTE,
                 rgb.empty() ? nullptr : rgb.data());
}

}  // namespace webgl
