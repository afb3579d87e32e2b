#include "core/open_databases.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "core/db.h"
#include "core/db_update.h"
#include "platform/gui/gui_requester.h"

std::string gOpenedDBFile;

namespace {

const std::string kPreviewServiceOff = " Der entsprechende Dienst kann daher nicht genutzt werden!";

// The size of a regular file; 0 for a missing file, an empty one or a folder.
uintmax_t FileSize(const std::string& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return 0;
    uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

bool HasNoTables(DbHandle db) {
    if (!DB_Query(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table';")) return false;
    const bool empty = DB_NextRow(db) && DB_GetInt(db, 0) == 0;
    DB_Finish(db);
    return empty;
}

enum class ScriptFile { Read, Missing, Unreadable };

// Every line that begins with "CREATE TABLE" is one statement; all other lines are skipped.
ScriptFile ReadCreateTableScript(const std::string& path, std::string& script) {
    if (FileSize(path) == 0) return ScriptFile::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ScriptFile::Unreadable;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        first = false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The ";" ends a line that lacks one, so that no statement runs into the next line.
        if (line.compare(0, 12, "CREATE TABLE") == 0) script += line + ";\n";
    }
    if (in.bad()) return ScriptFile::Unreadable;
    return ScriptFile::Read;
}

void PreviewWarning(const std::string& text) {
    gui::MessageRequester("Warnung", text, gui::MB_OK | gui::MB_ICONWARNING);
}

// Steps 4 to 6 of the start: the preview-image database with its table. False when it is unusable.
bool OpenPreviewDatabase() {
    bool isNew = FileSize(gThumbDBFile) == 0;
    if (isNew && !DB_CreateFile(gThumbDBFile)) {
        PreviewWarning("Die Datenbank-Datei für die Vorschaubilder [" + gThumbDBFile +
                       "] konnte nicht erstellt werden." + kPreviewServiceOff);
        return false;
    }
    gThumbDB = DB_OpenForOneThread(gThumbDBFile);
    if (!gThumbDB) {
        PreviewWarning("Die Datenbank-Datei für die Vorschaubilder konnte nicht geöffnet werden." +
                       kPreviewServiceOff + "\r\r" + DB_ErrorText());
        return false;
    }
    if (!isNew && !HasNoTables(gThumbDB)) return true;

    const std::string path = gBinDir + DB_THUMBS_INIT_FILE;
    std::string script;
    std::string failure;
    switch (ReadCreateTableScript(path, script)) {
    case ScriptFile::Missing: failure = "Die Datei [" + path + "] fehlt."; break;
    case ScriptFile::Unreadable: failure = "Die Datei [" + path + "] konnte nicht gelesen werden."; break;
    case ScriptFile::Read:
        if (!DB_RunScript(gThumbDB, script)) failure = DB_ErrorText();
        break;
    }
    if (failure.empty()) return true;
    PreviewWarning("Die Datenbank-Datei für die Vorschaubilder konnte nicht initialisiert werden." +
                   kPreviewServiceOff + "\r\r" + failure);
    return false;
}

bool sChangesCanBeKept = true;

// A database whose changes cannot be kept is named once at the start, before anything is typed: its
// file must be writable, and its folder too, where SQLite writes the journal of every change.
void WarnWhenChangesCannotBeKept(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    std::string text;
    if (faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        text = "Die Datenbank-Datei [" + file + "] ist schreibgeschützt.";
    else if (faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        text = "Im Ordner [" + folder + "] der Datenbank-Datei können keine Dateien angelegt werden.";
    sChangesCanBeKept = text.empty();
    if (text.empty()) return;
    gui::MessageRequester("Warnung", text + " Änderungen können nicht gespeichert werden!",
                          gui::MB_OK | gui::MB_ICONWARNING);
}

// Ends an unusable start: gDB is closed before the caller ends the program.
OpenDatabasesResult CloseMainDatabase(OpenDatabasesResult result) {
    DB_Close(gDB);
    gDB = 0;
    return result;
}

}  // namespace

bool DatabaseChangesCanBeKept() { return sChangesCanBeKept; }

bool InitDatabaseSchema() {
    const std::string path = gBinDir + DB_INIT_FILE;
    const std::string consequence = "Durch das Fehlen dieser Datei kann die Datenbank nicht initialisiert werden.";
    std::string script;
    switch (ReadCreateTableScript(path, script)) {
    case ScriptFile::Missing:
        gui::MessageRequester("Fehler",
                              "Die SQL Init Datei [" + path + "] konnte nicht gefunden werden. " + consequence,
                              gui::MB_OK | gui::MB_ICONERROR);
        return false;
    case ScriptFile::Unreadable:
        gui::MessageRequester("Fehler", "Die SQL Init Datei konnte nicht gelesen werden. " + consequence,
                              gui::MB_OK | gui::MB_ICONERROR);
        return false;
    case ScriptFile::Read: break;
    }
    // The version comes from the structure file: a database made here must not later be taken for an
    // older one by the update check, nor for a newer one.
    const std::string structureFile = gBinDir + DBUPDATE_STRUCTURE_FILE;
    std::string why;
    const int64_t version = DBUpdate_StructureFileVersion(structureFile, why);
    if (version <= 0) {
        gui::MessageRequester("Fehler",
                              "Die SQL Update Datei [" + structureFile +
                                  "] fehlt oder ist beschädigt; sie nennt die Version der Datenbank. " + consequence +
                                  "\r" + why,
                              gui::MB_OK | gui::MB_ICONERROR);
        return false;
    }
    script += "INSERT INTO Settings (set_name, set_value) VALUES ('DB_VERSION', '" + std::to_string(version) + "');";
    // One transaction: a failure leaves the file without tables, so the next start initialises it again.
    if (DB_RunScript(gDB, script)) return true;
    gui::MessageRequester("DB Fehler",
                          "Bei der Initialiserung der Datenbank-Tabellen sind folgende Fehler aufgetreten: \r" +
                              DB_ErrorText() + " [" + DB_ScriptFailedStatement() + "]\r" +
                              "Von einer Nutzung der Software wird abgeraten!",
                          gui::MB_OK | gui::MB_ICONERROR);
    return false;
}

OpenDatabasesResult OpenDatabases() {
    bool mainIsNew = FileSize(gDBFile) == 0;
    if (mainIsNew && !DB_CreateFile(gDBFile)) {
        gui::MessageRequester("Fehler", "Die Datenbank-Datei [" + gDBFile + "] konnte nicht erstellt werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return OpenDatabasesResult::MainUnusable;
    }
    gDB = DB_OpenForOneThread(gDBFile);
    if (!gDB) {
        DB_ShowError("Die Datenbank konnte nicht geöffnet werden!");
        return OpenDatabasesResult::MainUnusable;
    }
    gOpenedDBFile = gDBFile;
    // A file without tables is one whose initialisation was rolled back: it is initialised again.
    if (mainIsNew || HasNoTables(gDB)) {
        // The program cannot work without its tables.
        if (!InitDatabaseSchema()) return CloseMainDatabase(OpenDatabasesResult::SchemaFailed);
    } else {
        switch (CheckDatabaseUpdate(gDB, gDBFile, gBinDir + DBUPDATE_STRUCTURE_FILE)) {
        case DbUpdateResult::UpToDate:
        case DbUpdateResult::Updated: break;
        case DbUpdateResult::Declined: return CloseMainDatabase(OpenDatabasesResult::UpdateDeclined);
        case DbUpdateResult::StructureFileUnusable:
        case DbUpdateResult::Failed: return CloseMainDatabase(OpenDatabasesResult::UpdateCheckFailed);
        }
    }

    WarnWhenChangesCannotBeKept(gDBFile);
    CreateDatabaseIndexes(gDB);
    if (!OpenPreviewDatabase()) gThumbnailService = 0;
    else BindThumbnailFile(gDB, gThumbDB);

    if (gThumbnailService == 1) {
        gPreviewThreadThumbDB = DB_OpenForOneThread(gThumbDBFile);
        gPreviewThreadDB = DB_OpenForOneThread(gDBFile);
    }

    DB_CacheColumnCount("Dok_Archiv");
    DB_CacheColumnCount("Rechnungen");
    DB_CacheColumnCount("mahnungen");
    return OpenDatabasesResult::Ready;
}

bool PreviewWorkerConnectionsOpen() { return gThumbnailService == 1 && gPreviewThreadThumbDB && gPreviewThreadDB; }

namespace {

constexpr const char* kThumbKeySetting = "THUMB_DB_KEY";

std::string RandomKey() {
    unsigned char bytes[16] = {};
    std::ifstream random("/dev/urandom", std::ios::binary);
    if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return "";
    static const char kHex[] = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : bytes) {
        key += kHex[byte >> 4];
        key += kHex[byte & 15];
    }
    return key;
}

// The first column of the first row; "" when none or on failure (failed set then).
std::string FirstText(DbHandle db, const std::string& sql, const DbParams& params, bool& failed) {
    failed = !DB_Query(db, sql, params);
    if (failed) return "";
    std::string text;
    if (DB_NextRow(db)) text = DB_GetText(db, 0);
    failed = DB_QueryFailed(db);
    DB_Finish(db);
    return text;
}

// The main database's key, made and stored when it has none; "" when it cannot be had.
std::string MainDatabaseKey(DbHandle mainDb) {
    bool failed = false;
    std::string key = FirstText(mainDb, "SELECT set_value FROM Settings WHERE set_name=? ORDER BY ID LIMIT 1;",
                                {std::string(kThumbKeySetting)}, failed);
    if (failed || !key.empty()) return key;
    key = RandomKey();
    if (key.empty() || !DB_Update(mainDb, "INSERT INTO Settings (set_name, set_value) VALUES (?, ?);",
                                  {std::string(kThumbKeySetting), key}))
        return "";
    return key;
}

}  // namespace

void BindThumbnailFile(DbHandle mainDb, DbHandle thumbDb) {
    if (!mainDb || !thumbDb) return;
    const std::string key = MainDatabaseKey(mainDb);
    if (key.empty()) return;
    if (!DB_Update(thumbDb, "CREATE TABLE IF NOT EXISTS thumb_owner (db_key TEXT);")) return;
    bool failed = false;
    const std::string owner = FirstText(thumbDb, "SELECT db_key FROM thumb_owner LIMIT 1;", {}, failed);
    if (failed || owner == key) return;
    if (!DB_Begin(thumbDb)) return;
    // Previews of another database's documents would show under this database's IDs.
    const bool done = (owner.empty() || DB_Update(thumbDb, "DELETE FROM archiv_preview_data;")) &&
                      DB_Update(thumbDb, "DELETE FROM thumb_owner;") &&
                      DB_Update(thumbDb, "INSERT INTO thumb_owner (db_key) VALUES (?);", {key}) && DB_Commit(thumbDb);
    if (!done) DB_Rollback(thumbDb);
}

void CreateDatabaseIndexes(DbHandle db) {
    static const char* const kIndexes[] = {
        "CREATE INDEX IF NOT EXISTS dok_archiv_kundenID ON Dok_Archiv (kundenID);",
        "CREATE INDEX IF NOT EXISTS dok_archiv_projID ON Dok_Archiv (projID);",
        "CREATE INDEX IF NOT EXISTS dok_archiv_projAktenID ON Dok_Archiv (projAktenID);",
        "CREATE INDEX IF NOT EXISTS dok_archiv_kundenAktenID ON Dok_Archiv (kundenAktenID);",
        "CREATE INDEX IF NOT EXISTS dok_archiv_subArchivID ON Dok_Archiv (subArchivID);",
        "CREATE INDEX IF NOT EXISTS user_archive_link_archiveID ON user_archive_link (archiveID);",
        "CREATE INDEX IF NOT EXISTS rechnungen_re_datum ON Rechnungen (re_datum);",
        "CREATE INDEX IF NOT EXISTS mahnungen_reID ON mahnungen (reID);",
        "CREATE INDEX IF NOT EXISTS rechnung_pos_reID ON Rechnung_Pos (reID);",
        "CREATE INDEX IF NOT EXISTS rechnung_pos_warenID ON Rechnung_Pos (warenID);",
        "CREATE INDEX IF NOT EXISTS angebote_data_angebotID ON Angebote_data (angebotID);",
        "CREATE INDEX IF NOT EXISTS rechnungen_in_datumISO ON Rechnungen_In (datumISO);",
    };
    // Only speed depends on them: a failure (a read-only file, say) leaves the program working.
    for (const char* sql : kIndexes) DB_Update(db, sql);
}

void CloseDatabases() {
    for (DbHandle* db : {&gPreviewThreadDB, &gPreviewThreadThumbDB, &gThumbDB, &gDB}) {
        DB_Close(*db);
        *db = 0;
    }
}
