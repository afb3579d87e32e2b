// The main event loop: the tail of RunMainWindow. It waits for the events of the interface thread,
// hands gadget and menu events to their dispatch, handles closes, drops, timers, typed characters,
// mouse clicks, the keys F5, Esc and F9 and the screenshot hot key, and when WIN_MAIN is closed writes
// the column widths, releases the hot key and closes the window. The calls into other modules go
// through their seams (g...Ops), so that tests can see which operation runs with which arguments.
#pragma once

#include <cstdint>
#include <thread>



// The thread of the update check, started on timer 1; joined by the shutdown.
extern std::thread gUpdateCheckThread;

// Runs until WIN_MAIN's close event, then writes the column widths, releases the hot key and closes
// WIN_MAIN (with the windows it owns).
void RunMainEventLoop();
// One pass: waits at most waitMs for an event and handles it. True once WIN_MAIN's close
// event was handled (the loop ends then).
bool MainLoopPass(int waitMs = 10);
