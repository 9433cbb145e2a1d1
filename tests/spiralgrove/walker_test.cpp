// The walker: what the keys do, and how a frame's milliseconds turn, move
// and twist, to the bit, with each step's rounding worked out here by hand.
#include "walker.h"
#include "walker_expectations.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// --- Keys ------------------------------------------------------------------

struct KeyEvent {
    // Takes a raw SDL key number rather than a name, so a row can also feed keys that are not
    // arrows; down is true for a press and false for a release.
    int key;
    bool down;
};

// One sequence of key events and the state it must leave behind. The two turning flags come last
// with defaults, so a row that ends with neither held stops after turnRate; a row with only left
// held must still write false for rightHeld first.
struct KeyCase {
    std::string name;
    std::vector<KeyEvent> events;
    bool forwardHeld;
    bool backwardHeld;
    float turnRate;
    bool rightHeld = false;
    bool leftHeld = false;
};

// gtest names the row on failure instead of dumping its bytes.
void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }

class WalkerKeys : public testing::TestWithParam<KeyCase> {};

// Replays the row's events on a fresh walker and looks only at the end state, so events in the
// middle are checked only through what they leave behind.
TEST_P(WalkerKeys, SetTheFlagsAndStepTheTurnRateOnly) {
    const KeyCase& row = GetParam();
    WalkerState state;
    for (const KeyEvent& event : row.events) {
        if (event.down) {
            pressWalkerKey(state, event.key);
        } else {
            releaseWalkerKey(state, event.key);
        }
    }
    // Starts from the defaults and overwrites just the four flags and the turn rate. Heading,
    // offsets, velocity and spin therefore have to be untouched by key handling, which is the
    // "only" in the test's name.
    WalkerState expected;
    expected.forwardHeld = row.forwardHeld;
    expected.backwardHeld = row.backwardHeld;
    expected.rightHeld = row.rightHeld;
    expected.leftHeld = row.leftHeld;
    expected.turnRate = row.turnRate;
    expectSameState(state, expected);
}

// SDL 1.2's key numbers for the arrows, written out as plain integers. They are contiguous, which
// is why OthersIgnored includes 272 and 277, the numbers just outside the range.
constexpr int kUp = 273, kDown = 274, kRight = 275, kLeft = 276;

// Right adds 0.05 to the turn rate and left takes it off, each release undoing its own press. In
// the interleaved row the rate runs 0.05, 0, -0.05, 0; LeftStillHeldAfterRight stops one event
// earlier, at -0.05.
INSTANTIATE_TEST_SUITE_P(
    ArrowsAndOthers, WalkerKeys,
    testing::Values(
        KeyCase{"UpPressed", {{kUp, true}}, true, false, 0.0f},
        KeyCase{"UpReleased", {{kUp, true}, {kUp, false}}, false, false, 0.0f},
        KeyCase{"DownPressed", {{kDown, true}}, false, true, 0.0f},
        KeyCase{"DownReleased", {{kDown, true}, {kDown, false}}, false, false, 0.0f},
        KeyCase{"UpAndDownHeld", {{kUp, true}, {kDown, true}}, true, true, 0.0f},
        KeyCase{"RightPressed", {{kRight, true}}, false, false, 0.05f, true},
        KeyCase{"RightPressedAndReleased", {{kRight, true}, {kRight, false}}, false, false, 0.0f},
        KeyCase{"RightReleasedAlone", {{kRight, false}}, false, false, 0.0f},
        KeyCase{"LeftPressed", {{kLeft, true}}, false, false, -0.05f, false, true},
        KeyCase{"LeftReleasedAlone", {{kLeft, false}}, false, false, 0.0f},
        KeyCase{"RightAndLeftHeldCancel", {{kRight, true}, {kLeft, true}}, false, false, 0.0f, true, true},
        KeyCase{"RightAndLeftPairedInterleaved", {{kRight, true}, {kLeft, true}, {kRight, false}, {kLeft, false}},
                false, false, 0.0f},
        KeyCase{"LeftStillHeldAfterRight", {{kRight, true}, {kLeft, true}, {kRight, false}}, false, false, -0.05f,
                false, true},
        // Escape (27) ends the program in its key handlers, never here.
        KeyCase{"OthersIgnored",
                {{27, true}, {32, true}, {97, true}, {277, true}, {27, false}, {32, false}, {272, false}},
                false, false, 0.0f}),
    rowName<KeyCase>);

