// The mail cache: one SQLite file per account beside the main database.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "core/db.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/gui/gui_requester.h"

// Keeps one account's mails, attachment names and sizes, inline pictures and folder list in an
// SQLite file of its own. OpenMailCache puts the file of one account behind the shared handle
// gMailDB, creating it or adding tables as needed; LoadCachedMails then reads through that handle,
// for the folder in gCurrentMailFolder, into the account's lists in memory. The storing functions
// and the validity check take their handle as a parameter instead. Changes that span several
// tables run inside a savepoint, so they take effect as a whole or are rolled back.
std::string gCurrentMailFolder;

namespace {

// IF NOT EXISTS lets these run again on a filled file. Attachements holds names and sizes without
// the contents. The sign of Mails.adrID carries meaning: positive is a link by mail address,
// negative a link by domain, 0 no link.
const char* const kCacheTables[] = {
    "CREATE TABLE IF NOT EXISTS Mails (ID INTEGER PRIMARY KEY AUTOINCREMENT, accountID INT, UID INT, accountFolder "
    "VARCHAR(64), from_name VARCHAR(256), from_email VARCHAR(256), subject VARCHAR(256), datum VARCHAR(64), size INT, "
    "numAttachements INT, seen INT, bodyHTML TEXT, bodyPLAIN TEXT, answered INT, adrID INT);",
    "CREATE TABLE IF NOT EXISTS Attachements (ID INTEGER PRIMARY KEY AUTOINCREMENT, accountID INT, MailUID INT, "
    "accountFolder VARCHAR(64), name VARCHAR(256), size INT);",
    "CREATE TABLE IF NOT EXISTS Folders (ID INTEGER PRIMARY KEY AUTOINCREMENT, accountID INT, name VARCHAR(64));",
};
// Large pages for a new file: a mail's bodies fit in one page instead of a chain of overflow pages,
// which halves the writing of a first synchronisation. An existing file keeps its page size.
const char* const kCachePageSize = "PRAGMA page_size=65536;";
// The indexes are not UNIQUE, so the database itself accepts a mail twice; StoreMailBatch has to
// keep duplicates out. In FolderState the folder is the primary key, which is what lets INSERT OR
// REPLACE overwrite the row of a folder.
const char* const kCacheExtras[] = {
    "CREATE INDEX IF NOT EXISTS Mails_folder_uid ON Mails (accountFolder, UID);",
    "CREATE INDEX IF NOT EXISTS Attachements_folder_uid ON Attachements (accountFolder, MailUID);",
    // The UIDVALIDITY each folder had when its mails were stored.
    "CREATE TABLE IF NOT EXISTS FolderState (accountFolder TEXT PRIMARY KEY, uidValidity INT);",
    // The parts a mail shows in its HTML as "cid:" pictures.
    "CREATE TABLE IF NOT EXISTS InlineParts (ID INTEGER PRIMARY KEY AUTOINCREMENT, accountID INT, MailUID INT, "
    "accountFolder VARCHAR(64), contentId TEXT, mimeType TEXT, bytes BLOB);",
    "CREATE INDEX IF NOT EXISTS InlineParts_folder_uid ON InlineParts (accountFolder, MailUID);",
};

void ErrorBox(const std::string& title, const std::string& text) {
    gui::MessageRequester(title, text, gui::MB_OK | gui::MB_ICONERROR);
}

}  // namespace

// An empty file counts as absent: CreateMailCache makes a file of zero bytes before SQLite writes
// to it, and one left in that state has to be created anew.
int MailCacheExists(int64_t accountID) {
    struct stat st {};
    if (stat(MailCachePath(accountID).c_str(), &st) != 0) return 0;
    return st.st_size >= 1 ? 1 : 0;
}

// Runs every statement even after one has failed, so one refused index does not hold back the
// others. The result is false if any failed, and error holds the text of the first failure.
bool EnsureMailCacheTables(DbHandle db, std::string& error) {
    // SQLite takes a page size only while the file has no content, so this has to come before the
    // first CREATE TABLE.
    DB_Update(db, kCachePageSize);
    bool ok = true;
    for (const char* sql : kCacheTables)
        if (!DB_Update(db, sql)) {
            if (ok) error = DB_ErrorText();
            ok = false;
        }
    for (const char* sql : kCacheExtras)
        if (!DB_Update(db, sql)) {
            if (ok) error = DB_ErrorText();
            ok = false;
        }
    return ok;
}

