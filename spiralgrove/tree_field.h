// The forest of spiralgrove: 100 trees of random colour scattered over the
// 80 x 80 square around the world origin.
#pragma once

#include <list>

struct Tree {
    float red;      // 0..1
    float green;    // 0..1
    float blue;     // 0..1
    float groundX;  // world units, -40..40
    float groundZ;  // world units, -40..40
};

constexpr int kTreeCount = 100;

// The forest, in the order its trees were made. Empty until plantTrees.
extern std::list<Tree> trees;

// Empties `trees` and plants kTreeCount new ones, five random draws each:
// groundZ, groundX, red, green, blue.
void plantTrees();

// A random fraction in [0, 1] as a ground coordinate: 0 gives +40, 1 gives
// -40. Formed in double, rounded once.
float groundCoordinate(double fraction);

// A random fraction in [0, 1] as a colour component, rounded once.
float colourComponent(double fraction);