// SDL 1.2 on X11 sends a release without its press when the key went down in
// another window, and releases every held key when the focus leaves, so a
// key held across a focus change comes as down, up, up. Only a change of a
// held flag counts; the rest changes nothing.
INSTANTIATE_TEST_SUITE_P(
    OutOfStep, WalkerKeys,
    testing::Values(
        KeyCase{"RightDownUpUp", {{kRight, true}, {kRight, false}, {kRight, false}}, false, false, 0.0f},
        KeyCase{"RightDownDownUp", {{kRight, true}, {kRight, true}, {kRight, false}}, false, false, 0.0f},
        KeyCase{"RightDownDown", {{kRight, true}, {kRight, true}}, false, false, 0.05f, true},
        KeyCase{"RightUpThenPressed", {{kRight, false}, {kRight, true}}, false, false, 0.05f, true},
        KeyCase{"LeftDownUpUp", {{kLeft, true}, {kLeft, false}, {kLeft, false}}, false, false, 0.0f},
        KeyCase{"LeftDownDownUp", {{kLeft, true}, {kLeft, true}, {kLeft, false}}, false, false, 0.0f},
        KeyCase{"LeftUpWhileRightHeld", {{kRight, true}, {kLeft, false}}, false, false, 0.05f, true},
        KeyCase{"BothWithLoneReleasesLetGo",
                {{kLeft, false}, {kRight, true}, {kLeft, true}, {kRight, false}, {kRight, false}, {kLeft, false},
                 {kLeft, false}},
                false, false, 0.0f},
        KeyCase{"BothWithRepeatsAndLoneReleasesRightHeld",
                {{kRight, false}, {kLeft, true}, {kRight, true}, {kLeft, true}, {kRight, true}, {kLeft, false},
                 {kRight, false}, {kLeft, false}, {kRight, true}, {kRight, true}},
                false, false, 0.05f, true},
        KeyCase{"UpDownUpUp", {{kUp, true}, {kUp, false}, {kUp, false}}, false, false, 0.0f},
        KeyCase{"UpReleasedAlone", {{kUp, false}}, false, false, 0.0f},
        KeyCase{"UpDownDownUp", {{kUp, true}, {kUp, true}, {kUp, false}}, false, false, 0.0f},
        KeyCase{"DownDownUpUp", {{kDown, true}, {kDown, false}, {kDown, false}}, false, false, 0.0f},
        KeyCase{"DownUpWhileUpHeld", {{kUp, true}, {kDown, false}}, true, false, 0.0f},
        KeyCase{"AllFourWithLoneReleasesLetGo",
                {{kUp, true}, {kRight, true}, {kDown, false}, {kRight, false}, {kUp, false}, {kUp, false},
                 {kRight, false}, {kLeft, false}, {kDown, true}, {kDown, false}, {kDown, false}},
                false, false, 0.0f}),
    rowName<KeyCase>);

// --- Frame update ----------------------------------------------------------
// The expected values follow the rounding of every step: the product or sum
// in double, narrowed to float when stored; the radians narrowed before sin
// and cos, and each of those narrowed before the walking speed.

double wide(float value) { return value; }

// The product of two 24-bit floats fits a double exactly, so the cast is the only rounding in this
// step. A heading of 45 gives about 0.785398.
float radiansOf(float heading) { return static_cast<float>(wide(heading) * wide(0.017453292f)); }
// The widened argument selects the double overload of std::sin; passing the float itself would
// select the float overload, whose result may differ in the last bit.
float floatSine(float heading) { return static_cast<float>(std::sin(wide(radiansOf(heading)))); }
float floatCosine(float heading) { return static_cast<float>(std::cos(wide(radiansOf(heading)))); }

// The velocity stored by walking forward at this heading.
float forwardVelocityX(float heading) { return static_cast<float>(-wide(floatSine(heading)) * wide(0.01f)); }
// Forward is (-sin, +cos) times 0.01 units per millisecond, so at the starting heading of 45
// degrees the walker gains about -0.00707 in x and +0.00707 in z each millisecond.
float forwardVelocityZ(float heading) { return static_cast<float>(wide(floatCosine(heading)) * wide(0.01f)); }

