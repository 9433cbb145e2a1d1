// The walking viewer: key effects and the per-frame update.
#include "walker.h"

#include <cmath>

// Each product and sum below is formed in double and rounded to float once,
// when it is stored: wide() and narrow() mark those two ends.

WalkerState walker;

namespace {
constexpr double wide(float value) { return value; }  // exact
float narrow(double value) { return static_cast<float>(value); }

void stepTurnRate(WalkerState& state, float step) {
    state.turnRate = narrow(wide(state.turnRate) + wide(step));
}

// Steps the turn rate only when the arrow's held flag changes, so a repeated
// press or a release without its press leaves the rate as it was.
void holdTurnKey(WalkerState& state, bool& held, bool down, float step) {
    if (held == down) return;
    held = down;
    stepTurnRate(state, step);
}

// Heading in radians, kept in single precision like the rest of the state.
float headingRadians(const WalkerState& state) {
    return narrow(wide(state.heading) * wide(kDegreesToRadians));
}

struct Direction {
    float sine;
    float cosine;
};

// The sine and cosine of the float radians, each rounded to float.
Direction facing(const WalkerState& state) {
    const double h = wide(headingRadians(state));
    return {narrow(std::sin(h)), narrow(std::cos(h))};
}

void growSpin(WalkerState& state, double dt) {
    state.spin = narrow(wide(state.spin) + dt * wide(kSpinRate));
}

void turn(WalkerState& state, double dt) {
    state.heading = narrow(wide(state.heading) + dt * wide(state.turnRate));
}

// The offsets move opposite to the viewer, so walking forward along
// (sin h, -cos h) adds (-sin h, cos h) to them.
void walkForward(WalkerState& state) {
    const Direction d = facing(state);
    state.velocityX = narrow(-wide(d.sine) * wide(kWalkSpeed));
    state.velocityZ = narrow(wide(d.cosine) * wide(kWalkSpeed));
}

// Takes the forward velocity away again; with both keys held only the
// rounding of the stored forward velocity is left. Subtracting -sin h is
// adding sin h, exactly.
void walkBackward(WalkerState& state) {
    const Direction d = facing(state);
    state.velocityX = narrow(wide(state.velocityX) + wide(d.sine) * wide(kWalkSpeed));
    state.velocityZ = narrow(wide(state.velocityZ) - wide(d.cosine) * wide(kWalkSpeed));
}

void move(WalkerState& state, double dt) {
    state.offsetX = narrow(wide(state.offsetX) + dt * wide(state.velocityX));
    state.offsetZ = narrow(wide(state.offsetZ) + dt * wide(state.velocityZ));
}

// One turn at most per frame: after a long stall the spin comes down over
// several frames.
void limitSpin(WalkerState& state) {
    if (state.spin > kSpinLimit) state.spin = narrow(wide(state.spin) - wide(kSpinLimit));
}
}  // namespace

void pressWalkerKey(WalkerState& state, int keySymbol) {
    switch (keySymbol) {
    case kUpArrowKey:
        state.forwardHeld = true;
        break;
    case kDownArrowKey:
        state.backwardHeld = true;
        break;
    case kRightArrowKey:
        holdTurnKey(state, state.rightHeld, true, kTurnStep);
        break;
    case kLeftArrowKey:
        holdTurnKey(state, state.leftHeld, true, -kTurnStep);
        break;
    default:
        break;
    }
}

void releaseWalkerKey(WalkerState& state, int keySymbol) {
    switch (keySymbol) {
    case kUpArrowKey:
        state.forwardHeld = false;
        break;
    case kDownArrowKey:
        state.backwardHeld = false;
        break;
    case kRightArrowKey:
        holdTurnKey(state, state.rightHeld, false, -kTurnStep);
        break;
    case kLeftArrowKey:
        holdTurnKey(state, state.leftHeld, false, kTurnStep);
        break;
    default:
        break;
    }
}

void updateWalker(WalkerState& state, std::uint32_t elapsedMs) {
    // The clock's milliseconds become a float first, like all our numbers.
    const double dt = wide(static_cast<float>(elapsedMs));

    growSpin(state, dt);
    turn(state, dt);  // walking below uses this frame's heading
    if (state.forwardHeld) walkForward(state);
    if (state.backwardHeld) walkBackward(state);
    move(state, dt);
    state.velocityX = 0.0f;
    state.velocityZ = 0.0f;
    limitSpin(state);
}
