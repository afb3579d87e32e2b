// Main-window timer of the mail tiles: a quiet synchronisation hands its result to the interface thread.
#pragma once

constexpr int TIMER_MAIL_QUIET_DONE = 8;
