// Table layouts: gWordTable (letters.h) as XML in the table XML_Data, loaded, saved, deleted, listed
// and chosen. The XML is written in one fixed form and read tolerantly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "letters/letters.h"

struct WordTableListItem {
    int64_t ID = 0;
    std::string titel;
};
// Every stored layout, in the query's order.
extern std::vector<WordTableListItem> gWordTableList;

// The layout as stored: the declaration, then the root element with every field, no whitespace.
std::string WordTable_ToXml(const WordTableStructure& layout);
// Reads a layout from XML (root of any name; missing elements leave fields cleared). false and the
// parser's reason when the text is not well-formed; layout is then cleared.
bool WordTable_FromXml(const std::string& xml, WordTableStructure& layout, std::string& reason);

// Makes gWordTable a new, empty layout; 0.
int WordTable_Reset();
// Loads the stored layout into gWordTable (nothing for an ID below 1); 0.
int WordTable_Load(int64_t layoutID);
// Stores gWordTable, asking for a name while it has none; 1 when stored, else 0.
int WordTable_Save();
// 1 when the user confirmed deleting the loaded stored layout, else 0.
int WordTable_Delete();
// Refills gWordTableList; 0.
int WordTable_LoadList();
// "Word-Tabellen-Vorlage öffnen": the chosen layout's ID, 0 when cancelled.
int64_t WordTable_Choose();
