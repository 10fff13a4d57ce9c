#pragma once
// Where a launch's start-up time goes: with GAME_STARTUP_STAMPS set in the environment, the
// moments of start-up (the top of main, the window, the renderer, the saved state, the scene,
// the first frame drawn and presented) are noted as wall-clock microseconds since 1970, and one
// line lists them on stderr once the first frame is presented:
//   startup: main 1766612345000123 window 1766612345012345 ... presented 1766612345070000
// bench/game_startup.sh reads that line against a bare program's stamps. Without the variable
// nothing is noted or printed. Marks may come from any thread.
namespace app::startup {

// Notes `phase` (a literal) now, if stamps are on.
void Mark(const char* phase);

// Prints the line once (later calls do nothing), if stamps are on.
void Print();

// Whether stamps are on. A stamped launch waits for its first frame's pixels to be drawn before
// it notes the frame presented, as the bare program it is measured against does: a swap on some
// drivers (the offscreen one) returns before the frame is drawn.
bool On();

} // namespace app::startup
