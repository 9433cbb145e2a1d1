// Draws one frame of tumblebox: the white floor of the pen seen from the
// fixed camera, and the model at the ball's place and orientation.
#pragma once

void renderScene();