// Expects that nothing worth keeping lies at the path, since the file is truncated. OpenMailCache
// calls it just for a missing or empty file. Returns 1 with the file complete and closed, or 0
// after a message.
int CreateMailCache(int64_t accountID) {
    const std::string path = MailCachePath(accountID);
    {
        // Creating the file by hand first gives an unwritable folder a message of its own. The
        // inner block closes the stream before SQLite opens the same path.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            ErrorBox("Fehler", "Die lokale Datenbank für die Speicherung der E-Mails konnte im Verzeichnis " +
                                   OpenedDatabaseFolder() + " nicht angelegt werden!");
            return 0;
        }
    }
    DbHandle db = DB_Open(path);
    if (db == 0) {
        ErrorBox("DB Fehler", "Die Datenbank zur Speicherung der E-Mails konnte nicht geöffnet werden!\r\r" + DB_ErrorText());
        // A file left behind here would stand in the way of a clean retry, so the next opening
        // starts from nothing.
        std::remove(path.c_str());
        return 0;
    }
    DB_Update(db, kCachePageSize);
    int failures = 0;
    for (const char* sql : kCacheTables)
        if (!DB_Update(db, sql)) {
            ErrorBox("DB Fehler", "Fehler beim Erstellen der Datenbanktabelle!\r\r" + DB_ErrorText());
            ++failures;
        }
    std::string error;
    // The base tables exist by now, so their statements do nothing this time; the call adds the
    // indexes and the later tables.
    if (failures == 0 && !EnsureMailCacheTables(db, error)) {
        ErrorBox("DB Fehler", "Fehler beim Erstellen der Datenbanktabelle!\r\r" + error);
        ++failures;
    }
    DB_Close(db);
    if (failures > 0) {
        // A half-built file has a size above zero and would pass MailCacheExists at the next
        // opening. The handle is closed before the file goes.
        std::remove(path.c_str());
        return 0;
    }
    return 1;
}

// The handle is set to 0 because the other functions test it for that value; a second call
// therefore does nothing.
void CloseMailCache() {
    if (gMailDB != 0) DB_Close(gMailDB);
    gMailDB = 0;
}

// The previous cache is closed before anything can fail, so after a return of 0 no cache is open,
// rather than that of another account.
int OpenMailCache(int64_t accountID) {
    CloseMailCache();
    if (!MailCacheExists(accountID) && !CreateMailCache(accountID)) return 0;
    gMailDB = DB_Open(MailCachePath(accountID));
    if (gMailDB == 0) {
        ErrorBox("DB Fehler", "Die Datenbank zur Speicherung der E-Mails konnte nicht verbunden werden!\r\r" + DB_ErrorText());
        return 0;
    }
    std::string error;
    EnsureMailCacheTables(gMailDB, error);   // a cache of an older version gains its indexes
    return 1;
}

// Returns 0 both without a handle and when the query fails, so a caller can't tell these cases
// apart by the result. No filter on the account is needed, as each account has its own file.
int64_t GetMaxCachedUID(DbHandle db, const std::string& folder) {
    if (db == 0) return 0;
    int64_t uid = 0;
    if (DB_Query(db, "SELECT MAX(UID) FROM Mails WHERE accountFolder=?;", {folder})) {
        if (DB_NextRow(db)) uid = DB_GetInt(db, 0);
        DB_Finish(db);
    }
    return uid;
}

// In IMAP a changed UIDVALIDITY means that the old UIDs no longer name the same mails. With 7
// stored and 9 given, the folder's rows are deleted and 9 is recorded; with 7 given, nothing is
// written. False means that error is set.
bool CheckFolderValidity(DbHandle db, const std::string& folder, int64_t uidValidity, std::string& error) {
    // Stands for "no row"; a UIDVALIDITY is a positive number and can't collide with it.
    int64_t stored = -1;
    if (!DB_Query(db, "SELECT uidValidity FROM FolderState WHERE accountFolder=?;", {folder})) {
        error = DB_ErrorText();
        return false;
    }
    if (DB_NextRow(db)) stored = DB_GetInt(db, 0);
    DB_Finish(db);
    if (stored == uidValidity) return true;
    // Deletion and new number belong together: the new number beside old rows would make stale
    // UIDs look current at the next check.
    if (!DB_BeginSavepoint(db, "mail_validity")) {
        error = DB_ErrorText();
        return false;
    }
    // A cache written before the state was kept has no row: its mails count as of the current validity.
    bool ok = true;
    if (stored != -1) {
        ok = DB_Update(db, "DELETE FROM Mails WHERE accountFolder=?;", {folder}) &&
             DB_Update(db, "DELETE FROM Attachements WHERE accountFolder=?;", {folder}) &&
             DB_Update(db, "DELETE FROM InlineParts WHERE accountFolder=?;", {folder});
    }
    ok = ok && DB_Update(db, "INSERT OR REPLACE INTO FolderState (accountFolder, uidValidity) VALUES (?, ?);",
                         {folder, uidValidity});
    if (!ok || !DB_ReleaseSavepoint(db, "mail_validity")) {
        // The text is taken before the rollback, which is a database call of its own.
        error = DB_ErrorText();
        DB_RollbackSavepoint(db, "mail_validity");
        return false;
    }
    return true;
}

