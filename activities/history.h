// The history of activities: entries of an address or a project, written by hand, by marks, letters
// and the action assignment, and their links to documents, addresses, projects and appointments.
// The operations are in the table of activities/activities.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Type of the entries written by setting an address mark; addInt1 holds the mark's ID.
constexpr int64_t VERLAUF_TYP_MARKIERUNG = -1;

// One row of verlauf, then its display texts.
struct VerlaufData {
    int64_t ID = 0;
    int64_t adrID = 0;
    int64_t projID = 0;
    int64_t datumISO = 0;     // yyyymmdd
    int64_t uhrzeitISO = 0;   // hhmm as a number: 09:05 is 905
    int64_t verlauf_typID = 0;
    std::string bemerkung;
    int64_t userID = 0;       // 0 = no author
    int64_t isMarked = 0;     // 1 = highlighted
    int64_t addInt1 = 0;      // mark ID of a mark entry, appointment ID of an appointment entry
    std::string dateText;     // "dd.mm.yyyy hh:ii"
    std::string projName;     // filled on first display
    std::string adrName;      // filled on first display
};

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

extern std::vector<VerlaufData> gVerlaufList;          // the history on view, newest date first
extern std::vector<VerlaufLinkData> gVerlaufLinkList;  // the links of the entry in the history dialog
