// Two small windows that long operations show while they run: the progress window (a line of text
// and a bar) and the information window (one line with an optional icon; a new text pushes the old
// one up and out while it fades). Neither handles events of its own.
#pragma once

#include "core/numbers/gadgets_core.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>


// Information window state. Text and icon outlive the window. gInfoWinText and gInfoWinImage are
// guarded by gInfoWinMutex, since worker threads hand new texts over.
extern int gInfoWinWindow;      // 0 when none is open
extern int gInfoWinCanvas;
extern std::string gInfoWinText;
extern int gInfoWinImage;       // icon drawn before the text, 0 for none
extern int gInfoWinAnimating;
extern int gInfoWinOffsetY;
extern int64_t gInfoWinTextColor;
extern std::mutex gInfoWinMutex;

// Opens the progress window and shows it at once, drawn, for work that follows on this thread.
void ProgressWin_Open(const std::string& title);
// Draws the text and a bar of percent (0 to 100, not clamped); nothing when the window is not open.
void ProgressWin_Update(const std::string& text, int percent);
void ProgressWin_Close();
// What long work hands to the progress window; callable from any thread.
using ProgressReport = std::function<void(const std::string& text, int percent)>;
// Opens the progress window with the title and runs work on a worker thread, keeping the interface
// thread's loop going until work has returned, so that the windows stay drawn; each report is drawn in
// the progress window, which is modal meanwhile (user input to other windows is dropped) and closed
// after. work must not touch the interface. false when work ended by an exception.
bool ProgressWin_RunWork(const std::string& title, const std::function<void(const ProgressReport& report)>& work);

// Opens the information window and shows it at once, drawn, for work that follows.
void InfoWin_Open(const std::string& title);
// skipAnimation 0 slides the old text out (21 frames of 20 ms) before the new one appears. Called
// on a worker thread, the change is handed to the interface thread, which draws it.
void InfoWin_SetText(const std::string& text, int image, int skipAnimation);
void InfoWin_Redraw();
void InfoWin_Close();
