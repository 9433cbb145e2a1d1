// The random numbers both demos draw: one fixed sequence of integers in
// 0..32767, the same on every platform and in every run.
#pragma once

#include <cstdint>

// The largest integer the sequence yields; unitRandom divides by it.
constexpr int kRandomMax = 32767;

// A linear congruential generator with 15-bit output: the portable rand()
// that the C standard gives as its example. We use it instead of the C
// library's rand(), whose range and algorithm differ between platforms
// (glibc's reaches 2^31 - 1), so every machine draws the same throws and
// plants the same forest. It starts from the standard's seed of 1 and is
// never reseeded.
class RandomSequence {
public:
    constexpr RandomSequence() = default;

    // The next integer of the sequence, in 0..kRandomMax.
    int next();

private:
    std::uint32_t state_ = 1;
};

// The one sequence that every draw of a program comes from. Constant-
// initialised, so draws made during static initialisation are safe.
RandomSequence& sharedRandom();

// The next integer of the shared sequence, in 0..kRandomMax.
int randomInt();

// A random fraction in [0, 1], both ends reachable: randomInt() / 32767.0.
// Callers keep the double through their arithmetic and round once when
// they store the result.
double unitRandom();
