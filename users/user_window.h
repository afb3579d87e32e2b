// The window "Benutzer & Benutzergruppen": switches user management on and off, lists the groups with
// their members and all users, and opens the user and group editors.
#pragma once

constexpr int GAD_NUTZER_SCHLIESSEN = 273;

// Modal; runs until the window is closed. Returns 0.
int ShowNutzerWindow();
// Refill the group tree 271 and the user list 272 from the loaded snapshots.
int FillGruppenTree();
int FillNutzerList();
