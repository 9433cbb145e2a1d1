// One sub-step of the ball's motion: falling, rolling and bouncing in the pen.
#pragma once

#include "ball_state.h"

// Advances the ball by dt seconds (0 <= dt <= 0.1 as the frame loop passes
// it): move, gravity, roll, floor, walls, rest snap, in that order.
void stepBall(BallState& ball, float dt);
