// Draws one frame of tumblebox: the white floor from the fixed camera, then
// the model's first mesh at the ball's position and orientation.
#include "scene_renderer.h"

#include "ball_state.h"
#include "model_import.h"

#include "platform_gl.h"  // the platform's GL (shell/desktop/ or web/)

#include <assimp/scene.h>

namespace {
// The camera stands above one corner of the pen and looks at its centre,
// y up. Units.
constexpr double kEye[3] = {-17.0, 10.0, -17.0};
constexpr double kCentre[3] = {0.0, 0.0, 0.0};
constexpr double kUp[3] = {0.0, 1.0, 0.0};

constexpr unsigned kTriangleCorners = 3;

void placeCamera() {
    gluLookAt(kEye[0], kEye[1], kEye[2], kCentre[0], kCentre[1], kCentre[2], kUp[0], kUp[1], kUp[2]);
}

// The pen's floor: the square the physics keeps the ball in, at y = 0.
void drawFloor() {
    glBegin(GL_QUADS);
    glVertex3f(-kPenHalfWidth, 0.0f, -kPenHalfWidth);
    glVertex3f(kPenHalfWidth, 0.0f, -kPenHalfWidth);
    glVertex3f(kPenHalfWidth, 0.0f, kPenHalfWidth);
    glVertex3f(-kPenHalfWidth, 0.0f, kPenHalfWidth);
    glEnd();
}

// Model space to world: first the orientation about the model's own origin,
// then the move to the ball's position.
void placeModel(const BallState& ball) {
    glTranslatef(ball.position.x, ball.position.y, ball.position.z);
    float rotation[16];
    ball.orientation.writeMatrix(rotation);
    glMultMatrixf(rotation);
}

bool isTextured(const aiMesh& mesh) { return mesh.mTextureCoords[0] != nullptr && mesh.mNumVertices > 0; }

// Every triangle of the mesh, one call per corner. Point and line faces are
// left out: they are not part of the model's surface.
void drawTriangles(const aiMesh& mesh) {
    const bool textured = isTextured(mesh);
    glBegin(GL_TRIANGLES);
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != kTriangleCorners) continue;
        for (unsigned corner = 0; corner < kTriangleCorners; ++corner) {
            const unsigned idx = face.mIndices[corner];
            if (textured) {
                const aiVector3D& uv = mesh.mTextureCoords[0][idx];
                glTexCoord2f(uv.x, uv.y);
            }
            const aiVector3D& position = mesh.mVertices[idx];
            glVertex3f(position.x, position.y, position.z);
        }
    }
    glEnd();
}
}  // namespace

void renderScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    // The floor is plain white; white also leaves the texture's colours as
    // they are, since the texture modulates the current colour.
    glDisable(GL_TEXTURE_2D);
    glColor3f(1.0f, 1.0f, 1.0f);
    placeCamera();
    drawFloor();

    glEnable(GL_TEXTURE_2D);
    placeModel(ballState);
    drawTriangles(*scene->mMeshes[0]);
    glDisable(GL_TEXTURE_2D);
}