// Milliseconds become a float before the multiplication, and the sum stays in double until the one
// final cast. With offset 1.25, 100 ms and the x velocity at heading 51, about -0.00777, the
// result is about 0.473.
float moved(float offset, std::uint32_t ms, float velocity) {
    return static_cast<float>(wide(offset) + wide(static_cast<float>(ms)) * wide(velocity));
}

// Growth alone, without the turn taken off above 360. It predicts the spin only where the sum
// stays at or below 360, so a row that goes further needs its expected value worked out
// separately.
float spunBy(float spin, std::uint32_t ms) {
    return static_cast<float>(wide(spin) + wide(static_cast<float>(ms)) * wide(0.02f));
}

// Every product with the elapsed time is zero here, so even held keys and a turn rate must leave
// each field bit for bit. The spin of exactly 360 also checks that the limit does not act at its
// own value.
TEST(UpdateWalker, ZeroElapsedTimeMovesNothing) {
    WalkerState walking;
    walking.forwardHeld = true;
    walking.turnRate = 0.05f;
    walking.heading = 123.25f;
    walking.offsetX = -3.5f;
    walking.offsetZ = 17.75f;
    walking.spin = 360.0f;
    WalkerState bothHeld = walking;
    bothHeld.backwardHeld = true;
    bothHeld.turnRate = -0.05f;

    // Each start is copied because updateWalker changes its argument, and the untouched original
    // then serves as the expected state.
    for (const WalkerState& start : {WalkerState{}, walking, bothHeld}) {
        WalkerState state = start;
        updateWalker(state, 0);
        expectSameState(state, start);
    }
}

// Holds only the starting state and the time; the expected offsets and spin are computed from
// these by the rounding helpers above.
struct ForwardCase {
    std::string name;
    float heading;
    float offsetX;
    float offsetZ;
    float spin;
    std::uint32_t ms;
};
// gtest finds this overload by argument-dependent lookup, so it has to stay in the same namespace
// as ForwardCase.
void PrintTo(const ForwardCase& row, std::ostream* out) { *out << row.name; }

class WalkingForward : public testing::TestWithParam<ForwardCase> {};

// The turn rate is left at 0, so the heading must come out unchanged, and comparing the whole
// state also catches a change to any held flag.
TEST_P(WalkingForward, MovesTheOffsetsAlongTheHeadingAndGrowsTheSpin) {
    const ForwardCase& row = GetParam();
    WalkerState state;
    state.forwardHeld = true;
    state.heading = row.heading;
    state.offsetX = row.offsetX;
    state.offsetZ = row.offsetZ;
    state.spin = row.spin;

    updateWalker(state, row.ms);

    WalkerState expected;
    expected.forwardHeld = true;
    expected.heading = row.heading;
    expected.offsetX = moved(row.offsetX, row.ms, forwardVelocityX(row.heading));
    expected.offsetZ = moved(row.offsetZ, row.ms, forwardVelocityZ(row.heading));
    expected.spin = spunBy(row.spin, row.ms);
    expectSameState(state, expected);  // the velocity is back to 0 as well
}

// The last row has both signs reversed: at heading 200 sine and cosine are negative, so in 333 ms
// x grows by about 1.139 to -11.361 and z shrinks by about 3.129 to 27.121.
INSTANTIATE_TEST_SUITE_P(
    FromStartAndElsewhere, WalkingForward,
    testing::Values(ForwardCase{"OneMillisecondFromStart", 45.0f, 0.0f, 0.0f, 0.0f, 1},
                    ForwardCase{"OneFrameFromStart", 45.0f, 0.0f, 0.0f, 0.0f, 16},
                    ForwardCase{"OneSecondFromStart", 45.0f, 0.0f, 0.0f, 0.0f, 1000},
                    ForwardCase{"FacingBackAwayFromOrigin", 200.0f, -12.5f, 30.25f, 100.5f, 333}),
    rowName<ForwardCase>);

