// tumblebox's scene renderer against the recording GL double: the exact
// calls of one frame for the meshes a model may hold, and where the model
// is placed.
#include "scene_renderer.h"

#include "ball_state.h"
#include "model_import.h"
#include "recorder.h"
#include "scene_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Everything a frame draws before the model's triangles, with the ball at its
// start point, unturned.
const std::vector<std::string> kFrameStart = {
    "glClear(16640)",  // colour and depth
    "glLoadIdentity()",
    "glDisable(3553)",  // GL_TEXTURE_2D: the floor is plain white
    "glColor3f(1, 1, 1)",
    "gluLookAt(-17, 10, -17, 0, 0, 0, 0, 1, 0)",
    "glBegin(7)",  // GL_QUADS
    "glVertex3f(-7, 0, -7)",
    "glVertex3f(7, 0, -7)",
    "glVertex3f(7, 0, 7)",
    "glVertex3f(-7, 0, 7)",
    "glEnd()",
    "glEnable(3553)",
    "glTranslatef(0, 1, 0)",
    "glMultMatrixf(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)",
    "glBegin(4)",  // GL_TRIANGLES
};
const std::vector<std::string> kFrameEnd = {"glEnd()", "glDisable(3553)"};

std::vector<std::string> frameDrawing(const std::vector<std::string>& triangles) {
    std::vector<std::string> frame = kFrameStart;
    frame.insert(frame.end(), triangles.begin(), triangles.end());
    frame.insert(frame.end(), kFrameEnd.begin(), kFrameEnd.end());
    return frame;
}

// Four corners; the faces below use them out of order, so that a renderer
// walking the vertices instead of the faces shows.
const std::vector<aiVector3D> kCorners = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, -3}};
// The third component is not a texture coordinate and must not be sent.
const std::vector<aiVector3D> kCornerUvs = {{0, 0, 9}, {1, 0, 9}, {0.25f, 0.75f, 9}, {0.5f, 1, 9}};

class SceneRenderer : public testing::Test {
protected:
    void SetUp() override {
        doubles::reset();
        savedBall = ballState;
        ballState.position = ballState.startPosition;
        ballState.orientation = glQuaternion();
    }
    void TearDown() override {
        ballState = savedBall;
        scene = nullptr;
    }

    // Makes a scene of `first` (and `others`) the program's scene.
    void useMeshes(const MeshData& first, const std::vector<MeshData>& others = {}) {
        std::vector<aiMesh*> meshes = {makeMesh(first)};
        for (const MeshData& other : others) meshes.push_back(makeMesh(other));
        owner = makeScene(meshes);
        scene = owner.get();
    }

    BallState savedBall;
    std::unique_ptr<aiScene> owner;
};

TEST_F(SceneRenderer, FrameDrawsTheFloorThenEachTriangleOfTheFirstMesh) {
    struct Case {
        const char* what;
        MeshData mesh;
        std::vector<std::string> triangles;
    };
    const Case cases[] = {
        {"textured: a coordinate before each corner",
         {kCorners, {{2, 0, 1}, {3, 2, 1}}, kCornerUvs},
         {"glTexCoord2f(0.25, 0.75)", "glVertex3f(0, 2, 0)", "glTexCoord2f(0, 0)", "glVertex3f(0, 0, 0)",
          "glTexCoord2f(1, 0)", "glVertex3f(1, 0, 0)", "glTexCoord2f(0.5, 1)", "glVertex3f(0, 0, -3)",
          "glTexCoord2f(0.25, 0.75)", "glVertex3f(0, 2, 0)", "glTexCoord2f(1, 0)", "glVertex3f(1, 0, 0)"}},
        {"untextured: corners only",
         {kCorners, {{2, 0, 1}, {3, 2, 1}}, {}},
         {"glVertex3f(0, 2, 0)", "glVertex3f(0, 0, 0)", "glVertex3f(1, 0, 0)", "glVertex3f(0, 0, -3)",
          "glVertex3f(0, 2, 0)", "glVertex3f(1, 0, 0)"}},
        {"point and line faces are left out",
         {kCorners, {{3}, {0, 1}, {1, 2, 3}, {2, 0}}, kCornerUvs},
         {"glTexCoord2f(1, 0)", "glVertex3f(1, 0, 0)", "glTexCoord2f(0.25, 0.75)", "glVertex3f(0, 2, 0)",
          "glTexCoord2f(0.5, 1)", "glVertex3f(0, 0, -3)"}},
        {"only point and line faces", {kCorners, {{0}, {1, 2}}, kCornerUvs}, {}},
        // The import splits polygons into triangles, so only a scene made in
        // memory still holds these; their first three corners are not drawn.
        {"quads and larger polygons are left out",
         {kCorners, {{0, 1, 2, 3}, {2, 0, 1}, {3, 2, 1, 0, 3}}, kCornerUvs},
         {"glTexCoord2f(0.25, 0.75)", "glVertex3f(0, 2, 0)", "glTexCoord2f(0, 0)", "glVertex3f(0, 0, 0)",
          "glTexCoord2f(1, 0)", "glVertex3f(1, 0, 0)"}},
        {"no faces", {kCorners, {}, kCornerUvs}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doubles::reset();
        useMeshes(c.mesh);
        renderScene();
        EXPECT_EQ(doubles::callTexts(), frameDrawing(c.triangles));
    }
}

TEST_F(SceneRenderer, OnlyTheFirstMeshIsDrawn) {
    const MeshData second = {{{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {{0, 1, 2}}, {}};
    useMeshes({kCorners, {{0, 1, 2}}, {}}, {second});
    renderScene();
    EXPECT_EQ(doubles::callTexts(),
              frameDrawing({"glVertex3f(0, 0, 0)", "glVertex3f(1, 0, 0)", "glVertex3f(0, 2, 0)"}));
}

// The model turns about its own origin, and that origin sits at the ball.
TEST_F(SceneRenderer, ModelIsMovedToTheBallAndTurnedByItsOrientation) {
    useMeshes({kCorners, {{0, 1, 2}}, {}});
    ballState.position = {1.5f, 2.0f, -3.25f};
    ballState.orientation.setAxisAngle(0.0f, 0.0f, 1.0f, 30.0f);
    renderScene();

    const std::vector<std::string> names = doubles::callNames();
    const auto translate = std::find(names.begin(), names.end(), "glTranslatef");
    ASSERT_NE(translate, names.end()) << doubles::dump();
    ASSERT_LT(translate + 1, names.end());
    EXPECT_EQ(*(translate + 1), "glMultMatrixf") << "translate first, so the turn is about the model's origin";

    EXPECT_EQ(doubles::callsNamed("glTranslatef").at(0).text(), "glTranslatef(1.5, 2, -3.25)");
    float rotation[16];
    ballState.orientation.writeMatrix(rotation);
    const std::vector<double> sent = doubles::callsNamed("glMultMatrixf").at(0).args;
    ASSERT_EQ(sent.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sent[i], rotation[i]) << "element " << i;
    EXPECT_NE(rotation[1], 0.0f) << "the orientation should be a real turn";
}

}  // namespace
