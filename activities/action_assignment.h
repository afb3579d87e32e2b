// The action assignment: twelve fixed actions of the address, project and appointment windows, each
// of which may be given a history type; when such an action happens, an entry of that type is written.
// The windows keep the action context (the records concerned) and fire the events new, changed and
// deleted. The operations are in the table of activities/activities.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Action numbers (actionAssignment_verlaufTyp.aaID).
constexpr int64_t ACTION_ADRESSE_NEU = 1;
constexpr int64_t ACTION_ADRESSE_UPDATE = 2;
constexpr int64_t ACTION_ADRESSE_LOESCHEN = 3;
constexpr int64_t ACTION_ADRESSE_EMAIL = 4;
constexpr int64_t ACTION_ADRESSE_ANRUFEN = 5;
constexpr int64_t ACTION_ADRESSE_FAXEN = 6;
constexpr int64_t ACTION_PROJEKT_NEU = 7;
constexpr int64_t ACTION_PROJEKT_UPDATE = 8;
constexpr int64_t ACTION_PROJEKT_LOESCHEN = 9;
constexpr int64_t ACTION_TERMIN_NEU = 10;
constexpr int64_t ACTION_TERMIN_UPDATE = 11;
constexpr int64_t ACTION_TERMIN_LOESCHEN = 12;

// Events of ActionAssignment_Fire.
constexpr int ACTION_EVENT_NEU = 1;        // record created
constexpr int ACTION_EVENT_UPDATE = 2;     // record changed
constexpr int ACTION_EVENT_LOESCHEN = 3;   // record about to be deleted

struct ActionData {
    std::string label;
    int64_t aaID = 0;
    int64_t verlaufTypID = 0;   // 0 = none
    std::string typeName;       // for the list; "" while the type is unknown
    int gadget = 0;             // field of the address window that runs it, 0 = none
};

struct ActionGroupData {
    std::string groupName;
    ActionData neu;
    ActionData update;
    ActionData loeschen;
    std::vector<ActionData> extras;
};

// "Adresse", "Projekte", "Termine"; built once at start-up.
extern std::vector<ActionGroupData> gActionGroups;

// The action context: the records the next event concerns, 0 = none. The windows set it.
extern int64_t gActionAdrID;
extern int64_t gActionProjID;
extern int64_t gActionTerminID;

