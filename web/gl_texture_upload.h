// The texture calls as WebGL takes them: GL_CLAMP, which WebGL lacks, becomes
// GL_CLAMP_TO_EDGE, and 24-bit blue-green-red rows become red-green-blue ones
// in an unsized GL_RGB texture, since WebGL 1 has neither GL_BGR nor GL_RGB16.
#pragma once

#include <GL/gl.h>

#include <vector>

namespace webgl {

void texParameteri(GLenum target, GLenum pname, GLint param);
void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const GLvoid* pixels);

// The rows of a width x height image of 3-byte pixels, each row padded to
// four bytes (GL's default unpack alignment), with every pixel's first and
// third bytes swapped; the padding is kept.
std::vector<unsigned char> swappedRedBlue(const unsigned char* pixels, GLsizei width, GLsizei height);

}  // namespace webgl
