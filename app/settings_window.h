// The settings window "ORVANE Einstellungen" (window 11): the dashboard picture, six switches, the two
// database files and the archive folder, on the two sidebar pages "Allgemeines" and "Datenbank". Each
// page's "Speichern" checks and saves the values of both pages; the window stays open until its close
// box is used. ShowSettingsDialog is in app_operations.h.
#pragma once

#include <string>

#include "app/app_operations.h"

// Hides oldPage's container and shows newPage's when they differ, then lets pending events pass so the
// page is painted at once. Returns newPage.
int SwitchSettingsPage(int newPage, int oldPage);
// With the full settings right: a folder requester "DMS-Pfad auswählen"; an existing folder becomes
// gArchivPfad (ending in "/") and the settings are saved. Returns 0.
int ChooseDmsFolder();
// With the full settings right: a file requester "Datenbank Datei auswählen"; an SQLite database file
// becomes gDBFile (used from the next start) and the settings are saved. 1 when a file was taken.
int ChooseDatabaseFile();
// True when the file starts with the SQLite header "SQLite format 3" and a zero byte.
bool IsSqliteDatabaseFile(const std::string& path);
