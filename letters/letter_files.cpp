/*
 * Makes names, folders and sizes for the files of a letter and finds and deletes their archive
 * rows. Deletion goes in two steps: DeleteArchivRows collects each row's path before the row goes,
 * and RemoveFilesQuietly takes that list once the caller has committed. Failures come back as
 * false, -1 or an empty string, and no message is shown here.
 */
#include "letters/letter_files.h"

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_store.h"
#include "core/db.h"
#include "core/settings.h"
#include "core/temp_folders.h"
#include "platform/gui/gui_core.h"
#include "platform/word/word.h"

namespace {

// Takes the byte unsigned, because the bytes of a UTF-8 umlaut would be negative in a signed char
// and count as control characters.
bool IsUnsafe(unsigned char c) {
    if (c < 0x20 || c == 0x7f) return true;
    for (const char* p = "/\\:*?\"<>|"; *p; ++p)
        if (c == static_cast<unsigned char>(*p)) return true;
    return false;
}

bool IsTrimmed(char c) { return c == ' ' || c == '.'; }

}  // namespace

std::string MakeFlowFolder(const std::string& prefix) {
    const std::string folder = MakeProgramTempFolder(prefix);
    return folder.empty() ? "" : folder + "/";
}

std::string SafeFileName(const std::string& name, const std::string& fallback) {
    std::string safe;
    for (char c : name) safe += IsUnsafe(static_cast<unsigned char>(c)) ? '_' : c;
    size_t first = 0;
    while (first < safe.size() && IsTrimmed(safe[first])) ++first;
    safe.erase(0, first);
    // A character split by the limit goes whole: with "ä" at bytes 199 and 200 the cut moves back
    // to 199. Trimming the end comes afterwards, since the cut can expose a blank or dot.
    if (safe.size() > 200) {
        size_t cut = 200;
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
        safe.resize(cut);
    }
    while (!safe.empty() && IsTrimmed(safe.back())) safe.pop_back();
    return safe.empty() ? fallback : safe;
}

int64_t FileBytes(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return -1;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

std::string ArchivRowPath(int64_t docID) {
    std::string path;
    if (DB_Query(gDB, "SELECT archiv_name, import_datum FROM Dok_Archiv WHERE ID=?;", {docID})) {
        if (DB_NextRow(gDB)) path = DokumentStorePath(gArchivPfad, DB_GetText(gDB, 0), DB_GetText(gDB, 1));
        DB_Finish(gDB);
    }
    return path;
}

bool ArchivRowsNamed(const std::string& dateiName, std::vector<int64_t>& ids) {
    ids.clear();
    if (!DB_Query(gDB, "SELECT ID FROM Dok_Archiv WHERE datei_name=? ORDER BY ID;", {dateiName})) return false;
    while (DB_NextRow(gDB)) ids.push_back(DB_GetInt(gDB, 0));
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    // A read that broke off must not pass for the complete list.
    if (failed) ids.clear();
    return !failed;
}

bool DeleteArchivRows(const std::vector<int64_t>& ids, std::vector<std::string>& files) {
    for (int64_t id : ids) {
        // Read before the DELETE, since the path is built from the row's own columns. After a
        // false return the list already holds paths of rows that a rollback brings back.
        files.push_back(ArchivRowPath(id));
        if (!DB_Update(gDB, "DELETE FROM Dok_Archiv WHERE ID=?;", {id})) return false;
    }
    return true;
}

void RemoveFilesQuietly(const std::vector<std::string>& files) {
    std::error_code ignored;
    for (const std::string& file : files)
        if (!file.empty()) std::filesystem::remove(file, ignored);
}

int64_t StartWordKeepingDrawn(std::string& reason) {
    return gui::CallKeepingWindowsDrawn([&] { return word::Start(reason); });
}

int64_t OpenInWordKeepingDrawn(int64_t app, const std::string& path, std::string& reason) {
    return gui::CallKeepingWindowsDrawn([&] { return word::Open(app, path, reason); });
}

bool SaveFromWordKeepingDrawn(int64_t doc, const std::string& path, int format, std::string& reason) {
    return gui::CallKeepingWindowsDrawn([&] { return word::SaveAs(doc, path, format, reason); });
}
