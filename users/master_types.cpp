#include "users/master_types.h"

#include "core/db.h"

const std::vector<TypeTableInfo>& TypeTables() {
    static const std::vector<TypeTableInfo> tables = {
        {"Kunden_Typ", "bezeichnung", nullptr},      {"Kunden_Tags", "bezeichnung", "tag_file"},
        {"Dok_Archiv_Types", "bezeichnung", nullptr}, {"Projekt_Typ", "bezeichnung", nullptr},
        {"AdrLink_Typ", "bezeichnung", nullptr},     {"Aufgaben_Status", "bezeichnung", nullptr},
        {"verlauf_typs", "bezeichnung", "iconFile"},
    };
    return tables;
}

int LoadTypeMap(const std::string& table, const std::string& zeroText, std::map<std::string, std::string>& typeMap) {
    typeMap.clear();
    typeMap["0"] = zeroText;
    bool known = false;
    for (const TypeTableInfo& info : TypeTables()) known = known || table == info.table;
    if (!known) return 0;   // the table name goes into SQL text, so only the seven are accepted

    if (!DB_Query(gDB, "SELECT ID, bezeichnung FROM " + table + ";")) return 0;
    while (DB_NextRow(gDB)) typeMap[std::to_string(DB_GetInt(gDB, 0))] = DB_GetText(gDB, 1);
    DB_Finish(gDB);
    return 1;
}
