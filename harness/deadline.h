// The moment a wait of the harness gives up. Its polls run helpers and read
// screens that take time of their own, so a wait counts the clock, not its
// polls. Every deadline bounds a hang, not a speed: DEMOS_TEST_TIME_SCALE
// (a number from 1 to 100, 1 when unset) lengthens them all on a machine
// slower or busier than ours.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

constexpr const char* kTimeScaleVariable = "DEMOS_TEST_TIME_SCALE";
constexpr double kLargestTimeScale = 100.0;

// The factor DEMOS_TEST_TIME_SCALE sets. A value that is no such number ends
// the process with a line saying so, rather than let the tests run on
// deadlines nobody asked for.
inline double testTimeScale() {
    static const double scale = [] {
        const char* text = std::getenv(kTimeScaleVariable);
        if (text == nullptr || *text == '\0') return 1.0;
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !(value >= 1.0 && value <= kLargestTimeScale)) {
            std::fprintf(stderr, "%s must be a number from 1 to %g, not \"%s\"\n", kTimeScaleVariable,
                         kLargestTimeScale, text);
            std::exit(2);
        }
        return value;
    }();
    return scale;
}

// A deadline's length, in milliseconds, on this machine.
inline int scaledMs(int ms) { return static_cast<int>(ms * testTimeScale()); }

class Deadline {
public:
    explicit Deadline(int ms) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs(ms))) {}
    bool passed() const { return std::chrono::steady_clock::now() >= end_; }
    // Milliseconds left, 0 once passed.
    int remainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }

private:
    std::chrono::steady_clock::time_point end_;
};
