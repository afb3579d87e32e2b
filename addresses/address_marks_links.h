// The dialogs behind the mark and link operations of addresses/addresses.h: the remark asked when a
// mark is set, the link-type chooser, and saving and deleting a link from the open link dialog.
#pragma once

#include <cstdint>
#include <string>

// The remark AskMarkierungBemerkung took, trimmed of spaces; MarkAdresse stores it.
extern std::string gMarkierungBemerkung;

// "Adresse markieren": 1 when the remark was taken (into gMarkierungBemerkung), 0 when cancelled.
int AskMarkierungBemerkung(int64_t markID);

// "Verknüpfungs-Typ auswählen": the chosen type, currentID when cancelled or closed.
int64_t ChooseAdrLinkTyp(int64_t currentID, int parentWindow);

// Read the open link dialog. SaveAdrLink: 1 when the link and its target's flag were stored
// (linkID 0 inserts); DeleteAdrLink: 1 when the user confirmed and the link was deleted.
int SaveAdrLink(int64_t parentAdrID, int64_t linkID);
int DeleteAdrLink(int64_t linkID);
