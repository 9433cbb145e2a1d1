// The forest renderer against the recording GL double: the exact calls of
// a frame, the tree list compiled with the frame's spin and deleted again.
#include "forest_renderer.h"
#include "recorder.h"
#include "tree_field.h"
#include "walker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using doubles::Call;

// The calls a frame must make, as the recorder prints them.
class ExpectedFrame {
public:
    // The text comes from the recorder's own Call type, so argument formatting is not spelled out
    // a second time here.
    void add(const char* name, std::vector<double> args = {}) { texts_.push_back(Call{name, std::move(args), {}}.text()); }
    const std::vector<std::string>& texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

// The viewer and forest are read when this runs, so they must still hold what the frame was drawn
// with. The list name is passed in because GL hands it out at run time.
ExpectedFrame expectedFrame(double list, const WalkerState& viewer, const std::list<Tree>& forest) {
    ExpectedFrame frame;
    frame.add("glClear", {0x4100});
    frame.add("glLoadIdentity");
    frame.add("glGenLists", {1});
    frame.add("glNewList", {list, 0x1300});
    frame.add("glTranslatef", {0, -1, 0});
    // Nothing is pushed or popped between stages, so the turns add up: with a spin of 12.75 the
    // seventh triangle stands at 6 * 12.75 = 76.5 degrees. Running the list leaves the matrix 13
    // units higher (-1 + 7 * 2).
    for (int stage = 0; stage < 7; ++stage) {
        frame.add("glBegin", {4});  // GL_TRIANGLES
        frame.add("glVertex3f", {0, 1, 0});
        frame.add("glVertex3f", {1, -1, 0});
        frame.add("glVertex3f", {-1, -1, 0});
        frame.add("glEnd");
        frame.add("glTranslatef", {0, 1, 0});
        frame.add("glRotatef", {viewer.spin, 0, 1, 0});
        frame.add("glTranslatef", {0, 1, 0});
    }
    frame.add("glEndList");
    frame.add("glLoadIdentity");
    // GL applies the latest transform to a vertex first, so the scene is shifted by the offsets
    // and then turned about the viewer. Swapping these two calls would swing the offsets round as
    // well.
    frame.add("glRotatef", {viewer.heading, 0, 1, 0});
    frame.add("glTranslatef", {viewer.offsetX, 0, viewer.offsetZ});
    frame.add("glColor3f", {1, 1, 0});
    frame.add("glBegin", {7});  // GL_QUADS
    frame.add("glVertex3f", {-1, 1, 0});
    frame.add("glVertex3f", {1, 1, 0});
    frame.add("glVertex3f", {1, -1, 0});
    frame.add("glVertex3f", {-1, -1, 0});
    frame.add("glVertex3f", {0, -1, 1});
    frame.add("glVertex3f", {0, 1, 1});
    frame.add("glVertex3f", {0, 1, -1});
    frame.add("glVertex3f", {0, -1, -1});
    frame.add("glEnd");
    // The push and pop keep the list's leftover climb and turns, and the tree's own shift, from
    // reaching the next tree.
    for (const Tree& tree : forest) {
        frame.add("glPushMatrix");
        frame.add("glColor3f", {tree.red, tree.green, tree.blue});
        frame.add("glTranslatef", {tree.groundX, 0, tree.groundZ});
        frame.add("glCallList", {list});
        frame.add("glPopMatrix");
    }
    frame.add("glDeleteLists", {list, 1});
    return frame;
}

// The size is asserted first so that indexing stays in range. A failed ASSERT leaves only this
// helper, and the calling test carries on.
void expectCalls(const std::vector<std::string>& expected) {
    const std::vector<std::string> actual = doubles::callTexts();
    ASSERT_EQ(actual.size(), expected.size()) << doubles::dump();
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(actual[i], expected[i]) << "call " << i;
}

// Needs a frame already recorded; at() throws when no glNewList was made.
double firstListName() { return doubles::callsNamed("glNewList").at(0).args.at(0); }

class ForestRenderer : public testing::Test {
protected:
    // The values differ and are exact in binary, so a swapped argument shows and widening to
    // double changes nothing. The trees are not reset here, so each test sets its own.
    void SetUp() override {
        doubles::reset();
        walker = WalkerState{};
        walker.heading = 123.5f;
        walker.offsetX = -7.25f;
        walker.offsetZ = 31.125f;
        walker.spin = 12.75f;
    }
};

TEST_F(ForestRenderer, DrawsThePlantedForestInExactlyThisOrder) {
    plantTrees();
    renderForest();
    expectCalls(expectedFrame(firstListName(), walker, trees).texts());
    EXPECT_EQ(doubles::callsNamed("glCallList").size(), 100u);
    EXPECT_EQ(doubles::liveDisplayLists(), 0);
}

TEST_F(ForestRenderer, AnEmptyForestStillShowsTheMarkerAndCompilesTheList) {
    trees.clear();
    renderForest();
    expectCalls(expectedFrame(firstListName(), walker, trees).texts());
    EXPECT_EQ(doubles::liveDisplayLists(), 0);
}

TEST_F(ForestRenderer, EachFrameCompilesItsOwnListWithThatFramesSpin) {
    trees = {Tree{0.5f, 0.25f, 1.0f, 3.0f, -4.0f}};
    renderForest();
    walker.spin = 90.0f;
    renderForest();

    std::vector<double> compiledSpins;
    bool compiling = false;
    // Only rotations between glNewList and glEndList count, which leaves out the viewer's heading.
    for (const Call& call : doubles::calls()) {
        if (call.name == "glNewList") compiling = true;
        if (call.name == "glEndList") compiling = false;
        if (compiling && call.name == "glRotatef") compiledSpins.push_back(call.args.at(0));
    }
    std::vector<double> expectedSpins(7, 12.75);
    expectedSpins.insert(expectedSpins.end(), 7, 90.0);
    EXPECT_EQ(compiledSpins, expectedSpins);

    const std::vector<Call> compiled = doubles::callsNamed("glNewList");
    const std::vector<Call> called = doubles::callsNamed("glCallList");
    ASSERT_EQ(compiled.size(), 2u);
    ASSERT_EQ(called.size(), 2u);
    // This compares within the second frame, so it holds whether or not GL reuses the deleted
    // name.
    EXPECT_EQ(called[1].args.at(0), compiled[1].args.at(0));
    EXPECT_EQ(doubles::liveDisplayLists(), 0);
}

}  // namespace
