// The history entry dialog and the links of its entry: what the dialog and the link dialog share, and
// what the tests reach. Other modules open the dialog through EditVerlauf (activities/activities.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "activities/termine.h"
#include "archive/archive.h"

// Writes the dialog's entry (0: a new one); 1 when a row was written. Needs the full right of rechtModul.
int SaveVerlauf(int64_t verlaufID, int64_t rechtModul);

// Refills gVerlaufLinkList with the entry's links and their kinds, icons and texts; an ID below 1 keeps it.
int LoadVerlaufLinks(int64_t verlaufID);
// Fills the dialog's link list (only that gadget) from gVerlaufLinkList.
int FillVerlaufLinkList(int gadget);
// Opens the record of every link in gVerlaufLinkList with that ID.
int OpenVerlaufLink(int64_t linkID);
// Asks, then deletes the link row; 1 when confirmed. Needs the full right of rechtModul.
int DeleteVerlaufLink(int64_t linkID, int64_t rechtModul);
// Writes one link row; 1 only when it was written.
int AddVerlaufLink(int64_t verlaufID, const std::string& table, int64_t recordID);
// The dialog "Aktivität verknüpfen"; 1 when a link was added. Needs the full right of rechtModul.
int ChooseVerlaufLink(int64_t verlaufID, int64_t rechtModul);
// Fills the link dialog's entries with the candidates of a table matching the search text; 1 for a
// known table name.
int FillVerlaufLinkChoices(const std::string& table, const std::string& search);

// The appointments and documents the link dialog offers: its own lists, so the calendar's and the
// archive page's stay as they are.
extern std::vector<TerminData> gVerlaufLinkTermine;
extern std::vector<DokumentData> gVerlaufLinkDokumente;
