// Screenshots: the hot key Ctrl+2 (HOTKEY_SCREENSHOT) stores a picture of the screen as a PNG file
// "orvane_screen_YYYYMMDD_HHMMSS.png" in the current directory. Every event loop that answers the hot
// key calls SaveScreenshot().
#pragma once

#include <string>

// Copies the screen rectangle into a new picture and saves it. A width or height of -1 reaches to the
// screen's right or bottom edge, so SaveScreenshot() takes the whole screen at its real size.
// Every failure is silent: no file, no message.
void SaveScreenshot(int x = 0, int y = 0, int width = -1, int height = -1);

// The file name a screenshot taken now gets: the current directory + "orvane_screen_" + the local
// date and time ("%yyyy%mm%dd_%hh%ii%ss") + ".png".
std::string ScreenshotFileName();