namespace {

// Rows per INSERT: one statement carries many mails, far below every limit on bound parameters.
constexpr size_t kRowsPerInsert = 50;

// "INSERT INTO table (columns) VALUES (?, ...), ..." for rows rows of width parameters.
std::string MultiRowInsert(const char* head, size_t width, size_t rows) {
    // A width of 2 and 2 rows give " VALUES (?, ?), (?, ?);" after the head. The width has to
    // equal the number of columns in the head, and rows has to be at least 1.
    std::string row = "(";
    for (size_t i = 0; i < width; ++i) row += i == 0 ? "?" : ", ?";
    row += ")";
    std::string sql = head;
    for (size_t i = 0; i < rows; ++i) sql += (i == 0 ? " VALUES " : ", ") + row;
    return sql + ";";
}

// The (folder, UID) pairs of the mails that are stored already.
bool StoredKeys(DbHandle db, const std::vector<MailData>& mails, std::set<std::pair<std::string, int64_t>>& keys) {
    // One range query per folder replaces one query per mail. UIDs 12, 40 and 15 ask for 12 to 40;
    // stored UIDs in between that are not in the batch do no harm, as the keys serve only to
    // exclude.
    std::map<std::string, std::pair<int64_t, int64_t>> ranges;   // folder -> lowest and highest UID
    for (const MailData& mail : mails) {
        auto [it, added] = ranges.emplace(mail.accountFolder, std::make_pair(mail.UID, mail.UID));
        if (!added) {
            it->second.first = std::min(it->second.first, mail.UID);
            it->second.second = std::max(it->second.second, mail.UID);
        }
    }
    for (const auto& [folder, range] : ranges) {
        if (!DB_Query(db, "SELECT UID FROM Mails WHERE accountFolder=? AND UID BETWEEN ? AND ?;",
                      {folder, range.first, range.second}))
            return false;
        while (DB_NextRow(db)) keys.emplace(folder, DB_GetInt(db, 0));
        // The loop ends on an error as well as after the last row. Taking an error for the end
        // would make stored mails look new and store them twice.
        const bool failed = DB_QueryFailed(db);
        DB_Finish(db);
        if (failed) return false;
    }
    return true;
}

}  // namespace

