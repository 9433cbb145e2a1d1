// One sub-step of the ball's motion: falling, rolling and bouncing in the pen.
#include "ball_physics.h"

#include <cmath>

// Every product and sum here is a float operation, rounded as it is formed:
// the state is single precision throughout.

namespace {
constexpr float kGravity = 9.8f;       // units per second squared
constexpr float kBounceFactor = 0.9f;  // share of speed a bounce keeps
constexpr float kRollRate = 30.0f;     // degrees per unit travelled
constexpr float kRestSpeed = 0.01f;    // units per second

// Explicit Euler: position first, with the velocity from before gravity.
void move(BallState& ball, float dt) {
    ball.position.x += ball.velocity.x * dt;
    ball.position.y += ball.velocity.y * dt;
    ball.position.z += ball.velocity.z * dt;
}

void applyGravity(BallState& ball, float dt) {
    ball.velocity.y -= kGravity * dt;
}

// Turns the ball about the horizontal axis up x velocity, so that its top
// moves the way it travels, by an angle proportional to the distance.
void roll(BallState& ball, float dt) {
    const Vec3& v = ball.velocity;
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    if (speed == 0.0f) {
        return;  // no horizontal motion, no axis to roll about
    }
    const float inverse = 1.0f / speed;
    const float degrees = speed * dt * kRollRate;

    glQuaternion turn;
    turn.setAxisAngle(v.z * inverse, 0.0f, -v.x * inverse, degrees);
    // The new turn on the left applies it about world axes, after the
    // orientation the ball already has.
    ball.orientation = turn.multiply(ball.orientation);
}

// A bounce reverses the component normal to the surface and damps the ones
// along it.
// The floor is the plane y = 0, so the centre rests at height extent.
void bounceOffFloor(BallState& ball) {
    if (ball.position.y < ball.extent) {
        ball.position.y = ball.extent;
        ball.velocity.y *= -kBounceFactor;
        ball.velocity.x *= kBounceFactor;
        ball.velocity.z *= kBounceFactor;
    }
}

// Keeps one horizontal coordinate within [low, high]. The two tests run in
// turn, so when low > high (extent above the half width) a coordinate below
// low is bounced twice and always ends at high.
void bounceOffWallPair(float& coordinate, float& normalSpeed,
                       float& alongSpeed, float low, float high) {
    if (coordinate < low) {
        coordinate = low;
        normalSpeed *= -kBounceFactor;
        alongSpeed *= kBounceFactor;
    }
    if (coordinate > high) {
        coordinate = high;
        normalSpeed *= -kBounceFactor;
        alongSpeed *= kBounceFactor;
    }
}

void bounceOffWalls(BallState& ball) {
    const float low = ball.extent - kPenHalfWidth;
    const float high = kPenHalfWidth - ball.extent;
    Vec3& p = ball.position;
    Vec3& v = ball.velocity;
    bounceOffWallPair(p.x, v.x, v.z, low, high);
    bounceOffWallPair(p.z, v.z, v.x, low, high);
}

// Brings very slow horizontal motion to an exact stop (positive zero).
// Vertical motion is never snapped, so the ball keeps bouncing.
void snapToRest(BallState& ball) {
    if (std::fabs(ball.velocity.x) < kRestSpeed) {
        ball.velocity.x = 0.0f;
    }
    if (std::fabs(ball.velocity.z) < kRestSpeed) {
        ball.velocity.z = 0.0f;
    }
}
}  // namespace

void stepBall(BallState& ball, float dt) {
    move(ball, dt);
    applyGravity(ball, dt);
    roll(ball, dt);
    bounceOffFloor(ball);
    bounceOffWalls(ball);
    snapToRest(ball);
}
