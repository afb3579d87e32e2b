/*
 * Mirrors the user tables in three global lists and answers lookups from them. Each load empties
 * its list and reads it anew, and a failed read leaves that list empty rather than half filled.
 * Changes in the database therefore show up here only after the next load.
 */
#include "users/users.h"

#include "core/db.h"

std::vector<NutzerData> gNutzerList;
std::vector<NutzerGruppeData> gNutzerGruppeList;
std::vector<NutzerGruppeLinkData> gNutzerGruppeLinkList;

// Returns 0 on failure too, so callers cannot tell from the result. When the users fail to load,
// it stops before the links, and those of the previous load remain.
int LoadNutzer() {
    gNutzerList.clear();
    DbRows users(gDB, "SELECT * FROM user_data;");
    while (users.Next()) {
        NutzerData user;
        user.ID = users.Int("ID");
        user.anrede = users.Text("anrede");
        user.vorname = users.Text("vorname");
        user.nachname = users.Text("nachname");
        user.anmelde_name = users.Text("anmelde_name");
        user.email = users.Text("email");
        user.kuerzel = users.Text("kuerzel");
        user.abteilung = users.Text("abteilung");
        user.telefon = users.Text("telefon");
        user.fax = users.Text("fax");
        user.geburtstag = users.Text("geburtstag");
        user.aktiv = users.Int("aktiv");
        gNutzerList.push_back(std::move(user));
    }
    if (users.Failed()) {
        gNutzerList.clear();
        DB_ShowError("Die Nutzerdaten konnten nicht geladen werden!");
        return 0;
    }

    gNutzerGruppeLinkList.clear();
    DbRows links(gDB, "SELECT * FROM user_group_link;");
    while (links.Next())
        gNutzerGruppeLinkList.push_back({links.Int("ID"), links.Int("userGroupID"), links.Int("userID")});
    if (links.Failed()) {
        gNutzerGruppeLinkList.clear();
        DB_ShowError("Die Nutzerverknüpfungen konnten nicht geladen werden!");
    }
    return 0;
}

int LoadNutzerGruppen() {
    gNutzerGruppeList.clear();
    DbRows rows(gDB, "SELECT * FROM user_groups ORDER BY group_name ASC;");
    while (rows.Next()) gNutzerGruppeList.push_back({rows.Int("ID"), rows.Text("group_name"), rows.Text("group_role")});
    if (rows.Failed()) {
        gNutzerGruppeList.clear();
        DB_ShowError("Die Benutzergruppen konnten nicht geladen werden!");
    }
    return 0;
}

// The pointer leads into gNutzerList and becomes invalid with the next LoadNutzer, so it must not
// be kept across a reload.
NutzerData* FindNutzer(int64_t userID) {
    NutzerData* found = nullptr;
    for (NutzerData& user : gNutzerList)
        if (user.ID == userID) found = &user;
    return found;
}

std::string GetNutzerName(int64_t userID, int mode) {
    if (mode != 0) return "";
    const NutzerData* user = FindNutzer(userID);
    // The blank is added even when a part is empty: without a first name, the result begins with a
    // space.
    return user ? user->vorname + " " + user->nachname : "";
}

int HasNutzer() {
    if (!DB_Query(gDB, "SELECT ID FROM user_data LIMIT 1;")) return -1;
    int result = DB_NextRow(gDB) ? 1 : 0;
    DB_Finish(gDB);
    return result;
}