// Returns how many mails were new, 0 if none were, or -1 with error set and nothing of the batch
// stored. The batch is taken by value because its bodies are moved out while storing.
int64_t StoreMailBatch(DbHandle db, int64_t accountID, std::vector<MailData> mails, std::string& error) {
    if (mails.empty()) return 0;
    if (!DB_BeginSavepoint(db, "mail_batch")) {
        error = DB_ErrorText();
        return -1;
    }
    // A (folder, UID) stored before, or twice in the batch, is stored once.
    std::set<std::pair<std::string, int64_t>> keys;
    bool ok = StoredKeys(db, mails, keys);
    // Points into mails, which must therefore not grow or shrink until the end of the function.
    std::vector<MailData*> fresh;
    if (ok)
        for (MailData& mail : mails)
            if (keys.emplace(mail.accountFolder, mail.UID).second) fresh.push_back(&mail);

    // Many rows per statement: preparing one statement per mail cost more than storing it.
    for (size_t from = 0; ok && from < fresh.size(); from += kRowsPerInsert) {
        // The last statement takes the remainder: 120 new mails go in as 50, 50 and 20.
        const size_t rows = std::min(kRowsPerInsert, fresh.size() - from);
        DbParams params;
        // 14 is the number of columns in the INSERT below, so a full statement binds 50 * 14 = 700
        // values.
        params.reserve(rows * 14);
        for (size_t i = from; i < from + rows; ++i) {
            MailData& mail = *fresh[i];
            // Packs the kind of link into the sign: address 12 linked by domain alone is stored as
            // -12, and as 12 if the mail address matched too. LoadCachedMails undoes this.
            const int64_t adrID =
                mail.adrID > 0 && mail.linkByDomain == 1 && mail.linkByEmail == 0 ? -mail.adrID : mail.adrID;
            // The values have to follow the column order of the INSERT. Elements of an initializer
            // list can only be copied out, which is why the two bodies stay outside it.
            for (DbValue value : {DbValue(accountID), DbValue(mail.UID), DbValue(mail.accountFolder), DbValue(mail.from_name),
                                  DbValue(mail.from_email), DbValue(mail.subject), DbValue(mail.datum), DbValue(mail.size),
                                  DbValue(mail.numAttachements), DbValue(mail.seen)})
                params.push_back(std::move(value));
            params.emplace_back(std::move(mail.bodyHTML));   // the bodies are large: moved, not copied
            params.emplace_back(std::move(mail.bodyPLAIN));
            params.emplace_back(mail.answered);
            params.emplace_back(adrID);
        }
        ok = DB_Update(db,
                       MultiRowInsert("INSERT INTO Mails (accountID, UID, accountFolder, from_name, from_email, subject, "
                                      "datum, size, numAttachements, seen, bodyHTML, bodyPLAIN, answered, adrID)",
                                      14, rows),
                       params);
    }
    // Flattened across mails so that one statement can carry the attachments of several. Only the
    // bodies were moved out above; UID, folder and attachments are still intact.
    std::vector<std::pair<const MailData*, const MailAttachementData*>> attachments;
    for (const MailData* mail : fresh)
        for (const MailAttachementData& attachment : mail->attachements) attachments.emplace_back(mail, &attachment);
    for (size_t from = 0; ok && from < attachments.size(); from += kRowsPerInsert) {
        const size_t rows = std::min(kRowsPerInsert, attachments.size() - from);
        DbParams params;
        params.reserve(rows * 5);
        for (size_t i = from; i < from + rows; ++i) {
            const auto& [mail, attachment] = attachments[i];
            for (DbValue value : {DbValue(accountID), DbValue(mail->UID), DbValue(mail->accountFolder),
                                  DbValue(attachment->name), DbValue(attachment->size)})
                params.push_back(std::move(value));
        }
        ok = DB_Update(db, MultiRowInsert("INSERT INTO Attachements (accountID, MailUID, accountFolder, name, size)", 5, rows),
                       params);
    }
    // Each part in a statement of its own: pictures are large.
    for (const MailData* mail : fresh)
        for (const maillib::MailInlinePart& part : mail->inlineParts) {
            // Leaves just the inner loop; for the remaining mails the same test stops at their
            // first part, so nothing more is written after a failure.
            if (!ok) break;
            ok = DB_Update(db,
                           "INSERT INTO InlineParts (accountID, MailUID, accountFolder, contentId, mimeType, bytes) "
                           "VALUES (?, ?, ?, ?, ?, ?);",
                           {accountID, mail->UID, mail->accountFolder, part.contentId, part.mimeType,
                            DbBlob{std::vector<uint8_t>(part.bytes.begin(), part.bytes.end())}});
        }
    // A release that fails counts like a failed insert: mails, attachments and inline parts are
    // all rolled back.
    if (!ok || !DB_ReleaseSavepoint(db, "mail_batch")) {
        error = DB_ErrorText();
        DB_RollbackSavepoint(db, "mail_batch");
        return -1;
    }
    return static_cast<int64_t>(fresh.size());
}

// An ID of 0 marks a folder not stored yet. The new ID is written back into the caller's list, so
// a second call skips that folder, while one whose insert failed keeps 0 and is tried again.
void StoreMailFolders(DbHandle db, int64_t accountID, std::vector<MailFolderData>& folders) {
    for (MailFolderData& folder : folders) {
        if (folder.ID != 0) continue;
        if (DB_Update(db, "INSERT INTO Folders (accountID, name) VALUES (?, ?);", {accountID, folder.name}))
            folder.ID = DB_LastInsertID(db);
    }
}

