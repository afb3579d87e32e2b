// The history log as the parts below the history windows write it: one entry with its links, written
// by address marks, letters and the action assignment. Reading and showing the history belong to
// activities/history.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Type of the entries written by setting an address mark; addInt1 holds the mark's ID.
constexpr int64_t VERLAUF_TYP_MARKIERUNG = -1;

// One link of an entry (verlauf_addData). Writers fill only fTable and fID.
struct VerlaufLinkData {
    int64_t ID = 0;
    int64_t verlaufID = 0;
    std::string fTable;   // "Dok_Archiv", "Kunden", "Projekte" or "Termine"
    int64_t fID = 0;
    std::string text;
    int image = 0;
    std::string kind;     // "Dokument", "Adresse", "Projekt" or "Termin"
};

// Writes one entry stamped now by gNutzerID, then its links, all or nothing; 1 when written.
// Nothing for type 0 or neither address nor project.
int AddVerlauf(int64_t typID, int64_t adrID, int64_t projID, const std::string& bemerkung,
               const std::vector<VerlaufLinkData>& links, int64_t addInt1);
