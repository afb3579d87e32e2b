// The main window: the login gate, the window with its module bar and one page per module, the
// loaded data, the dashboard tiles, timers, hot key and process watch. RunMainWindow (startup.h)
// builds it and then runs the main event loop until the window is closed.
#pragma once

#include <string>

inline constexpr const char* MAIN_WINDOW_TITLE = "ORVANE Customer Relationship Management - Version: 2.20";
constexpr int MAIN_WINDOW_WIDTH = 1024;    // when not maximised
constexpr int MAIN_WINDOW_HEIGHT = 600;
constexpr int SPLASH_MINIMUM_MS = 1500;   // the splash stays at least this long after gSplashStart

// Everything before the main event loop: ends the program without a message when the login fails.
void BuildMainWindow();

// The fixed dashboard tiles (each by the user's right), the mail tiles, then the layout file and the
// first drawing.
void RegisterDashboardTiles();

// The about block's texts on the settings page.
std::string MakerNotice();   // with the current year
