// An account on the local test IMAP server with its cache beside the fixture's main database, and
// helpers to look at the server's state behind the program's back.
#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../support/file_bytes.h"
#include "../support/gui_wait.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/settings.h"
#include "core/numbers/main_window.h"
#include "mail/mail_cache.h"
#include "mail_accounts_fixture.h"
#include "mail_env.h"
#include <chrono>
#include <thread>
#include "platform/gui/gui_core.h"

// A page sync against the local server, on a busy machine.
constexpr int kSyncBoundMs = 60000;

// The private folders the mail actions and the sending write into the program's temporary folder.
inline std::set<std::string> MailWorkFolders() {
    std::set<std::string> folders;
    const std::filesystem::path root = gTempDir.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(gTempDir);
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path().filename().string().rfind("orvane-mail-", 0) == 0) folders.insert(entry.path().string());
    return folders;
}

// A document of the archive: its address, its name, its stored name and its stored bytes.
struct ArchivedDocument {
    int64_t adrID = 0;
    std::string name;
    std::string storedName;
    std::string bytes;
};

// The archive's documents after the one with that ID, oldest first.
inline std::vector<ArchivedDocument> ArchivedAfter(int64_t docID) {
    std::vector<ArchivedDocument> documents;
    std::vector<int64_t> ids;
    EXPECT_TRUE(DB_Query(gDB, "SELECT ID, kundenID, datei_name, archiv_name FROM Dok_Archiv WHERE ID>? ORDER BY ID;",
                         {docID}));
    while (DB_NextRow(gDB)) {
        ids.push_back(DB_GetInt(gDB, 0));
        documents.push_back({DB_GetInt(gDB, 1), DB_GetText(gDB, 2), DB_GetText(gDB, 3), ""});
    }
    DB_Finish(gDB);
    for (size_t i = 0; i < ids.size(); ++i) documents[i].bytes = ReadBytes(GetDokumentPath(ids[i], 1));
    return documents;
}

class MailSyncDatabase : public MailAccountDatabase {
protected:
    void SetUp() override {
        MailAccountDatabase::SetUp();
        if (HasFatalFailure()) return;
        gAdressList.clear();
        gCurrentMailFolder.clear();
        gCurrentMailAccountID = 0;
        accountID_ = AddTestAccount("Büro", "secret", 10993);
    }
    void TearDown() override {
        StopMailSync();
        CloseMailCache();
        gCurrentMailFolder.clear();
        gCurrentMailAccountID = 0;
        gAdressList.clear();
        while (gui::WaitWindowEvent(0) != 0) {}   // timer events posted without a main window
        MailAccountDatabase::TearDown();
    }
    int64_t AddTestAccount(const std::string& name, const std::string& password, int port) {
        const int64_t id = InsertAccount(name, password, 0, 1);
        EXPECT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET login='testuser', imap_port=? WHERE ID=?;", {port, id}));
        LoadMailAccountList(1);
        return id;
    }
    MailAccountData& Account() { return *FindMailAccount(accountID_); }

    // The page synchronisation to its end, as the main loop hands it over.
    void SyncPage(const std::string& folder = "") {
        OpenMailAccountView(accountID_, 1, folder);
        WaitUntilPolling("the end of the page sync", [] { return !MailSyncRunning(); }, kSyncBoundMs);
        HandleMailSyncDone(accountID_);
    }

    static maillib::ImapConnection Server(const std::string& folder, bool readOnly = true) {
        std::string error;
        maillib::ImapConnection imap = maillib::ImapConnect(TestImap(), error);
        EXPECT_TRUE(imap) << error;
        if (!imap) return nullptr;
        maillib::ImapFolderInfo info;
        EXPECT_TRUE(maillib::ImapLogin(*imap, error)) << error;
        EXPECT_TRUE(maillib::ImapOpenFolder(*imap, folder, readOnly, info, error)) << error;
        return imap;
    }
    static std::vector<int64_t> Search(const std::string& folder, const std::string& criterion) {
        std::vector<int64_t> uids;
        std::string error;
        if (maillib::ImapConnection imap = Server(folder)) {
            EXPECT_TRUE(maillib::ImapSearchUids(*imap, criterion, uids, error)) << error;
            maillib::ImapLogout(*imap);
        }
        std::sort(uids.begin(), uids.end());
        return uids;
    }
    static void Append(const std::string& folder, const std::string& raw) {
        std::string error;
        if (maillib::ImapConnection imap = Server("INBOX")) {
            EXPECT_TRUE(maillib::ImapAppend(*imap, folder, raw, false, error)) << error;
            maillib::ImapLogout(*imap);
        }
    }
    // Fills the folder up to at least wanted mails of 2 KB each; returns how many it holds.
    static size_t FillWithMassMail(const std::string& folder, size_t wanted) {
        if (Search(folder, "ALL").size() < wanted) {
            maillib::ImapConnection imap = Server("INBOX");
            EXPECT_TRUE(imap);
            if (!imap) return 0;
            std::string error;
            for (size_t i = Search(folder, "ALL").size(); i < wanted; ++i) {
                std::string raw = "From: post@example.org\r\nSubject: Massenpost " + std::to_string(i) + "\r\n\r\n";
                for (int line = 0; line < 26; ++line) raw += std::string(76, 'x') + "\r\n";
                EXPECT_TRUE(maillib::ImapAppend(*imap, folder, raw, false, error)) << error;
            }
            maillib::ImapLogout(*imap);
        }
        return Search(folder, "ALL").size();
    }
    int64_t CachedRows(const std::string& folder) {
        int64_t n = -1;
        if (DB_Query(gMailDB, "SELECT COUNT(*) FROM Mails WHERE accountFolder=?;", {folder})) {
            if (DB_NextRow(gMailDB)) n = DB_GetInt(gMailDB, 0);
            DB_Finish(gMailDB);
        }
        return n;
    }
    static void AddAddress(int64_t id, const std::string& email) {
        AdresseData a;
        a.ID = id;
        a.name = "Adresse " + std::to_string(id);
        a.email = email;
        gAdressList.push_back(a);
    }

    int64_t accountID_ = 0;
};
