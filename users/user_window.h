// The window "Benutzer & Benutzergruppen": switches user management on and off, lists the groups with
// their members and all users, and opens the user and group editors.
#pragma once

#include "core/numbers/gadgets_users.h"
#include "core/popup_table.h"
#include "users/settings_windows.h"   // ShowNutzerWindow: modal, runs until the window is closed

// Refill the group tree 271 and the user list 272 from the loaded snapshots.
int FillGruppenTree();
int FillNutzerList();

// The user list's popup: new, edit and delete a user.
const PopupTable& NutzerListPopup();
