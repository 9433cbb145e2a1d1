// Times kinds of frame in interleaved rounds, so that slow drift of the
// machine (clock, caches, other load) falls on every kind alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct FrameKind {
    std::string name;
    std::function<void()> frame;       // draws and swaps one frame
    std::function<void()> startBatch;  // optional: before a batch of frames
    std::function<void()> endBatch;    // optional: after it
};

// Seconds per frame of each kind: result[kind][round]. Every kind first
// runs alone for a while to find how many frames fill `batchSeconds`; then
// each round runs one batch of every kind, the order turned by one place
// from round to round.
std::vector<std::vector<double>> timeInterleaved(const std::vector<FrameKind>& kinds, int rounds,
                                                 double batchSeconds);
