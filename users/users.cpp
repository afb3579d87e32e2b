#include "users/users.h"

#include "core/db.h"

std::vector<NutzerData> gNutzerList;
std::vector<NutzerGruppeData> gNutzerGruppeList;
std::vector<NutzerGruppeLinkData> gNutzerGruppeLinkList;

int LoadNutzer() {
    gNutzerList.clear();
    if (!DB_Query(gDB, "SELECT * FROM user_data;")) {
        DB_ShowError("Die Nutzerdaten konnten nicht geladen werden!");
        return 0;
    }
    while (DB_NextRow(gDB)) {
        NutzerData user;
        user.ID = DB_GetInt(gDB, 0);
        user.anrede = DB_GetText(gDB, 1);
        user.vorname = DB_GetText(gDB, 2);
        user.nachname = DB_GetText(gDB, 3);
        user.anmelde_name = DB_GetText(gDB, 4);
        user.email = DB_GetText(gDB, 6);
        user.kuerzel = DB_GetText(gDB, 7);
        user.abteilung = DB_GetText(gDB, 8);
        user.telefon = DB_GetText(gDB, 9);
        user.fax = DB_GetText(gDB, 10);
        user.geburtstag = DB_GetText(gDB, 11);
        user.aktiv = DB_GetInt(gDB, 12);
        gNutzerList.push_back(std::move(user));
    }
    DB_Finish(gDB);

    gNutzerGruppeLinkList.clear();
    if (!DB_Query(gDB, "SELECT * FROM user_group_link;")) {
        DB_ShowError("Die Nutzerverknüpfungen konnten nicht geladen werden!");
        return 0;
    }
    while (DB_NextRow(gDB))
        gNutzerGruppeLinkList.push_back({DB_GetInt(gDB, 0), DB_GetInt(gDB, 1), DB_GetInt(gDB, 2)});
    DB_Finish(gDB);
    return 0;
}

int LoadNutzerGruppen() {
    gNutzerGruppeList.clear();
    if (!DB_Query(gDB, "SELECT * FROM user_groups ORDER BY group_name ASC;")) {
        DB_ShowError("Die Benutzergruppen konnten nicht geladen werden!");
        return 0;
    }
    while (DB_NextRow(gDB)) gNutzerGruppeList.push_back({DB_GetInt(gDB, 0), DB_GetText(gDB, 1), DB_GetText(gDB, 2)});
    DB_Finish(gDB);
    return 0;
}

NutzerData* FindNutzer(int64_t userID) {
    NutzerData* found = nullptr;
    for (NutzerData& user : gNutzerList)
        if (user.ID == userID) found = &user;
    return found;
}

std::string GetNutzerName(int64_t userID, int mode) {
    if (mode != 0) return "";
    const NutzerData* user = FindNutzer(userID);
    return user ? user->vorname + " " + user->nachname : "";
}

int HasNutzer() {
    if (!DB_Query(gDB, "SELECT ID FROM user_data LIMIT 1;")) return -1;
    int result = DB_NextRow(gDB) ? 1 : 0;
    DB_Finish(gDB);
    return result;
}
