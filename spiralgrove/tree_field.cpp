// The forest: planting 100 trees from the shared random sequence.
#include "tree_field.h"

#include "random.h"

std::list<Tree> trees;

namespace {
constexpr double kFieldHalfWidth = 40.0;  // world units
constexpr double kFieldWidth = 80.0;      // world units

// The draws are taken in this order, which differs from the field order.
Tree growTree() {
    const double forZ = unitRandom();
    const double forX = unitRandom();
    const double forRed = unitRandom();
    const double forGreen = unitRandom();
    const double forBlue = unitRandom();
    return {colourComponent(forRed), colourComponent(forGreen), colourComponent(forBlue),
            groundCoordinate(forX), groundCoordinate(forZ)};
}
}  // namespace

float groundCoordinate(double fraction) {
    return static_cast<float>(kFieldHalfWidth - kFieldWidth * fraction);
}

float colourComponent(double fraction) { return static_cast<float>(fraction); }

void plantTrees() {
    trees.clear();
    for (int i = 0; i < kTreeCount; ++i) trees.push_back(growTree());
}