// At heading 51, 100 ms from offset 1.25 each shortcut lands on a different
// float: all-float arithmetic, an unrounded sine, or radians kept in double.
TEST(UpdateWalker, RoundsEachStepOnceWhereItIsStored) {
    WalkerState state;
    state.forwardHeld = true;
    state.heading = 51.0f;
    state.offsetX = 1.25f;
    updateWalker(state, 100);

    const float expected = moved(1.25f, 100, forwardVelocityX(51.0f));
    EXPECT_EQ(state.offsetX, expected);

    // Each variant below departs from the expected arithmetic in a single place; this one takes
    // the correct velocity and does only the final product and sum in float.
    const float allFloat = 1.25f + 100.0f * forwardVelocityX(51.0f);
    const double radians = 51.0 * wide(0.017453292f);
    const float unroundedSine = moved(1.25f, 100, static_cast<float>(-std::sin(wide(radiansOf(51.0f))) * wide(0.01f)));
    const float doubleRadians = moved(1.25f, 100, static_cast<float>(-wide(static_cast<float>(std::sin(radians))) * wide(0.01f)));
    // These guard the choice of numbers. With another heading, offset or time a shortcut could
    // land on the same float, and the equality above would no longer tell the two apart.
    EXPECT_NE(allFloat, expected);
    EXPECT_NE(unroundedSine, expected);
    EXPECT_NE(doubleRadians, expected);
}

TEST(UpdateWalker, SpinSumIsFormedInDouble) {
    WalkerState state;
    state.spin = 0.5f;
    updateWalker(state, 17);
    EXPECT_EQ(state.spin, spunBy(0.5f, 17));
    EXPECT_NE(state.spin, 0.5f + 17.0f * 0.02f);  // the all-float sum rounds twice
}

// Exact negation holds because both walks start at offset 0 and rounding to nearest is symmetric
// in sign. From any other offset the two sums could round differently.
TEST(UpdateWalker, WalkingBackwardMirrorsWalkingForward) {
    WalkerState forward;
    forward.forwardHeld = true;
    WalkerState backward;
    backward.backwardHeld = true;
    updateWalker(forward, 1000);
    updateWalker(backward, 1000);
    EXPECT_EQ(backward.offsetX, -forward.offsetX);
    EXPECT_EQ(backward.offsetZ, -forward.offsetZ);
    // Without this, a walker that never moved would pass, since 0 equals -0.
    EXPECT_NE(backward.offsetX, 0.0f);
}

struct TurnCase {
    std::string name;
    float turnRate;
    std::uint32_t ms;
};
void PrintTo(const TurnCase& row, std::ostream* out) { *out << row.name; }

class TurningWhileWalking : public testing::TestWithParam<TurnCase> {};

// Turning comes before walking within one update. The spin is not compared because the longer row
// grows it to 400, past the limit that spunBy leaves out.
TEST_P(TurningWhileWalking, WalksAlongTheHeadingJustUpdated) {
    const TurnCase& row = GetParam();
    WalkerState state;
    state.forwardHeld = true;
    state.turnRate = row.turnRate;
    updateWalker(state, row.ms);

    // 45 is the heading of a default WalkerState. The rows end at 50 degrees (100 ms at 0.05) and
    // at -955 (20000 ms at -0.05).
    const float heading = static_cast<float>(45.0 + wide(static_cast<float>(row.ms)) * wide(row.turnRate));
    EXPECT_EQ(state.heading, heading);
    EXPECT_EQ(state.offsetX, moved(0.0f, row.ms, forwardVelocityX(heading)));
    EXPECT_EQ(state.offsetZ, moved(0.0f, row.ms, forwardVelocityZ(heading)));
    EXPECT_NE(state.offsetX, moved(0.0f, row.ms, forwardVelocityX(45.0f)));  // not the old heading's
}

INSTANTIATE_TEST_SUITE_P(
    RightAndLeft, TurningWhileWalking,
    testing::Values(TurnCase{"RightForATenthOfASecond", 0.05f, 100},
                    // 1000 degrees to the left: the heading is never wrapped.
                    TurnCase{"LeftForTwentySeconds", -0.05f, 20000}),
    rowName<TurnCase>);

