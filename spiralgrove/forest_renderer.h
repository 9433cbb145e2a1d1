// Draws one frame of spiralgrove: the yellow marker at the origin and every
// tree of the forest, seen from the walker.
#pragma once

// Clears, compiles this frame's tree shape with the walker's spin into a
// display list, applies the walker's view, draws the marker and calls the
// list once per tree, then deletes the list. Expects the modelview matrix
// current, as initGLState leaves it.
void renderForest();
