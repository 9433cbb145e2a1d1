// Draws one frame of tumblebox. Until the model is drawn, a black frame.
#include "scene_renderer.h"

#include <GL/gl.h>

void renderScene() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}
