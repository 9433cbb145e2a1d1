// Draws one frame of tumblebox: the white floor of the pen seen from the
// fixed camera, and the model at the ball's place and orientation.
#pragma once

// Draws into the back buffer; the caller swaps. Needs the GL state of
// initGLState, `scene` imported and the model's texture bound.
void renderScene();
