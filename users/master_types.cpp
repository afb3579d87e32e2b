/*
 * Holds the in-memory copies of the seven type tables and the helpers that read them. LoadTypeMap
 * fills a name map from its table, and the sorting helpers turn such a map, or gMarkierungen, into
 * a list in display order. The globals start empty and have content only once the loaders have
 * run. Marks and history types also carry image numbers, which LoadTagIcon supplies.
 */
#include "users/master_types.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/db.h"
#include "core/helpers.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"

std::map<std::string, std::string> gAdressTypen;
std::map<std::string, MarkierungData> gMarkierungen;
std::map<std::string, std::string> gDokumentTypMap;
std::map<std::string, std::string> gProjektTypen;
std::map<std::string, std::string> gAdrLinkTypen;
std::map<std::string, std::string> gAufgabeStatus;
std::vector<VerlaufTypData> gVerlaufTypen;

// The position in this list is the kind number that users/type_windows.cpp uses as an index, so
// the order must stay in step with the layouts and loaders there.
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

    if (!DB_Query(gDB, "SELECT ID, bezeichnung FROM " + table + " ORDER BY bezeichnung ASC;")) return 0;
    while (DB_NextRow(gDB)) typeMap[std::to_string(DB_GetInt(gDB, 0))] = DB_GetText(gDB, 1);
    // A query that breaks off midway ends the row loop just as the last row does. The error state
    // tells the two apart, and a partly filled map is thrown away.
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    if (failed) {
        typeMap.clear();
        typeMap["0"] = zeroText;
        return 0;
    }
    return 1;
}

std::string TagIconFolder() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    std::string folder = error ? std::string("./") : cwd.string();
    // With /srv/app as current directory the result is /srv/app/gfx/tags/; the root directory
    // already ends in a slash and gets no second one.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + "gfx/tags/";
}

int LoadTagIcon(const std::string& file) {
    // Entries without an icon have an empty name; the path would then be the folder itself.
    if (file.empty()) return 0;
    const std::string path = TagIconFolder() + file;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return 0;
    const int image = gui::LoadImage(gui::ANY, path);
    return image > 0 ? image : 0;
}

std::vector<std::pair<int64_t, std::string>> TypeEntriesByName(const std::map<std::string, std::string>& typeMap) {
    std::vector<std::pair<int64_t, std::string>> entries;
    for (const auto& [key, name] : typeMap)
        if (const int64_t id = TextToInt(key); id > 0) entries.emplace_back(id, name);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second < b.second : a.first < b.first;
    });
    return entries;
}

// The pointers lead into gMarkierungen and hold only until LoadMarkierungen clears it, so they
// must not be kept across a reload.
std::vector<const MarkierungData*> MarkierungenByName() {
    std::vector<const MarkierungData*> marks;
    for (const auto& [key, mark] : gMarkierungen)
        if (TextToInt(key) > 0) marks.push_back(&mark);
    std::sort(marks.begin(), marks.end(), [](const MarkierungData* a, const MarkierungData* b) {
        return a->name != b->name ? a->name < b->name : a->ID < b->ID;
    });
    return marks;
}

std::vector<std::pair<int64_t, std::string>> TypeEntriesById(const std::map<std::string, std::string>& typeMap) {
    std::vector<std::pair<int64_t, std::string>> entries;
    for (const auto& [key, name] : typeMap)
        if (const int64_t id = TextToInt(key); id > 0) entries.emplace_back(id, name);
    // The map hands over the IDs 2 and 10 as 10, 2 because its keys are text; here they become 2,
    // 10.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

std::vector<const MarkierungData*> MarkierungenById() {
    std::vector<const MarkierungData*> marks;
    for (const auto& [key, mark] : gMarkierungen)
        if (TextToInt(key) > 0) marks.push_back(&mark);
    std::stable_sort(marks.begin(), marks.end(),
                     [](const MarkierungData* a, const MarkierungData* b) { return a->ID < b->ID; });
    return marks;
}
