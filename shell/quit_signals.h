// SIGINT and SIGTERM through a run. Once SDL 1.2 has started, its own
// handlers turn both into a quit event, which only the frame loop reads:
// during start-up (a long model import, a texture decode) a signal would
// wait unheard until the loop began. So from SDL's start until the first
// frame both keep their default action and end the process at once; the
// frame loop then gets SDL's handlers back, and a signal ends the run as a
// closed window does, after the frame.
#pragma once

// Puts back the default action of SIGINT and SIGTERM, keeping the handlers
// SDL installed for the loop. Called by initVideo once SDL has started.
void holdQuitSignalsForStartUp();

// Gives SIGINT and SIGTERM back to SDL's handlers, which queue a quit event
// for the frame loop. Called once, just before the first frame.
void handQuitSignalsToFrameLoop();
