// The seven lookup tables that name the kinds of addresses, marks, documents, projects, address
// links, task states and activities. Each module loads the one it needs into a map from the ID as
// decimal text to the name, with the extra key "0" for "no choice".
#pragma once

#include <map>
#include <string>
#include <vector>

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
