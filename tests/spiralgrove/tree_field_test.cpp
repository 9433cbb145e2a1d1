// The tree field: which random draw feeds which field, the ends of the
// ranges, and planting again.
#include "random.h"
#include "tree_field.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Equality is exact, so expected values must be narrowed from double to float just as the planted
// ones are.
void expectSameTree(const Tree& actual, const Tree& expected) {
    EXPECT_EQ(actual.red, expected.red);
    EXPECT_EQ(actual.green, expected.green);
    EXPECT_EQ(actual.blue, expected.blue);
    EXPECT_EQ(actual.groundX, expected.groundX);
    EXPECT_EQ(actual.groundZ, expected.groundZ);
}

// The trees that the next 500 draws of `sequence` make, worked out from the
// raw integers: z, x, red, green, blue for each tree.
std::vector<Tree> forestFrom(RandomSequence sequence) {
    // The sequence came in by value, so drawing from it here leaves the caller's generator where
    // it was.
    std::vector<Tree> forest;
    for (int i = 0; i < 100; ++i) {
        // Separate statements fix the order of the draws: z comes first although it is the last
        // field of the tree.
        const double z = sequence.next() / 32767.0;
        const double x = sequence.next() / 32767.0;
        const double red = sequence.next() / 32767.0;
        const double green = sequence.next() / 32767.0;
        const double blue = sequence.next() / 32767.0;
        // The fraction runs backwards: 0 gives 40, 0.25 gives 20 and 1 gives -40.
        forest.push_back({static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                          static_cast<float>(40.0 - 80.0 * x), static_cast<float>(40.0 - 80.0 * z)});
    }
    return forest;
}

void expectForest(const std::vector<Tree>& expected) {
    // Stops before the loop could step the iterator past the end of a shorter forest.
    ASSERT_EQ(trees.size(), expected.size());
    auto tree = trees.begin();
    for (std::size_t i = 0; i < expected.size(); ++i, ++tree) {
        SCOPED_TRACE(testing::Message() << "tree " << i);
        expectSameTree(*tree, expected[i]);
    }
}

TEST(PlantTrees, MakesOneHundredTreesFromFiveSuccessiveDrawsEach) {
    // A copy, not a reference: it keeps the state from before planting so the same draws can be
    // replayed.
    const RandomSequence before = sharedRandom();
    plantTrees();
    expectForest(forestFrom(before));
}

TEST(PlantTrees, UsesExactlyFiveHundredDraws) {
    RandomSequence expected = sharedRandom();
    plantTrees();
    // Skips the copy past the forest's draws, so both generators should now give draw 501.
    for (int i = 0; i < 500; ++i) expected.next();
    EXPECT_EQ(randomInt(), expected.next());
}

TEST(PlantTrees, SameGeneratorStatePlantsTheSameForest) {
    const RandomSequence before = sharedRandom();
    plantTrees();
    const std::vector<Tree> first(trees.begin(), trees.end());
    // Assigning through the returned reference rewinds the shared generator itself.
    sharedRandom() = before;
    plantTrees();
    expectForest(first);
}

TEST(PlantTrees, PlantingAgainReplacesTheForestWithTheNextDraws) {
    plantTrees();
    const Tree oldFirst = trees.front();
    const RandomSequence between = sharedRandom();
    plantTrees();
    expectForest(forestFrom(between));
    // Without this, a generator that stood still would pass, since the replay would repeat the
    // same trees.
    EXPECT_NE(trees.front().groundZ, oldFirst.groundZ);
}

TEST(TreeFormulas, ReachBothEndsOfTheirRanges) {
    struct Row {
        int draw;
        float position;
        float colour;
    };
    const Row rows[] = {
        {0, 40.0f, 0.0f},
        {32767, -40.0f, 1.0f},
    };
    for (const Row& row : rows) {
        const double fraction = row.draw / 32767.0;
        EXPECT_EQ(groundCoordinate(fraction), row.position) << "draw " << row.draw;
        EXPECT_EQ(colourComponent(fraction), row.colour) << "draw " << row.draw;
    }
}

}  // namespace
