// The three top-level steps of the program, run once each by the entry in this order.
#pragma once

// Folders, fonts, settings, splash, databases, images, menus and the fixed tables.
void InitApp();
// Builds the main window and runs the main event loop until the main window is closed.
void RunMainWindow();
// The program's own orderly shutdown after the main window has closed.
void ShutdownApp();
