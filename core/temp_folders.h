// The program's temporary files hold customer data (letters, previews, mail attachments), so each run
// keeps them in a folder of its own below the user's temporary folder: made at start-up, removed with
// everything in it at the program's end, and removed at the next start when a run ended without
// cleaning up (a crash). Every folder is readable by the user alone (0700).
#pragma once

#include <string>

// Start-up: removes the run folders of this user's runs that no longer run, then makes this run's
// folder below parent (the folder is "orvane-run-<process id>-XXXXXX"). Returns it with "/" at the
// end, parent itself when it cannot be made. A second call returns the folder of the first.
std::string OpenRunTempFolder(const std::string& parent);
// Program end: removes this run's folder with everything in it. Nothing when none was made.
void RemoveRunTempFolder();

// A fresh private folder named prefix + six random characters in gTempDir (the system's temporary
// folder while gTempDir is not set), without "/" at the end; "" when it cannot be made. Thread-safe.
std::string MakeProgramTempFolder(const std::string& prefix);
// Removes a temporary folder with everything in it at once; "" is ignored.
void RemoveProgramTempFolder(const std::string& folder);
