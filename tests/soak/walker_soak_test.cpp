// spiralgrove's walker under millions of frames of random arrow keys, some
// out of step, and random stalls of up to minutes: what each frame may and
// may not do to it.
#include "soak_scale.h"
#include "walker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>

namespace {
constexpr std::uint64_t kFrames = 3'000'000;
constexpr std::uint32_t kSeed = 0x5b1a1u;
constexpr std::uint32_t kLongestStallMs = 10 * 60 * 1000;
constexpr std::uint32_t kFramesPerStall = 2000;
constexpr std::uint32_t kLongestFrameMs = 50;
// With both walking keys held only the rounding of the forward velocity is
// left: far less than this share of a walk.
constexpr double kBothHeldShare = 1e-6;

// A key other than the arrows, which the walker must ignore.
constexpr int kSpaceKey = 32;
const int kKeys[] = {kUpArrowKey, kDownArrowKey, kLeftArrowKey, kRightArrowKey, kSpaceKey};

// The keys a keyboard holds: each arrow is down or up.
struct Keyboard {
    bool up = false, down = false, left = false, right = false;

    bool* held(int key) {
        switch (key) {
        case kUpArrowKey: return &up;
        case kDownArrowKey: return &down;
        case kLeftArrowKey: return &left;
        case kRightArrowKey: return &right;
        default: return nullptr;
        }
    }
};

// Presses or releases one random key, whichever it allows. Now and then an
// arrow's event comes out of step, a press while it is held or a release
// while it is up, as SDL 1.2 on X11 sends them around focus changes; the
// keyboard stays as it was.
void toggleRandomKey(WalkerState& walker, Keyboard& keyboard, std::mt19937& random) {
    const int key = kKeys[random() % std::size(kKeys)];
    bool* held = keyboard.held(key);
    const bool outOfStep = held && random() % 8 == 0;
    const bool press = held ? *held == outOfStep : (random() % 2 == 0);
    if (held && !outOfStep) *held = press;
    if (press) {
        pressWalkerKey(walker, key);
    } else {
        releaseWalkerKey(walker, key);
    }
}

std::uint32_t drawElapsedMs(std::mt19937& random) {
    if (random() % kFramesPerStall == 0) return random() % (kLongestStallMs + 1);
    return random() % (kLongestFrameMs + 1);
}

// One unit in the last place of the larger of two magnitudes.
double ulpOf(double a, double b) {
    const float larger = static_cast<float>(std::max(std::fabs(a), std::fabs(b)));
    return std::nextafter(larger, INFINITY) - larger;
}

std::string describe(const WalkerState& s) {
    std::ostringstream text;
    text.precision(9);
    text << "forward " << s.forwardHeld << ", backward " << s.backwardHeld << ", heading " << s.heading
         << ", turnRate " << s.turnRate << ", offset (" << s.offsetX << ", " << s.offsetZ << "), velocity ("
         << s.velocityX << ", " << s.velocityZ << "), spin " << s.spin;
    return text.str();
}

// What is wrong with the frame that took `before` to `after` in `ms`
// milliseconds, or an empty string.
std::string violation(const WalkerState& before, const WalkerState& after, std::uint32_t ms) {
    for (float value : {after.heading, after.turnRate, after.offsetX, after.offsetZ, after.spin}) {
        if (!std::isfinite(value)) return "a value is not finite";
    }
    if (after.velocityX != 0.0f || after.velocityZ != 0.0f) return "the velocity outlived its frame";

    // The twist: never negative, back within a turn after any frame that
    // started within one and grew it by less than a turn; above a turn (after
    // a stall) it comes down with every short frame.
    const double growth = static_cast<double>(ms) * kSpinRate;
    if (!(after.spin >= 0.0f)) return "the spin went negative";
    if (before.spin <= kSpinLimit && growth <= kSpinLimit && !(after.spin <= kSpinLimit)) {
        return "the spin left [0, 360] in a frame that started inside it";
    }
    if (before.spin > kSpinLimit && growth < kSpinLimit && !(after.spin < before.spin)) {
        return "the spin above 360 did not come down";
    }

    if (before.turnRate == 0.0f && after.heading != before.heading) return "the heading turned with no turn key";

    const double moved = std::hypot(double{after.offsetX} - before.offsetX, double{after.offsetZ} - before.offsetZ);
    const double walk = static_cast<double>(ms) * kWalkSpeed;
    const double rounding = 2.0 * (ulpOf(before.offsetX, after.offsetX) + ulpOf(before.offsetZ, after.offsetZ));
    if (!before.forwardHeld && !before.backwardHeld && moved != 0.0) return "moved with no walking key";
    if (before.forwardHeld != before.backwardHeld && std::fabs(moved - walk) > rounding + 1e-5 * walk) {
        return "one walking key did not move it at walking speed";
    }
    if (before.forwardHeld && before.backwardHeld && moved > rounding + kBothHeldShare * walk) {
        return "both walking keys moved it";
    }
    return {};
}

TEST(WalkerSoak, RandomKeysAndStallsKeepEveryFrameWithinItsRules) {
    const std::uint64_t frames = scaledSteps(kFrames);
    std::mt19937 random(kSeed);
    WalkerState walker;
    Keyboard keyboard;
    float largestSpin = 0.0f;
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
        for (std::uint32_t events = random() % 4; events > 0; --events) toggleRandomKey(walker, keyboard, random);
        // The turn rate is the held right arrow less the held left one.
        const float turn = static_cast<float>(int{keyboard.right} - int{keyboard.left}) * kTurnStep;
        if (walker.turnRate != turn) FAIL() << "turn rate " << walker.turnRate << ", held keys give " << turn;

        const WalkerState before = walker;
        const std::uint32_t ms = drawElapsedMs(random);
        updateWalker(walker, ms);
        const std::string wrong = violation(before, walker, ms);
        if (!wrong.empty()) {
            FAIL() << wrong << " in frame " << frame << " of " << ms << " ms\n  before: " << describe(before)
                   << "\n  after:  " << describe(walker);
        }
        largestSpin = std::max(largestSpin, walker.spin);
    }
    std::printf("%llu frames: heading %.1f, offset (%.1f, %.1f), largest spin after a frame %.1f\n",
                static_cast<unsigned long long>(frames), walker.heading, walker.offsetX, walker.offsetZ, largestSpin);
}
}  // namespace
