// The ball's start-up state and the throw that sends it into the pen.
#include "ball_state.h"

#include "random.h"

namespace {
// The first position of the ball and so the start point of every throw.
constexpr Vec3 kFirstPosition = {0.0f, 1.0f, 0.0f};  // units

// Each horizontal throw component spans the whole pen's width, -7..7 units
// per second; the upward component is fixed.
constexpr double kThrowSpan = 2.0 * kPenHalfWidth;  // units per second
constexpr float kThrowSpeedUp = 10.0f;              // units per second

// Maps a random fraction in [0, 1] to -7..7, in double and rounded once.
float throwComponent(double fraction) {
    return static_cast<float>(fraction * kThrowSpan - kPenHalfWidth);
}

// The draw order is fixed: the first draw feeds z, the second x.
Vec3 drawThrowVelocity() {
    const double forZ = unitRandom();
    const double forX = unitRandom();
    return {throwComponent(forX), kThrowSpeedUp, throwComponent(forZ)};
}

BallState startUpBall() {
    BallState ball;  // identity orientation, extent 0
    ball.position = kFirstPosition;
    ball.startPosition = ball.position;
    ball.velocity = drawThrowVelocity();
    return ball;
}
}  // namespace

BallState ballState = startUpBall();

void rethrowBall(BallState& ball) {
    const Vec3 velocity = drawThrowVelocity();
    ball.position = ball.startPosition;
    ball.velocity = velocity;
    // An angle of 0 gives exactly the identity whatever the axis.
    ball.orientation.setAxisAngle(1.0f, 1.0f, 1.0f, 0.0f);
}
