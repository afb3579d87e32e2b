// Addresses and projects: the in-memory address list with its lookup tables, the address and project
// lists of the main window, and the operations that other parts call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "addresses/projects.h"
#include "core/operations.h"
#include "users/master_types.h"

struct AdresseData {
    int64_t ID = 0;
    std::string name, vorname, anschrift, plz, ort, email, typeName;
    int isChildOnly = 0;   // 1 = only a linked child, not listed in the main list
    int hidden = 0;        // 1 = left out of the main list by a filter
};

extern std::vector<AdresseData> gAdressList;
extern int gAdresseSortColumn;   // the column the address list is sorted by

// gAdressTypen, gMarkierungen and gAdrLinkTypen are loaded here; the marks with their icons.
// LoadMarkierungen gives each mark the popup item MENU_MARKIERUNG_ENTFERNEN + ID and then runs the
// popup builder, which the main window hands in (it may number the items otherwise).
using MarkierungPopupBuilder = void (*)();
void SetMarkierungPopupBuilder(MarkierungPopupBuilder build);

// Loaders, fillers and windows are filled in when the address and project modules land, but for the
// type loaders: each refills its map of users/master_types.h, gProjektTypen included.
#define ADDRESSES_OPERATIONS(OP)                                                        \
    OP(int, LoadAdressTypen, ())                                                        \
    OP(int, LoadMarkierungen, ())                                                       \
    OP(int, LoadAdrLinkTypen, ())                                                       \
    OP(int, LoadAdressAkten, ())                                                        \
    OP(int, LoadAdressen, ())                                                           \
    OP(int, FillAdressList, ())                                                         \
    /* Header sort callback of the address list; direction 0 ascending, 1 descending. */ \
    OP(void, SortAdressList, (int64_t gadget, int64_t column, int64_t direction))       \
    /* Opens the address window; 0 = a new address. */                                  \
    OP(int, EditAdresse, (int64_t adrID))                                               \
    OP(int, DeleteAdresse, (int64_t adrID))                                             \
    /* markID 0 removes the mark. */                                                    \
    OP(int, MarkAdresse, (int64_t adrID, int64_t markID))                               \
    /* text already in lower case; 1 when it was empty (every address shown again). */ \
    OP(int, FilterAdressList, (const std::string& text))                                \
    OP(int, LoadProjektTypen, ())                                                       \
    /* 1 when loaded, 0 after a failed query. */                                        \
    OP(int, LoadProjekte, ())                                                           \
    OP(int, FillProjektList, ())                                                        \
    OP(void, SortProjektList, (int64_t gadget, int64_t column, int64_t direction))      \
    /* 1 when the project was saved; 0 = a new project. */                              \
    OP(int, EditProjekt, (int64_t projID))                                              \
    OP(int, DeleteProjekt, (int64_t projID))                                            \
    /* text already in lower case; 1 when it was empty. */                              \
    OP(int, FilterProjektList, (const std::string& text))                               \
    /* Called by the main loop for every typed character with its code (type_ahead.h). */ \
    OP(void, TypeAheadSearch, (int character))

ORVANE_DECLARE_OPERATIONS(AddressesOperations, gAddressesOps, kAddressesOperations, ADDRESSES_OPERATIONS)
