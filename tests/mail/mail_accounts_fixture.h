// A main database made by the init file, with the data folder and the opened database's path (where
// the mail key and the caches lie) pointing into its temporary folder, and an empty account list.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "core/db.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/password_crypto.h"
#include "users/rights.h"
#include "../users/user_database.h"

// Long enough for a handshake with the local servers on a busy machine; tests of time-outs set less.
constexpr int kMailTestTimeoutSeconds = 30;

class MailAccountDatabase : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        if (HasFatalFailure()) return;
        oldDataDir_ = gDataDir;
        oldDBFile_ = gDBFile;
        oldOpenedDBFile_ = gOpenedDBFile;
        gDataDir = dir_ + "/";
        gDBFile = gOpenedDBFile = dir_ + "/main.db";
        gMailAccountList.clear();
        gNutzerID = 0;
        gNutzerverwaltungAktiv = 0;
        gMailTimeoutSeconds = kMailTestTimeoutSeconds;
    }
    void TearDown() override {
        gMailAccountList.clear();
        gNutzerID = 0;
        gNutzerverwaltungAktiv = 0;
        gNutzerRechte.clear();
        gDataDir = oldDataDir_;
        gDBFile = oldDBFile_;
        gOpenedDBFile = oldOpenedDBFile_;
        InitScriptDatabase::TearDown();
    }
    // A row as an older version stored it: passwords in the clear.
    int64_t InsertAccount(const std::string& name, const std::string& pass, int64_t useSMTP, int64_t isActive,
                          const std::string& smtpPass = "smtp-pw") {
        EXPECT_TRUE(DB_Update(gDB,
                              "INSERT INTO mail_accounts (name, imap_server, imap_port, login, pass, useSSL, altInboxName, "
                              "altOutBoxName, isActive, useSMTP, SMTPHost, SMTPUser, SMTPPass, SMTPPort, SMTPSSL, SMTPTLS, "
                              "SMTPDisplayName, HTMLTemplateFile, HTMLTemplateFileResponse, copy2imap) VALUES "
                              "(?, 'localhost', 10993, ?, ?, 1, 'INBOX', 'Sent', ?, ?, 'localhost', 'testuser', ?, 10465, "
                              "1, 0, 'Test', ?, '', 0);",
                              {name, name + "@example.org", pass, isActive, useSMTP, smtpPass, "/vorlagen/" + name + ".html"}))
            << DB_ErrorText();
        return DB_LastInsertID(gDB);
    }
    void LinkUser(int64_t accountID, int64_t userID) {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO LinkTbl_MailAccountUserID (mailAccountID, userID) VALUES (?, ?);",
                              {accountID, userID}));
    }
    std::string StoredText(int64_t accountID, const std::string& column) {
        std::string value;
        if (DB_Query(gDB, "SELECT " + column + " FROM mail_accounts WHERE ID=?;", {accountID})) {
            if (DB_NextRow(gDB)) value = DB_GetText(gDB, 0);
            DB_Finish(gDB);
        }
        return value;
    }
    int64_t CountRows(const std::string& sql, const DbParams& params = {}) {
        int64_t n = -1;
        if (DB_Query(gDB, sql, params)) {
            if (DB_NextRow(gDB)) n = DB_GetInt(gDB, 0);
            DB_Finish(gDB);
        }
        return n;
    }
    std::string oldDataDir_;
    std::string oldDBFile_;
    std::string oldOpenedDBFile_;
};

// The value as an older version stored it: encrypted under a key of its own, which then lies in the
// data folder as "mail.key", as it did there (a folder that has a key keeps its own).
inline std::string UnderOlderKey(const std::string& clear, const std::string& dataFolder) {
    const std::string opened = gOpenedDBFile;
    gOpenedDBFile = dataFolder + "older";
    std::string stored, reason;
    EXPECT_TRUE(EncryptPassword(clear, stored, reason)) << reason;
    if (std::filesystem::exists(dataFolder + "mail.key")) std::filesystem::remove(MailKeyPath());
    else std::filesystem::rename(MailKeyPath(), dataFolder + "mail.key");
    gOpenedDBFile = opened;
    return stored;
}

// A value that no key reads any more: its key is gone.
inline std::string UnderLostKey(const std::string& clear, const std::string& scratchFolder) {
    std::filesystem::create_directories(scratchFolder);
    const std::string stored = UnderOlderKey(clear, scratchFolder);
    std::filesystem::remove(scratchFolder + "mail.key");
    return stored;
}
