// The user editor and the group editor (window WIN_NUTZER_EDIT), with their saves and deletions.
// Every operation needs the full right for RECHT_BENUTZERVERWALTUNG; the administrator's record is
// protected. Writes that change several rows run in one transaction.
#pragma once

#include "core/numbers/gadgets_users.h"

#include <cstdint>
#include <string>
#include <vector>

// User editor.
// Group editor.

// The password field's text for an existing user; saving it unchanged keeps the stored hash.
inline constexpr const char* NUTZER_PASSWORT_UNVERAENDERT = "########";

// userID 0 = new user. 1 when the user was saved or deleted.
int EditNutzer(int64_t userID);
// Fills the group panel from gNutzerGruppeList and ticks the groups in groupIDs.
int FillNutzerGruppenList(int gadget, const std::vector<int64_t>& groupIDs);
// Saves the open user editor's fields and the group links. 1 saved, 0 refused or failed.
int SaveNutzer(int64_t userID, const std::vector<int64_t>& groupIDs);
// 1 when the user was deleted; 0 when refused, not confirmed or the database failed.
int DeleteNutzer(int64_t userID);

// groupID 0 or less = new group. 1 when the group was saved or deleted.
int EditNutzerGruppe(int64_t groupID);
// Saves the open group editor's name with the rights string. 1 saved, 0 refused or failed.
int SaveNutzerGruppe(int64_t groupID, const std::string& role);
// 1 when the group and its links were deleted; 0 when refused, not confirmed or the database failed.
int DeleteNutzerGruppe(int64_t groupID);

// The rights list of the group editor: one row per module in name order, item data the module number.
// 1 when gadget is the rights list 275, else 0 (the gadget is only emptied).
int FillRechtList(int gadget);
// Shows role in the rights list's columns "Voll" and "Lesen".
int ShowGruppenRolle(int gadget, const std::string& role);
