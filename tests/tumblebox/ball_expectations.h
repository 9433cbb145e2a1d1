// A component-by-component, bit-exact comparison of two vectors of the
// ball's state, shared by the ball state's and the physics' tests.
#pragma once

#include "ball_state.h"

#include <gtest/gtest.h>

inline void expectVec3(const Vec3& actual, Vec3 expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}
