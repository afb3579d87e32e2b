// The seven lookup tables that name the kinds of addresses, marks, documents, projects, address
// links, task states and activities, their in-memory forms and their loaders. Each map is keyed by
// the ID as decimal text and holds the extra key "0" for "no choice". The windows of
// users/type_windows.h edit the tables and reload the maps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/operations.h"

struct TypeTableInfo {
    const char* table;
    const char* nameColumn;
    const char* iconColumn;   // nullptr when the table carries no icon
};

// Kunden_Typ, Kunden_Tags, Dok_Archiv_Types, Projekt_Typ, AdrLink_Typ, Aufgaben_Status, verlauf_typs.
const std::vector<TypeTableInfo>& TypeTables();

// Refills typeMap from one of the seven tables: "0" -> zeroText, then ID -> bezeichnung per row.
// 1 on success; 0 when the query failed (the caller reports it in its own words; the map then holds
// only "0") or for a table that is not one of the seven.
int LoadTypeMap(const std::string& table, const std::string& zeroText, std::map<std::string, std::string>& typeMap);

// A mark type of addresses; menuItem is its item in the address list's popup.
struct MarkierungData {
    int64_t ID = 0;
    std::string name;
    int menuItem = 0;
    std::string tag_file;   // icon file name in the tag folder
    int image = 0;          // the loaded icon, 0 when none
};

// A type of history entries with its icon.
struct VerlaufTypData {
    int64_t ID = 0;
    std::string bezeichnung;
    std::string iconFile;
    int image = 0;          // 0 when none
};

extern std::map<std::string, std::string> gAdressTypen;      // Kunden_Typ; "0" = "keine Auswahl"
extern std::map<std::string, MarkierungData> gMarkierungen;  // Kunden_Tags, without "0"
extern std::map<std::string, std::string> gDokumentTypMap;   // Dok_Archiv_Types; "0" = "keine Auswahl"
extern std::map<std::string, std::string> gProjektTypen;     // Projekt_Typ; "0" = "keine Auswahl"
extern std::map<std::string, std::string> gAdrLinkTypen;     // AdrLink_Typ; "0" = "keine Auswahl"
extern std::map<std::string, std::string> gAufgabeStatus;    // Aufgaben_Status; "0" = "offen"
extern std::vector<VerlaufTypData> gVerlaufTypen;            // verlauf_typs in name order

// The icons of marks and history types: the current directory + "gfx/tags/".
std::string TagIconFolder();
// The icon file of that name in the tag folder as a new image; 0 when it is missing, empty or unreadable.
int LoadTagIcon(const std::string& file);

// The entries of a map with a key above 0, ordered by name as the loaders read them (byte order, as
// the database sorts), equal names by ID.
std::vector<std::pair<int64_t, std::string>> TypeEntriesByName(const std::map<std::string, std::string>& typeMap);
// The marks in the same order.
std::vector<const MarkierungData*> MarkierungenByName();
// The entries of a map with a key above 0 by ascending numeric ID (the map itself puts "10" before
// "2"); the order of the type combos, the mark submenu and the choosers.
std::vector<std::pair<int64_t, std::string>> TypeEntriesById(const std::map<std::string, std::string>& typeMap);
std::vector<const MarkierungData*> MarkierungenById();

// The loaders; a failed query is shown and leaves the map with only "0" (the marks and history types:
// empty). Each answers 0.
#define TYPE_LOADER_OPERATIONS(OP, FN)                                                              \
    OP(int, LoadAdressTypen, ())                                                                    \
    /* The marks with their icons; then the address list's popup is built anew. */                 \
    OP(int, LoadMarkierungen, ())                                                                   \
    OP(int, LoadDokumentTypMap, ())                                                                 \
    OP(int, LoadProjektTypen, ())                                                                   \
    OP(int, LoadAdrLinkTypen, ())                                                                   \
    /* "0" = "offen". */                                                                            \
    OP(int, LoadAufgabeStatus, ())                                                                  \
    /* In name order with their icons. */                                                           \
    OP(int, LoadVerlaufTypen, ())

ORVANE_DECLARE_FUNCTIONS(TYPE_LOADER_OPERATIONS)
