// tumblebox: throws a model into a 14-unit pen and lets it fall, bounce and
// roll. Space throws it again; Escape quits.
#include "platform.h"
#include "program.h"

#include "platform_sdl.h"  // on platforms with an entry shim, SDL.h renames main

int main(int, char**) {
    enterProgramFolder();
    return runTumblebox();
}
