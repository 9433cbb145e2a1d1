// glQuaternion: the rotation quaternion in which tumblebox keeps the model's
// orientation, with the three operations the physics and the renderer need.
#pragma once

// A rotation (w, x, y, z) = (cos(theta/2), axis * sin(theta/2)), right-handed
// about world axes. Nothing here normalises: callers pass unit axes, and the
// rounding of repeated products is left uncorrected.
class glQuaternion {
public:
    // The identity rotation.
    glQuaternion() = default;
    virtual ~glQuaternion() = default;

    glQuaternion(const glQuaternion&) = default;
    glQuaternion& operator=(const glQuaternion&) = default;
    glQuaternion(glQuaternion&&) = default;
    glQuaternion& operator=(glQuaternion&&) = default;

    // Becomes the rotation about (ax, ay, az) by `degrees`. The axis is used
    // as given, so only a unit axis yields a pure rotation.
    void setAxisAngle(float ax, float ay, float az, float degrees);

    // Writes the 4x4 rotation matrix in the column-major layout glMultMatrixf
    // takes (index = column * 4 + row). A null pointer writes nothing.
    void writeMatrix(float* out) const;

    // The Hamilton product this * b: as rotations, b first and then this.
    glQuaternion multiply(glQuaternion b) const;

    // Scalar part first, then the vector part from z down to x.
    float w = 1.0f;
    float z = 0.0f;
    float y = 0.0f;
    float x = 0.0f;
};
