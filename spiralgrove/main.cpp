// spiralgrove: a walk among 100 twisting trees. The arrows walk and turn;
// Escape quits.
#include "platform.h"
#include "program.h"

#include "platform_sdl.h"  // on platforms with an entry shim, SDL.h renames main

int main(int, char**) {
    enterProgramFolder();
    return runSpiralgrove();
}
