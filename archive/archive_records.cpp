// One document of the archive: import, the stored file, open, copy out, rename, delete, lookups.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_store.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/record_kinds.h"
#include "core/settings.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_requester.h"
#include "platform/text/text.h"
#include "users/rights.h"

// Takes a single document through its life: an import writes a row in Dok_Archiv and a file in a
// year and month folder, and later calls look it up, open, copy, rename or delete it. The full
// path is stored nowhere; DokumentStorePath derives it from archiv_name and import_datum, so
// changing either column loses the file. While an import runs, its file also has a temporary name,
// by which RecoverInterruptedImports finds imports that broke off. gDokumentList holds the records
// of the archive page and serves lookups that need no query.
std::vector<DokumentData> gDokumentList;

namespace {

constexpr const char* kDateMask = "%dd.%mm.%yyyy %hh:%ii:%ss";
// Must stay in lower case, because IsPreviewPack compares it with the lowered file name.
constexpr const char* kPackPrefix = "orvane_preview_images_";

void ShowError(const std::string& title, const std::string& text) {
    gui::MessageRequester(title, text, gui::MB_OK | gui::MB_ICONERROR);
}

void ShowInvalidStore() { ShowError("Fehler", "Der Speicherort des DMS-Eintrags ist ungültig!"); }

std::string FilePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsPreviewPack(const std::string& dateiName) {
    const std::string lower = txt::Lower(dateiName);
    const std::string prefix = kPackPrefix;
    // The prefix has 22 characters and the ending 4, so names below 26 are refused first; prefix
    // and ending then cannot overlap, and size - 4 cannot wrap below zero.
    return lower.size() >= prefix.size() + 4 && lower.compare(0, prefix.size(), prefix) == 0 &&
           lower.compare(lower.size() - 4, 4, ".opi") == 0;
}

// Column `column` of the row with that ID as text and number; false when the query failed.
bool ReadColumn(int64_t docID, const std::string& column, std::string& text, int64_t& number, bool& found) {
    found = false;
    // The column name goes into the SQL text as it is, so callers pass fixed names only; the ID is
    // bound as a parameter.
    if (!DB_Query(gDB, "SELECT " + column + " FROM Dok_Archiv WHERE ID=?;", {docID})) return false;
    while (DB_NextRow(gDB)) {
        text = DB_GetText(gDB, 0);
        number = DB_GetInt(gDB, 0);
        found = true;
    }
    // Asked before DB_Finish ends the query. It separates a read that broke off from a row that
    // does not exist: the first returns false, the second returns true with found still false.
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    return !failed;
}

// Ends a failed import: nothing of it stays.
int64_t AbandonImport(const std::vector<std::string>& files = {}) {
    DB_RollbackSavepoint(gDB, "import_dokument");
    for (const std::string& file : files) unlink(file.c_str());
    // The failure value of ImportDokument, so that its error branches can return this call
    // directly.
    return 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    // lstat does not follow links: a symbolic link to a folder is no folder here, and the recovery
    // does not walk through it.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the year and month folder where missing; a folder made now is flushed into its parent. ""
// when the month folder is there, else the cause.
std::string MakeStoreFolders(const std::string& monthFolder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path month(monthFolder);
    // For root/2024/05 this makes the root with its parents; year and month follow one at a time,
    // so that each can be flushed. The error is not tested here: the next create_directory resets
    // it and fails itself if the root is still missing.
    fs::create_directories(month.parent_path().parent_path(), error);
    for (const fs::path& folder : {month.parent_path(), month}) {
        // create_directory returns true only for a folder it has just made; one that was there
        // already gives false without an error and needs no flush.
        if (fs::create_directory(folder, error)) SyncFolder(folder.parent_path().string());
        // A file standing where the folder belongs.
        else if (!error && !fs::is_directory(folder, error)) return FileErrorText(ENOTDIR);
        // EEXIST means that something other than a folder has the name, so it is reported as
        // ENOTDIR like the case above.
        if (error) return FileErrorText(error.value() == EEXIST ? ENOTDIR : error.value());
    }
    return "";
}

// Tells the hook, if one is set, how far an import has come: "abgelegt" when the file has its
// final name but the row is not committed, "eingetragen" when the row is committed and the
// temporary name still exists.
void Step(const char* step) {
    if (gImportStepHook) gImportStepHook(step);
}

bool IsDigits(const std::string& text, size_t count) {
    if (text.size() != count) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The names in a folder, without "." and "..".
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    // The pointer closes the folder on every way out. All names are collected before the return,
    // so the caller can delete files without disturbing a running readdir. A folder that cannot be
    // opened counts as empty.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) return names;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    // Two names with the same device and inode are hard links to one file; equal content alone
    // does not count.
    return lstat(a.c_str(), &first) == 0 && lstat(b.c_str(), &second) == 0 && S_ISREG(first.st_mode) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A temporary copy of an import: once its row is committed only the temporary name goes; otherwise
// the final name goes too when it is the same file (made by that import).
void FinishOrUndoImport(const std::string& temp, const std::string& target, const std::string& fileName) {
    int64_t docID = 0;
    // The first eight characters of the file name are read as the document ID in hexadecimal:
    // 0000002a gives 42.
    std::from_chars(fileName.data(), fileName.data() + 8, docID, 16);
    std::string rowPath;
    if (!DB_Query(gDB, "SELECT archiv_name, import_datum FROM Dok_Archiv WHERE ID=?;", {docID})) return;
    // Without a row rowPath stays empty and so differs from the target, which marks the import as
    // not committed.
    if (DB_NextRow(gDB)) rowPath = DokumentStorePath(gArchivPfad, DB_GetText(gDB, 0), DB_GetText(gDB, 1));
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    // After a failed read nobody knows whether the row exists, so both names stay for a later run.
    if (failed) return;
    // A file under the final name that is not the same as the temporary one was not made by this
    // import and stays.
    if (rowPath != target && SameFile(temp, target)) unlink(target.c_str());
    unlink(temp.c_str());
}

}  // namespace

int64_t ImportDokument(const std::string& file, int64_t kundenID, int64_t projID, int64_t projAktenID,
                       int64_t kundenAktenID, int64_t subArchivID, int64_t docTypID) {
    if (CheckRecht(RECHT_ARCHIV, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (file.empty()) {
        ShowError("Fehler", "Ungültiger Dateiname [" + file + "]");
        return 0;
    }
    const int64_t size = DokumentFileSize(file);
    // Empty files are refused as well, not only those whose size cannot be read.
    if (size <= 0) {
        ShowError("Fehler", "Ungültiger Dateigröße [" + std::to_string(size) + "]");
        return 0;
    }
    // Taken once for the whole import: import_datum and the folder must name the same month, even
    // when the copy runs past midnight at the end of one.
    const int64_t now = clk::Now();
    const std::string importDatum = clk::FormatDate(kDateMask, now);
    const int64_t created = DokumentFileDate(file);
    // A negative file date means that none could be read; the import time takes its place.
    const std::string dateiDatum = clk::FormatDate(kDateMask, created >= 0 ? created : now);
    const std::string dateiName = FilePart(file);
    const std::string insertFailed = "Die Datei konnte nicht in das DMS gespeichert werden!";

    // Row, stored name and file succeed together: the savepoint is released only once the file lies
    // complete under its final name.
    if (!DB_BeginSavepoint(gDB, "import_dokument")) {
        DB_ShowError(insertFailed);
        return 0;
    }
    // archiv_name starts empty because it is built from the ID, which exists only after the
    // insert.
    if (!DB_Update(gDB,
                   "INSERT INTO Dok_Archiv (datei_name, archiv_name, datei_datum, import_datum, datei_size, kundenID, "
                   "projID, projAktenID, kundenAktenID, subArchivID, docTypID) VALUES (?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                   {dateiName, dateiDatum, importDatum, size, kundenID, projID, projAktenID, kundenAktenID,
                    subArchivID, docTypID})) {
        DB_ShowError(insertFailed);
        return AbandonImport();
    }
    const int64_t docID = DB_LastInsertID(gDB);
    if (docID < 1) return AbandonImport();
    const std::string archivName = DokumentArchivName(docID, dateiName);
    if (!DB_Update(gDB, "UPDATE Dok_Archiv SET archiv_name=? WHERE ID=?;", {archivName, docID})) {
        DB_ShowError(insertFailed);
        return AbandonImport();
    }

    const std::string folder =
        ArchivFolder(gArchivPfad) + clk::FormatDate("%yyyy", now) + "/" + clk::FormatDate("%mm", now);
    // Derived from the stored columns just as later lookups do it, so the file lands where
    // GetDokumentPath will search.
    const std::string target = DokumentStorePath(gArchivPfad, archivName, importDatum);
    // The copy lies complete and flushed under a temporary name before it gets its own; the temporary
    // name goes only once the row is committed, so that the start can tell an unfinished import.
    std::string reason = target.empty() ? "Es ist kein gültiges DMS-Verzeichnis eingestellt." : MakeStoreFolders(folder);
    // An empty temp stands for each earlier failure too, a missing archive folder or one that
    // could not be made, so that a single branch below handles them all with the cause in reason.
    const std::string temp = reason.empty() ? CopyToTempBeside(file, target, size, reason) : "";
    if (temp.empty() || !LinkBesideTemp(temp, target, reason)) {
        AbandonImport(temp.empty() ? std::vector<std::string>{} : std::vector<std::string>{temp});
        ShowError("Kopier Fehler", "Die Datei konnte nicht in das DMS-Verzeichnis [" + folder + "] kopiert werden. " +
                                       reason);
        return 0;
    }
    Step("abgelegt");
    // The savepoint may lie inside a transaction of the caller, which can still be rolled back
    // after this function has returned. The file's fate therefore hangs on the end of that
    // transaction, and the paths are captured as copies.
    DB_OnTransactionEnd(gDB, [temp, target](bool committed) {
        if (committed) Step("eingetragen");
        else unlink(target.c_str());
        unlink(temp.c_str());
    });
    if (!DB_ReleaseSavepoint(gDB, "import_dokument")) {
        DB_ShowError(insertFailed);
        return AbandonImport({target, temp});
    }
    // Inside a transaction of the caller the row is not committed yet when the ID is returned.
    return docID;
}

void RecoverInterruptedImports() {
    if (gArchivPfad.empty() || !DB_IsOpen(gDB)) return;
    // An import holds the write lock from its row to its commit: with the lock, no import runs anywhere.
    if (!DB_BeginWithoutWaiting(gDB)) return;
    const std::string root = ArchivFolder(gArchivPfad);
    for (const std::string& year : FolderNames(root)) {
        // Only folders such as 2024/05 are searched; anything else in the archive folder is left
        // alone.
        if (!IsDigits(year, 4) || !IsFolder(root + year)) continue;
        for (const std::string& month : FolderNames(root + year)) {
            const std::string folder = root + year + "/" + month + "/";
            if (!IsDigits(month, 2) || !IsFolder(folder)) continue;
            // A temporary name is the final name with seven more characters; cutting them off
            // gives the target.
            for (const std::string& name : FolderNames(folder))
                if (IsStoreTempName(name))
                    FinishOrUndoImport(folder + name, folder + name.substr(0, name.size() - 7), name);
        }
    }
    // The transaction served only to hold the lock and wrote nothing, so a rollback ends it.
    DB_Rollback(gDB);
}

// Mode 1 reads the row from the database; other modes use the record in gDokumentList as it was
// last loaded. An empty result means there is no path to use.
std::string GetDokumentPath(int64_t docID, int mode) {
    if (mode != 1) {
        const DokumentData* document = FindDokument(docID);
        if (!document) {
            ShowError("Fehler", "Die Instanz des DMS-Objektes konnte nicht gefunden werden!");
            return "";
        }
        if (document->archiv_name.empty()) return "";
        const std::string path = DokumentStorePath(gArchivPfad, document->archiv_name, document->import_datum);
        if (path.empty()) ShowInvalidStore();
        return path;
    }
    std::vector<DokumentData> found;
    if (!QueryDokumente("Dok_Archiv.ID=?;", {docID}, found)) {
        DB_ShowError("Die Dokument-Daten konnten nicht geladen werden!");
        return "";
    }
    // No record also comes back for an ID that does not exist; the user gets the same message as
    // for a missing right.
    if (found.empty()) {
        ShowError("Fehler", "Ihnen fehlt die Berechtigung, auf diesen DMS-Eintrag zu zugreifen!");
        return "";
    }
    if (found.back().archiv_name.empty()) return "";
    const std::string path = DokumentStorePath(gArchivPfad, found.back().archiv_name, found.back().import_datum);
    if (path.empty()) ShowInvalidStore();
    return path;
}

int OpenDokument(int64_t docID) {
    if (docID <= 0) return 0;
    // Mode 1, because the document may come from an address or project window and be absent from
    // gDokumentList.
    const std::string path = GetDokumentPath(docID, 1);
    if (!path.empty()) OpenWithDesktopOrSay(path, "Das Dokument konnte nicht geöffnet werden");
    return 0;
}

int SaveDokumentCopyAs(int64_t docID) {
    if (docID <= 0) return 0;
    const std::string name = GetDokumentName(docID);
    const std::string target = gui::SaveFileRequester("Speichern unter", name, "Alle Dateien|*.*");
    if (target.empty()) return 0;
    const std::string source = GetDokumentPath(docID, 1);
    // Without a source there is nothing to copy: the target stays as it is.
    if (source.empty()) return 0;
    // A target that is there but has no content is replaced without a question.
    if (DokumentFileSize(target) > 0 &&
        gui::MessageRequester("Datei überschreiben?",
                              "Die Datei [" + name + "] existiert bereits! Soll diese überschrieben werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    std::string reason;
    if (!CopyFileThroughTemp(source, target, reason))
        ShowError("Fehler", "Die Datei konnte nicht unter dem angegebenen Namen gespeichert werden!\r\r" + reason);
    return 0;
}

int RenameDokument(int64_t docID, const std::string& name) {
    if (docID == 0 || name.empty()) return 0;
    // Only the displayed name changes. archiv_name stays, so the stored file keeps its path and
    // need not be moved.
    if (!DB_Update(gDB, "UPDATE Dok_Archiv SET datei_name=? WHERE ID=?;", {name, docID})) {
        DB_ShowError("Die Namensänderung für den Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    return 1;
}

int DeleteDokumentByName(const std::string& dateiName) {
    if (dateiName.empty()) return 0;
    // Removes the rows of all documents with exactly this name; stored files and template rows are
    // not touched.
    DB_Update(gDB, "DELETE FROM Dok_Archiv WHERE datei_name=?;", {dateiName});
    return 1;
}

// Returns 0 when the deletion was refused or cancelled beforehand and 1 once it was tried, even if
// the database then reported an error; 1 is no proof that the row is gone.
int DeleteDokument(int64_t docID) {
    if (docID <= 0) return 0;
    if (CheckRecht(RECHT_ARCHIV, 1, 1) != RECHTSTUFE_VOLL) return 0;
    // A document the user may not open is not his to delete either.
    if (CheckDokumentZugriff(docID) != 1) {
        gui::MessageRequester("Fehlende Berechtigung",
                              "Sie haben nicht die Berechtigung, diese Datei zu öffnen bzw. zu bearbeiten!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    if (gui::MessageRequester("Löschen?", "Soll das gewählte Dokument endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;

    std::string dateiName, archivName, importDatum;
    if (DB_Query(gDB, "SELECT datei_name, archiv_name, import_datum FROM Dok_Archiv WHERE ID=?;", {docID})) {
        if (DB_NextRow(gDB)) {
            dateiName = DB_GetText(gDB, 0);
            archivName = DB_GetText(gDB, 1);
            importDatum = DB_GetText(gDB, 2);
        }
        DB_Finish(gDB);
    }
    // Checked before the first change, so a refused preview pack keeps its row and its file.
    if (IsPreviewPack(dateiName)) {
        gui::MessageRequester("Hinweis",
                              "Bei der Datei handelt es sich um in ORVANE internes Format. Diese Datei kann nicht "
                              "gelöscht werden!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    // A stored name that could lead outside the archive folder gives no path: only the row goes.
    const std::string path = archivName.empty() ? "" : DokumentStorePath(gArchivPfad, archivName, importDatum);

    // The row and what hangs on it as a template go together or not at all.
    bool ok = DB_BeginSavepoint(gDB, "dokument_loeschen") &&
              DB_Update(gDB, "DELETE FROM Dok_Archiv WHERE ID=?;", {docID});
    if (ok && !path.empty()) {
        ok = DB_Update(gDB, "DELETE FROM vorlagen_platzhalter WHERE vorlagenID=?;", {docID}) &&
             DB_Update(gDB, "DELETE FROM vorlagen_settings WHERE archivDocID=?;", {docID});
        // Runs inside the savepoint, so a failure here brings back the document row and the
        // template rows.
        if (ok) ok = HandOnDokumentDeleted(docID);
    }
    if (ok) ok = DB_ReleaseSavepoint(gDB, "dokument_loeschen");
    if (!ok) {
        DB_RollbackSavepoint(gDB, "dokument_loeschen");
        DB_ShowError("Der Datensatz konnte nicht gelöscht werden!");
        return 1;
    }
    // The previews lie in another database, which the savepoint does not cover; they go only after
    // the row is really deleted.
    if (DB_IsOpen(gThumbDB)) DB_Update(gThumbDB, "DELETE FROM archiv_preview_data WHERE archivID=?;", {docID});
    // The file comes last because no rollback could bring it back. A user who declines keeps it on
    // the disk without a row.
    if (!path.empty() &&
        gui::MessageRequester("Datei löschen?",
                              "Der Datensatz wurde erfolgreich aus dem DMS gelöscht!\r\rSoll die physische Datei auf "
                              "dem Computer auch gelöscht werden?",
                              gui::MB_YESNO | gui::MB_ICONQUESTION) == gui::ID_YES) {
        std::error_code error;
        // remove returns false without an error when the file was already missing, and that is
        // reported too.
        if (!std::filesystem::remove(path, error) || error)
            ShowError("Löschen nicht möglich", "Die physische Datei [" + path + "] konnte nicht gelöscht werden!");
    }
    return 1;
}

std::string GetDokumentName(int64_t docID) {
    std::string name;
    int64_t unused = 0;
    bool found = false;
    if (!ReadColumn(docID, "datei_name", name, unused, found)) {
        DB_ShowError("Der Name der DMS-Datei konnte nicht abgefragt werden!\r");
        return "";
    }
    // A missing row gives an empty name silently; only a failed query shows a message.
    return found ? name : "";
}

int64_t GetDokumentSize(int64_t docID) {
    std::string unused;
    int64_t size = 0;
    bool found = false;
    if (!ReadColumn(docID, "datei_size", unused, size, found)) {
        DB_ShowError("Die Größe der DMS-Datei konnte nicht abgefragt werden!\r");
        return 0;
    }
    // 0 stands for a missing row and a failed query as well as for a stored size of 0.
    return found ? size : 0;
}

int64_t GetDokumentZweigID(int64_t docID) {
    if (docID <= 0) return -1;
    std::string unused;
    int64_t branch = 0;
    bool found = false;
    if (!ReadColumn(docID, "subArchivID", unused, branch, found)) {
        DB_ShowError("Der Sub-DMS-Eintrag konnte nicht ausgelesen werden!\r");
        return -1;
    }
    // -1 means unknown, because 0 is a valid answer: a document filed in no branch.
    return found ? branch : -1;
}

// The pointer leads into gDokumentList itself: loading or sorting the list makes it invalid, so it
// must not be kept. Null means only that the document is not loaded, not that it does not exist.
DokumentData* FindDokument(int64_t docID) {
    for (DokumentData& doc : gDokumentList)
        if (doc.ID == docID) return &doc;
    return nullptr;
}
