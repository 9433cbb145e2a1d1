// The moment a wait of the harness gives up. Its polls run helpers and read
// screens that take time of their own, so a wait counts the clock, not its
// polls.
#pragma once

#include <chrono>

class Deadline {
public:
    explicit Deadline(int ms) : end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    bool passed() const { return std::chrono::steady_clock::now() >= end_; }

private:
    std::chrono::steady_clock::time_point end_;
};
