// glQuaternion: axis-angle construction, matrix output and the product.
#include "quaternion.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerHalfTurn = 180.0;
constexpr float kHalf = 0.5f;

// Rounds a double result to the single precision in which it is stored.
float toFloat(double value) { return static_cast<float>(value); }
}  // namespace

void glQuaternion::setAxisAngle(float ax, float ay, float az, float degrees) {
    const float radians = toFloat(degrees / kDegreesPerHalfTurn * kPi);
    const float half = radians * kHalf;
    // The double-precision sine and cosine, each rounded once.
    const float s = toFloat(std::sin(static_cast<double>(half)));
    const float c = toFloat(std::cos(static_cast<double>(half)));
    w = c;
    x = s * ax;
    y = s * ay;
    z = s * az;
}

// The matrix elements and the product components below are each evaluated
// in double precision from the float fields and rounded to float once, when
// stored, so no intermediate float rounding enters them.

void glQuaternion::writeMatrix(float* out) const {
    if (out == nullptr) {
        return;
    }
    const double qw = w;
    const double qx = x;
    const double qy = y;
    const double qz = z;

    // Column 0.
    out[0] = toFloat(1.0 - 2.0 * (qy * qy + qz * qz));
    out[1] = toFloat(2.0 * (qx * qy + qw * qz));
    out[2] = toFloat(2.0 * (qx * qz - qw * qy));
    out[3] = 0.0f;
    // Column 1.
    out[4] = toFloat(2.0 * (qx * qy - qw * qz));
    out[5] = toFloat(1.0 - 2.0 * (qx * qx + qz * qz));
    out[6] = toFloat(2.0 * (qy * qz + qw * qx));
    out[7] = 0.0f;
    // Column 2.
    out[8] = toFloat(2.0 * (qx * qz + qw * qy));
    out[9] = toFloat(2.0 * (qy * qz - qw * qx));
    out[10] = toFloat(1.0 - 2.0 * (qx * qx + qy * qy));
    out[11] = 0.0f;
    // Column 3: no translation.
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    out[15] = 1.0f;
}

glQuaternion glQuaternion::multiply(glQuaternion b) const {
    const double aw = w, ax = x, ay = y, az = z;
    const double bw = b.w, bx = b.x, by = b.y, bz = b.z;

    glQuaternion product;
    product.w = toFloat(aw * bw - ax * bx - ay * by - az * bz);
    product.x = toFloat(aw * bx + ax * bw + ay * bz - az * by);
    product.y = toFloat(aw * by + ay * bw + az * bx - ax * bz);
    product.z = toFloat(aw * bz + az * bw + ax * by - ay * bx);
    return product;
}