// The result is 0 on every path, so it says nothing about success; the outcome lies in the
// account's lists and in the messages shown.
int LoadCachedMails(int64_t accountID, int loadMails, int reloadFolders) {
    if (gMailDB == 0) {
        ErrorBox("Fehler", "Keine Verbindung zur Datenbank!");
        return 0;
    }
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) {
        ErrorBox("Fehler", "Der Mail-Account konnte nicht initialisiert werden!");
        return 0;
    }
    if (reloadFolders == 1) {
        account->folders.clear();
        if (!DB_Query(gMailDB, "SELECT ID, accountID, name FROM Folders WHERE accountID=? ORDER BY ID ASC;", {accountID})) {
            ErrorBox("DB Fehler", "Die E-Mail-Ordner Daten konnten nicht geladen werden!\r\r" + DB_ErrorText());
            return 0;
        }
        while (DB_NextRow(gMailDB)) {
            MailFolderData folder;
            folder.ID = DB_GetInt(gMailDB, 0);
            folder.accountID = DB_GetInt(gMailDB, 1);
            folder.name = DB_GetText(gMailDB, 2);
            account->folders.push_back(folder);
        }
        DB_Finish(gMailDB);
    }
    // Looked up after the reload, which replaces the elements of the list. It stays null if the
    // folder is not listed; the mails are then loaded without being counted.
    MailFolderData* onView = nullptr;
    for (MailFolderData& folder : account->folders)
        if (folder.name == gCurrentMailFolder) onView = &folder;
    if (onView) onView->mailCount = 0;
    if (loadMails != 1) return 0;

    // Invalidates pointers to mails held elsewhere; OpenMailAttachment copies its attachment list
    // for this reason.
    account->mails.clear();
    // The inner SELECT picks the 1000 rows stored last by ID alone, so the large bodies are read
    // just for those. The order is that of storing, not of the mail's date.
    if (!DB_Query(gMailDB,
                  "SELECT ID, accountID, UID, accountFolder, from_name, from_email, subject, datum, size, numAttachements, "
                  "seen, bodyHTML, bodyPLAIN, answered, adrID FROM Mails WHERE ID IN (SELECT ID FROM Mails WHERE "
                  "accountFolder=? AND accountID=? ORDER BY ID DESC LIMIT 1000) ORDER BY ID DESC;",
                  {gCurrentMailFolder, accountID})) {
        ErrorBox("DB Fehler", "Die E-Mail Daten konnten nicht geladen werden!\r\r" + DB_ErrorText());
        return 0;
    }
    // Holds positions rather than pointers, as the vector moves its elements when it grows.
    std::map<int64_t, size_t> byUID;
    while (DB_NextRow(gMailDB)) {
        MailData mail;
        mail.ID = DB_GetInt(gMailDB, 0);
        mail.accountID = DB_GetInt(gMailDB, 1);
        mail.UID = DB_GetInt(gMailDB, 2);
        mail.accountFolder = DB_GetText(gMailDB, 3);
        mail.from_name = DB_GetText(gMailDB, 4);
        mail.from_email = DB_GetText(gMailDB, 5);
        mail.subject = DB_GetText(gMailDB, 6);
        mail.datum = DB_GetText(gMailDB, 7);
        mail.size = DB_GetInt(gMailDB, 8);
        mail.numAttachements = DB_GetInt(gMailDB, 9);
        mail.seen = DB_GetInt(gMailDB, 10);
        mail.bodyHTML = DB_GetText(gMailDB, 11);
        mail.bodyPLAIN = DB_GetText(gMailDB, 12);
        mail.answered = DB_GetInt(gMailDB, 13);
        const int64_t adrID = DB_GetInt(gMailDB, 14);
        // A stored -12 becomes address 12 with linkByDomain set, 12 becomes address 12 with
        // linkByEmail set, and 0 sets neither.
        mail.adrID = adrID < 0 ? -adrID : adrID;
        mail.linkByEmail = adrID > 0 ? 1 : 0;
        mail.linkByDomain = adrID < 0 ? 1 : 0;
        // Before the push_back the size equals the position the mail is about to get, and the UID
        // is read while the mail is still whole.
        byUID.emplace(mail.UID, account->mails.size());
        account->mails.push_back(std::move(mail));
        if (onView) ++onView->mailCount;
    }
    DB_Finish(gMailDB);
    if (account->mails.empty()) return 0;
    // Mails come in the order of their IDs, which need not follow the UIDs, so the lowest is
    // searched for. It spares reading attachments of mails below the loaded range.
    int64_t lowestUID = account->mails.front().UID;
    for (const MailData& mail : account->mails) lowestUID = std::min(lowestUID, mail.UID);
    if (DB_Query(gMailDB,
                 "SELECT ID, MailUID, name, size FROM Attachements WHERE accountFolder=? AND MailUID >= ? ORDER BY ID;",
                 {gCurrentMailFolder, lowestUID})) {
        while (DB_NextRow(gMailDB)) {
            auto it = byUID.find(DB_GetInt(gMailDB, 1));
            // A mail beyond the 1000 loaded can still have a UID above the lowest one; its
            // attachments are passed over.
            if (it == byUID.end()) continue;
            MailAttachementData attachment;
            attachment.ID = DB_GetInt(gMailDB, 0);
            attachment.name = DB_GetText(gMailDB, 2);
            attachment.size = DB_GetInt(gMailDB, 3);
            // ORDER BY ID keeps the order in which StoreMailBatch wrote them, and FindAttachment
            // relies on it when it equates list positions.
            account->mails[it->second].attachements.push_back(attachment);
        }
        DB_Finish(gMailDB);
    }
    return 0;
}
