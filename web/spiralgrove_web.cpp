// spiralgrove in a web page: the native start-up, then the native frame once
// per animation frame. Escape ends the loop and the page says so.
#include "frame_loop.h"
#include "spiralgrove_frame.h"
#include "tree_field.h"
#include "video.h"

int main() {
    if (!initVideo()) return kExitNoVideo;
    initGLState();
    plantTrees();
    runFramesInPage(runSpiralgroveFrame);
}
