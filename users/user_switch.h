// Switching user management on and off, and the first administrator.
#pragma once

#include "core/numbers/gadgets_users.h"

// Gadgets of the user management window that the switch reads and enables.

// Sets gNutzerverwaltungAktiv from the Settings row USERS_ACTIVATE ("1" after trimming spaces = on;
// no row or another value = off). Returns 0, or -1 after a "DB Fehler" box when the row could not be
// read: the caller must then not start without a login.
int LoadNutzerverwaltungAktiv();

// Stores value (0 or 1) in USERS_ACTIVATE and then in gNutzerverwaltungAktiv. 1 when stored; 0 after
// a "DB Fehler" box, with gNutzerverwaltungAktiv left as it was.
int SaveNutzerverwaltungAktiv(int value);

// Asks twice for the administrator's password and creates user 1 "Admin". 1 on success.
int CreateAdminNutzer();

// Handler of check box 270: acts on its new state, puts it back when the change is refused.
int ToggleNutzerverwaltung();
