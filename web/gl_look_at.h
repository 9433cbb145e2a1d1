// gluLookAt for Emscripten's GL emulation, whose own one leaves the matrix
// unchanged: the viewing matrix as GLU makes it, multiplied onto the current one.
#pragma once

#include <GL/gl.h>

#include <array>

namespace webgl {

// GLU's viewing matrix, column-major as glMultMatrix takes it: the eye moved
// to the origin, looking down -z towards `centre`, with `up` in the y-z plane.
std::array<double, 16> lookAtMatrix(const std::array<double, 3>& eye, const std::array<double, 3>& centre,
                                    const std::array<double, 3>& up);

void lookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY, GLdouble centreZ,
            GLdouble upX, GLdouble upY, GLdouble upZ);

}  // namespace webgl
