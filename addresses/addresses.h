// Addresses and projects: the in-memory address list with its lookup tables, the address and project
// lists of the main window, and the operations that other parts call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "addresses/projects.h"
#include "core/operations.h"

struct AdresseData {
    int64_t ID = 0;
    std::string name, vorname, anschrift, plz, ort, email, typeName;
    int isChildOnly = 0;   // 1 = only a linked child, not listed in the main list
    int hidden = 0;        // 1 = left out of the main list by a filter
};

extern std::vector<AdresseData> gAdressList;
extern int gAdresseSortColumn;   // the column the address list is sorted by

// A mark type of addresses; menuItem is its item in the address list's popup (popup_menus.h).
struct MarkierungData {
    int64_t ID = 0;
    std::string name;
    int menuItem = 0;
};
// Key: the mark's ID as decimal text.
extern std::map<std::string, MarkierungData> gMarkierungen;

// Loaders, fillers and windows are filled in when the address and project modules land.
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
