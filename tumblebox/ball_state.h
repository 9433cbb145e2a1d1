// The state of the thrown model: where it is, how it moves and turns, and
// the throw that starts it from the start point.
#pragma once

#include "quaternion.h"

// A point or a vector in world units (y up), or units per second.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Half the width of the square pen, units: floor and walls span -7..7 on x
// and on z.
constexpr float kPenHalfWidth = 7.0f;

struct BallState {
    Vec3 position;             // centre of the model, units
    Vec3 velocity;             // units per second
    glQuaternion orientation;  // rotation of the model about its centre
    float extent = 0.0f;       // collision radius, units; set by the import
    Vec3 startPosition;        // where every throw starts
};

// The program's one ball. Before main runs it stands at (0, 1, 0) with the
// identity orientation and extent 0, and carries the first throw, which
// takes the first two random draws of the process.
extern BallState ballState;

// Throws the ball again from its start position: draws two random values
// (the first for velocity z, the second for velocity x), resets the
// position and the orientation. The extent and start position stay.
void rethrowBall(BallState& ball);
