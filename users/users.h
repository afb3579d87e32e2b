// The users, the user groups and the memberships, mirrored from user_data, user_groups and
// user_group_link. The lists are snapshots filled only by their loaders (the user management window
// and the user chooser); nothing loads them at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The columns of user_data in order; anmelde_pass is never filled, hashes stay in the database.
struct NutzerData {
    int64_t ID = 0;
    std::string anrede, vorname, nachname, anmelde_name, anmelde_pass, email, kuerzel, abteilung, telefon, fax,
        geburtstag;
    int64_t aktiv = 0;
};

struct NutzerGruppeData {
    int64_t ID = 0;
    std::string group_name;
    std::string group_role;   // as stored, not trimmed
};

struct NutzerGruppeLinkData {
    int64_t ID = 0;
    int64_t userGroupID = 0;
    int64_t userID = 0;
};

extern std::vector<NutzerData> gNutzerList;
extern std::vector<NutzerGruppeData> gNutzerGruppeList;
extern std::vector<NutzerGruppeLinkData> gNutzerGruppeLinkList;

// Refills gNutzerList and, when that succeeded, gNutzerGruppeLinkList; failures are shown.
int LoadNutzer();
// Refills gNutzerGruppeList ordered by name; a failure is shown.
int LoadNutzerGruppen();
// The user with that ID in the last snapshot (the last one with duplicate ids), or nullptr.
NutzerData* FindNutzer(int64_t userID);
// mode 0: vorname + " " + nachname; "" for any other mode or an unknown user.
std::string GetNutzerName(int64_t userID, int mode);
// 1 when user_data has a row, 0 when it has none, -1 when the query failed (no message), so that a
// failure is never taken for "no users".
int HasNutzer();
