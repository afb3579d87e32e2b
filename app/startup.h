// The three top-level steps of the program, run once each by the entry in this order.
#pragma once

#include <cstdint>
#include <string>

// Folders, fonts, settings, splash, databases, images, menus and the fixed tables.
void InitApp();
// Builds the main window and runs the main event loop until the main window is closed (main_window.cpp).
void RunMainWindow();
// The program's own orderly shutdown after the main window has closed.
void ShutdownApp();

// The first steps of InitApp: gDevMode, the data folder gDataDir (created when missing; a "Fehler"
// box when that fails), the temporary folder gTempDir (this run's own, see core/temp_folders.h), gBinDir, gPluginDir, gHilfeDir (below the
// current directory, neither created nor checked) and gSettingsFile; the mail parse worker beside the
// executable.
void SetUpFolders();
// The folder that holds the data folder, ending with "/": $APPDATA when set and not empty, else
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::string DataFolderParent();

// The millisecond counter (clk::ElapsedMs) when the splash window had been painted.
extern int64_t gSplashStart;

// The project states, the row colours, the month names and the tables history entries link with.
void FillFixedTables();
