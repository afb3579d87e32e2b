// Addresses and projects: the in-memory address list with its links and lookup tables, the address
// and project lists of the main window, the display texts and choosers through which every other
// part refers to an address or a project, and the operations that other parts call.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "addresses/projects.h"
#include "core/db.h"
#include "core/operations.h"
#include "users/master_types.h"

// One row of Kunden; the fields in column order, then the display values of the lists.
struct AdresseData {
    int64_t ID = 0;
    std::string anrede, vorname, name, anschrift, plz, ort, land, kundennr, email, web, telefon, fax;
    int64_t kundentypID = 0;
    int64_t isChildOnly = 0;   // 1 = shown only below the addresses that link to it
    int64_t kundentagID = 0;   // mark, 0 = none
    std::string kundentagBemerkung;
    int64_t hidden = 0;        // 1 = left out of the main list by the search or the column filter
    std::string typeName;      // name of the address type, set at load
    int64_t sortRank = 0;
};

// One row of LinkTbl_AdrLink: parent -> child (target) with a link type.
struct AdrLinkData {
    int64_t parentAdrID = 0;
    int64_t childAdrID = 0;
    int64_t adrLinkID = 0;
};

extern std::vector<AdresseData> gAdressList;        // every address, in the order of the last sort
extern std::vector<AdrLinkData> gAdrLinkList;       // every link, in the query's order
extern std::vector<AdresseData> gAdressPickList;    // offered by ChooseAdresse
extern std::vector<AdresseData> gAdressMultiPickList;   // offered by ChooseAdressen
extern int gAdresseSortColumn;   // the column the address list is sorted by (1 at start-up)
// Counts the loads of gAdressList: what is made from the records' texts is made again after one.
extern uint64_t gAdressListLoads;

// GetAdresseText modes.
constexpr int ADRESSE_TEXT_FULL = 0;         // [anrede ]name[, vorname][, anschrift][, plz][, ort]
constexpr int ADRESSE_TEXT_ANREDE_NAME = 1;  // [anrede ]name[, vorname]
constexpr int ADRESSE_TEXT_NAME = 2;         // name[, vorname]
constexpr int ADRESSE_TEXT_EMAIL = 3;


#define ADDRESSES_OPERATIONS(OP, FN)                                                    \
    /* Clears the combo, then "keine Auswahl" (0) and the types by ascending ID. */     \
    FN(int, FillAdressTypCombo, (int gadget))                                           \
    FN(int, LoadAdressAkten, ())                                                        \
    /* "Adress-Akte auswählen ..." below 1; the name, " [global]" for a global folder. */ \
    OP(std::string, GetAdressAkteText, (int64_t folderID))                              \
    /* "Eine Adress-Akte auswählen ": the chosen folder, the current one when cancelled. */ \
    OP(int64_t, ChooseAdressAkte, (int64_t adrID, int64_t currentID, int parentWindow)) \
    /* Reloads gAdressList (name order) and then the links. */                          \
    FN(int, LoadAdressen, ())                                                           \
    FN(int, LoadAdrLinks, ())                                                           \
    /* The current row of a query of Kunden's columns into the record, every field read. */ \
    FN(void, ReadAdresseRow, (DbRows& rows, AdresseData& address))                      \
    OP(int, FillAdressList, ())                                                         \
    /* Header sort callback of the address list and the single chooser's list;          \
       direction 0 ascending, 1 descending. */                                          \
    FN(void, SortAdressList, (int64_t gadget, int64_t column, int64_t direction))       \
    /* text already in lower case; 1 when it was empty (every address shown again). */ \
    FN(int, FilterAdressList, (const std::string& text))                                \
    /* The record in gAdressList (the first with that ID), nullptr when none. */        \
    FN(AdresseData*, FindAdresse, (int64_t adrID))                                      \
    /* ADRESSE_TEXT_*; "Adresse auswählen ..." below 1, a not-found text for unknown IDs. */ \
    OP(std::string, GetAdresseText, (int64_t adrID, int mode))                          \
    /* The same text of a record already at hand (lookups of many IDs go through an index). */ \
    FN(std::string, AdresseRecordText, (const AdresseData& address, int mode))          \
    /* "Eine Adresse auswählen": the chosen ID, the current one when cancelled. */      \
    OP(int64_t, ChooseAdresse, (int64_t currentID, int parentWindow))                   \
    /* "Adresse auswählen": ids in = ticked; 1 taken (ids = the ticked IDs), 0 cancelled. */ \
    OP(int, ChooseAdressen, (std::list<int64_t>& ids, int window))                      \
    /* markID 0 removes the mark. 1 when the table was changed. */                     \
    OP(int, MarkAdresse, (int64_t adrID, int64_t markID))                               \
    /* "Markierung auswählen": the mark stored (0 = removed), -1 when nothing was stored. */ \
    FN(int64_t, ChooseMarkierung, (int64_t adrID, int withNone))                        \
    /* The link dialog of the address window; 1 when a link was saved or deleted. */    \
    FN(int, EditAdrLink, (int64_t parentAdrID, int64_t linkID))                         \
    /* Fills the address window's list of links of that address. */                    \
    FN(int, FillAdrLinkTab, (int64_t adrID))                                            \
    /* Clears the combo, then "keine Auswahl" (0) and the types by ascending ID. */     \
    FN(int, FillProjektTypCombo, (int gadget))                                          \
    /* 1 when loaded, 0 after a failed query. */                                        \
    FN(int, LoadProjekte, ())                                                           \
    FN(int, FillProjektList, ())                                                        \
    FN(void, SortProjektList, (int64_t gadget, int64_t column, int64_t direction))      \
    /* text already in lower case; 1 when it was empty. */                              \
    FN(int, FilterProjektList, (const std::string& text))                               \
    /* The project's name; "Projekt auswählen ..." below 1, a not-found text for unknown IDs. */ \
    OP(std::string, GetProjektText, (int64_t projID, int mode))                         \
    /* The record in gProjektList (the last with that ID), nullptr when none; never loads. */ \
    FN(ProjektData*, FindProjekt, (int64_t projID))                                     \
    /* "Ein Projekt auswählen": the chosen ID, the current one when cancelled. */       \
    OP(int64_t, ChooseProjekt, (int64_t currentID, int parentWindow))                   \
    /* "Projekte auswählen": ids in = ticked; 1 taken (ids = the ticked IDs in row order), \
       0 cancelled (ids unchanged). */                                                  \
    FN(int, ChooseProjekte, (std::list<int64_t>& ids))                                  \
    /* Reloads gProjektAkten with the project's folders and the global ones; 0 empties it. */ \
    OP(int, LoadProjektAkten, (int64_t projID))                                         \
    /* The folder's name (" [global]" appended for a global one) from gProjektAkten (mode 0). */ \
    OP(std::string, GetProjektAkteText, (int64_t folderID, int mode))                   \
    /* "Eine Projekt-Akte auswählen": the chosen ID, the current one when cancelled, 0 for projID 0. */ \
    OP(int64_t, ChooseProjektAkte, (int64_t projID, int64_t currentID, int ownerWindow)) \
    /* Called by the main loop for every typed character with its code (type_ahead.h). */ \
    OP(void, TypeAheadSearch, (int character))

ORVANE_DECLARE_FUNCTIONS(ADDRESSES_OPERATIONS)
