// A field-by-field, bit-exact comparison of two walker states, shared by the
// walker's and the loop's tests.
#pragma once

#include "walker.h"

#include <gtest/gtest.h>

inline void expectSameState(const WalkerState& actual, const WalkerState& expected) {
    EXPECT_EQ(actual.forwardHeld, expected.forwardHeld);
    EXPECT_EQ(actual.backwardHeld, expected.backwardHeld);
    EXPECT_EQ(actual.rightHeld, expected.rightHeld);
    EXPECT_EQ(actual.leftHeld, expected.leftHeld);
    EXPECT_EQ(actual.heading, expected.heading);
    EXPECT_EQ(actual.turnRate, expected.turnRate);
    EXPECT_EQ(actual.offsetX, expected.offsetX);
    EXPECT_EQ(actual.offsetZ, expected.offsetZ);
    EXPECT_EQ(actual.velocityX, expected.velocityX);
    EXPECT_EQ(actual.velocityZ, expected.velocityZ);
    EXPECT_EQ(actual.spin, expected.spin);
}
