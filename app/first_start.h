// The first-start gate and its wizard: as long as the user's settings file is missing or empty, a
// small wizard (window WIN_FIRST_START) lets the user choose the main database file and the archive
// folder, and writes the first settings file from them.
#pragma once

#include "core/numbers/gadgets_app.h"

#include <cstdint>
#include <string>

extern int64_t gFirstStartStep;              // 1 welcome, 2 database, 3 archive folder, 4 finish
extern std::string gFirstStartDBFile;        // the chosen main database file
extern std::string gFirstStartArchivPfad;    // the chosen archive folder, ends with "/"
extern std::string gFirstStartThumbDBFile;   // derived when the settings are written

// Gadgets of WIN_FIRST_START.

enum class FirstStartResult {
    Ready,               // a settings file with content exists: the start-up goes on
    WizardLeft,          // the user closed the wizard before its finish page: end without a message
    SettingsNotWritten,  // the settings file could not be written ("Fehler" shown): end without more
};

// Runs the wizard when gSettingsFile is missing or has 0 bytes. The caller ends the program unless
// the result is Ready.
FirstStartResult CheckFirstStart();
// Returns 1 when the wizard was completed (the finish page was reached) and the settings were
// written, 0 when the user left it earlier or the settings could not be written.
int RunFirstStartWizard();
// Draws the page of gFirstStartStep on the canvas and enables "Weiter" once a path is chosen.
int DrawFirstStartPage();
// Handles an event of the path box (GAD_FIRST_START_BOX, shown on pages 2 and 3); a left click, or
// Space or Return while it has the focus, asks for the path.
int HandleFirstStartClick(int eventType);
// Writes the first settings file (DBFile, ThumbDBFile, ArchivPfad); 1 when written, else 0 after the
// "Fehler" message.
int WriteFirstStartSettings();
// The path as the path box shows it: a path wider than maxWidth in the current drawing font with
// more than three "/" keeps its first field, its last folder and its file name, the folders between
// shown as "..". Call it while drawing.
std::string ShortenPathForBox(const std::string& path, int maxWidth);