// The forward step is stored as a float, then the backward step is added to it in double, so what
// remains is the error of that first narrowing. Taking the backward step first would flip the
// remainder's sign.
TEST(UpdateWalker, UpAndDownTogetherLeaveOnlyTheRoundingOfTheForwardStep) {
    WalkerState state;
    state.forwardHeld = true;
    state.backwardHeld = true;
    state.turnRate = 0.05f;
    updateWalker(state, 250);

    const float heading = static_cast<float>(45.0 + 250.0 * wide(0.05f));
    const float leftX = static_cast<float>(wide(forwardVelocityX(heading)) + wide(floatSine(heading)) * wide(0.01f));
    const float leftZ = static_cast<float>(wide(forwardVelocityZ(heading)) - wide(floatCosine(heading)) * wide(0.01f));
    EXPECT_EQ(state.heading, heading);
    EXPECT_EQ(state.spin, spunBy(0.0f, 250));
    EXPECT_EQ(state.offsetX, moved(0.0f, 250, leftX));
    EXPECT_EQ(state.offsetZ, moved(0.0f, 250, leftZ));
    // At heading 57.5 the x velocity is about 0.0084, where a float is off by at most about
    // 4.7e-10; over 250 ms that is about 1.2e-7, well inside the bound.
    EXPECT_LT(std::fabs(state.offsetX), 1e-6f);
    EXPECT_LT(std::fabs(state.offsetZ), 1e-6f);
    EXPECT_EQ(state.velocityX, 0.0f);
    EXPECT_EQ(state.velocityZ, 0.0f);
}

// Beyond 2^24 ms (4.7 hours) the milliseconds are rounded to float first.
TEST(UpdateWalker, ElapsedTimeIsTakenAsAFloat) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so it becomes 16777216. The heading is then
    // 838905.8125; keeping the extra millisecond would round to the next float, 838905.875.
    WalkerState state;
    state.turnRate = 0.05f;
    updateWalker(state, 16777217u);
    const double dt = 16777216.0;
    EXPECT_EQ(state.heading, static_cast<float>(45.0 + dt * wide(0.05f)));
    // The grown spin is narrowed to float before the turn comes off: 335544.3125 - 360 =
    // 335184.3125. One update removes a single turn however far above the limit the spin is.
    EXPECT_EQ(state.spin, static_cast<float>(wide(static_cast<float>(dt * wide(0.02f))) - 360.0));
}

// The expected spin is a literal because spunBy does not model the limit.
struct SpinCase {
    std::string name;
    float spin;
    std::uint32_t ms;
    float expected;
};
void PrintTo(const SpinCase& row, std::ostream* out) { *out << row.name; }

class SpinLimit : public testing::TestWithParam<SpinCase> {};

TEST_P(SpinLimit, TakesOffOneTurnOnlyWhenStrictlyAbove360) {
    const SpinCase& row = GetParam();
    WalkerState state;
    state.spin = row.spin;
    updateWalker(state, row.ms);
    EXPECT_EQ(state.spin, row.expected);
}

// GrowingPast360 also pins the narrowing before the limit. In double 359.5 + 50 * 0.02f falls
// about 2e-8 short of 360.5; stored as a float it is 360.5, and taking off 360 leaves exactly 0.5.
INSTANTIATE_TEST_SUITE_P(
    Edges, SpinLimit,
    testing::Values(SpinCase{"Exactly360Stays", 360.0f, 0, 360.0f},
                    // 18000 * 0.02f is just under 360 and rounds to it.
                    SpinCase{"GrowingTo360Stays", 0.0f, 18000, 360.0f},
                    SpinCase{"JustAbove360", 360.000030517578125f, 0, 0.000030517578125f},
                    SpinCase{"GrowingPast360", 359.5f, 50, 0.5f}),
    rowName<SpinCase>);

TEST(UpdateWalker, AfterALongStallSpinComesDownOneTurnPerFrame) {
    WalkerState state;
    updateWalker(state, 60000);  // a minute's stall: 1200 degrees, one turn off
    EXPECT_EQ(state.spin, 840.0f);
    // Updates of 0 ms add no growth, so only the limit acts: 840 - 360 = 480, then 480 - 360 =
    // 120. The repeated 120 shows that it stops once the spin is no longer above 360.
    const float following[] = {480.0f, 120.0f, 120.0f};
    for (float expected : following) {
        updateWalker(state, 0);
        EXPECT_EQ(state.spin, expected);
    }
}

}  // namespace
