// The forest renderer: one display list per frame, instanced for each tree.
#include "forest_renderer.h"

#include "tree_field.h"
#include "walker.h"

#include "platform_gl.h"  // the platform's GL (shell/desktop/ or web/)

namespace {
constexpr int kTreeStages = 7;       // triangles per tree
constexpr float kStageHalfStep = 1.0f;  // world units, half a stage's height

// A tree of seven triangles, each 2 wide and 2 high, every one turned `spin`
// degrees further about y than the one below. The first starts at y = -2,
// so the eye at height 0 is level with the lowest apex.
void compileTree(GLuint list, float spin) {
    glNewList(list, GL_COMPILE);
    glTranslatef(0.0f, -kStageHalfStep, 0.0f);
    for (int stage = 0; stage < kTreeStages; ++stage) {
        glBegin(GL_TRIANGLES);
        glVertex3f(0.0f, 1.0f, 0.0f);
        glVertex3f(1.0f, -1.0f, 0.0f);
        glVertex3f(-1.0f, -1.0f, 0.0f);
        glEnd();
        // Up to this apex, turn, and up again to the next triangle's centre.
        glTranslatef(0.0f, kStageHalfStep, 0.0f);
        glRotatef(spin, 0.0f, 1.0f, 0.0f);
        glTranslatef(0.0f, kStageHalfStep, 0.0f);
    }
    glEndList();
}

void applyView(const WalkerState& viewer) {
    glLoadIdentity();
    glRotatef(viewer.heading, 0.0f, 1.0f, 0.0f);
    glTranslatef(viewer.offsetX, 0.0f, viewer.offsetZ);
}

// Two crossed 2 x 2 yellow squares, one in z = 0 and one in x = 0.
void drawMarker() {
    glColor3f(1.0f, 1.0f, 0.0f);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(0.0f, -1.0f, 1.0f);
    glVertex3f(0.0f, 1.0f, 1.0f);
    glVertex3f(0.0f, 1.0f, -1.0f);
    glVertex3f(0.0f, -1.0f, -1.0f);
    glEnd();
}

// Each tree restores the view transform when it is done.
void drawTree(const Tree& tree, GLuint list) {
    glPushMatrix();
    glColor3f(tree.red, tree.green, tree.blue);
    glTranslatef(tree.groundX, 0.0f, tree.groundZ);
    glCallList(list);
    glPopMatrix();
}
}  // namespace

void renderForest() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();

    // The spin is baked into the list, so the list is made anew each frame.
    const GLuint treeList = glGenLists(1);
    compileTree(treeList, walker.spin);

    applyView(walker);
    drawMarker();
    for (const Tree& tree : trees) drawTree(tree, treeList);

    glDeleteLists(treeList, 1);
}
