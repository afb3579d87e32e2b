// The history of activities: entries of an address or a project, written by hand, by marks, letters
// and the action assignment, and their links to documents, addresses, projects and appointments.
// The operations are in the table of activities/activities.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "addresses/history_log.h"   // the link record and AddVerlauf, written below activities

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

extern std::vector<VerlaufData> gVerlaufList;          // the history on view, newest date first
extern std::vector<VerlaufLinkData> gVerlaufLinkList;  // the links of the entry in the history dialog
