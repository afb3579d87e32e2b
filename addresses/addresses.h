// Addresses: the in-memory address list with its lookup tables, and the address list of the main window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AdresseData {
    int64_t ID = 0;
    std::string name, vorname, anschrift, plz, ort, email, typeName;
    int isChildOnly = 0;   // 1 = only a linked child, not listed in the main list
    int hidden = 0;        // 1 = left out of the main list by a filter
};

extern std::vector<AdresseData> gAdressList;
extern int gAdresseSortColumn;   // the column the address list is sorted by

// The loaders and the list filler below are filled in when the address module lands.
int LoadAdressTypen();
int LoadMarkierungen();
int LoadAdrLinkTypen();
int LoadAdressAkten();
int LoadAdressen();
int FillAdressList();
// Header sort callback of the address list; direction 0 ascending, 1 descending.
void SortAdressList(int64_t gadget, int64_t column, int64_t direction);

// ---------------------------------------------------------------- calls of the main window's dispatch
// Placeholders: each is filled in when the address module lands.
#include <map>

// A mark type of addresses; menuItem is its item in the address list's popup (popup_menus.h).
struct MarkierungData {
    int64_t ID = 0;
    std::string name;
    int menuItem = 0;
};
// Key: the mark's ID as decimal text.
inline std::map<std::string, MarkierungData> gMarkierungen;

// Opens the address window; 0 = a new address.
inline int EditAdresse(int64_t adrID) { return 0; }
inline int DeleteAdresse(int64_t adrID) { return 0; }
// markID 0 removes the mark.
inline int MarkAdresse(int64_t adrID, int64_t markID) { return 0; }
// text already in lower case; 1 when it was empty (every address shown again).
inline int FilterAdressList(const std::string& text) { return 0; }
