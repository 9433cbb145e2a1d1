// The viewing matrix of gluLookAt, computed as GLU computes it.
#include "gl_look_at.h"

#include <cmath>

namespace webgl {
namespace {
using Vector = std::array<double, 3>;

Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// GLU leaves a zero vector as it is rather than divide by zero.
Vector normalized(const Vector& v) {
    const double length = std::sqrt(dot(v, v));
    if (length == 0.0) return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}
}  // namespace

std::array<double, 16> lookAtMatrix(const Vector& eye, const Vector& centre, const Vector& up) {
    const Vector forward = normalized({centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]});
    const Vector side = normalized(cross(forward, up));
    const Vector trueUp = cross(side, forward);
    // Rows side, up and -forward, then the move of the eye to the origin.
    return {side[0], trueUp[0], -forward[0], 0.0,
            side[1], trueUp[1], -forward[1], 0.0,
            side[2], trueUp[2], -forward[2], 0.0,
            -dot(side, eye), -dot(trueUp, eye), dot(forward, eye), 1.0};
}

void lookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centreX, GLdouble centreY, GLdouble centreZ,
            GLdouble upX, GLdouble upY, GLdouble upZ) {
    const std::array<double, 16> m = lookAtMatrix({eyeX, eyeY, eyeZ}, {centreX, centreY, centreZ}, {upX, upY, upZ});
    // The emulation keeps its matrices in single precision either way.
    GLfloat single[16];
    for (int i = 0; i < 16; ++i) single[i] = static_cast<GLfloat>(m[i]);
    glMultMatrixf(single);
}

}  // namespace webgl
