// The walking viewer of spiralgrove: its state, what the arrow keys do to it,
// and how a frame's elapsed milliseconds advance it and the trees' twist.
#pragma once

#include <cstdint>

// Key symbols the walker answers to; they are SDL 1.2's values, named here
// so that this file needs no SDL.
constexpr int kUpArrowKey = 273;
constexpr int kDownArrowKey = 274;
constexpr int kRightArrowKey = 275;
constexpr int kLeftArrowKey = 276;

constexpr float kTurnStep = 0.05f;               // degrees per millisecond
constexpr float kWalkSpeed = 0.01f;              // world units per millisecond
constexpr float kSpinRate = 0.02f;               // degrees per millisecond
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kSpinLimit = 360.0f;             // degrees

struct WalkerState {
    bool forwardHeld = false;   // up arrow is down
    bool backwardHeld = false;  // down arrow is down
    bool rightHeld = false;     // right arrow is down
    bool leftHeld = false;      // left arrow is down
    float heading = 45.0f;      // degrees the world is turned about y; never wrapped
    float turnRate = 0.0f;      // degrees per millisecond
    float offsetX = 0.0f;       // world units, applied after the heading turn
    float offsetZ = 0.0f;
    float velocityX = 0.0f;     // world units per millisecond, this frame only
    float velocityZ = 0.0f;
    float spin = 0.0f;          // degrees between stages of every tree
};

// The program's one viewer. It starts at the origin with a heading of 45.
extern WalkerState walker;

// The arrow keys set the walking flags and step the turn rate; every other
// key symbol is ignored. SDL 1.2 on X11 delivers releases without their
// press (a key pressed in another window, or held while the focus went and
// came back), so each arrow keeps a held flag and a turn arrow steps the
// rate only when its flag changes: with neither turn arrow held the rate is
// 0, and with neither walking arrow held the viewer stands, whatever came.
void pressWalkerKey(WalkerState& state, int keySymbol);
void releaseWalkerKey(WalkerState& state, int keySymbol);

// Advances the twist, the heading and the position by one frame's elapsed
// time, applied whole: no sub-steps, no clamping.
void updateWalker(WalkerState& state, std::uint32_t elapsedMs);
