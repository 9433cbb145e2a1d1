// The shared random sequence of both demos.
#include "random.h"

namespace {
constexpr std::uint32_t kMultiplier = 1103515245u;
constexpr std::uint32_t kIncrement = 12345u;

RandomSequence sequence;
}  // namespace

int RandomSequence::next() {
    // Unsigned 32-bit arithmetic wraps, which is the modulus of the generator.
    state_ = state_ * kMultiplier + kIncrement;
    return static_cast<int>((state_ / 65536u) % 32768u);
}

RandomSequence& sharedRandom() { return sequence; }

int randomInt() { return sequence.next(); }

double unitRandom() { return randomInt() / static_cast<double>(kRandomMax); }
