// The mail benches' server, folder and account: the local test servers of the mail test kit, a folder
// filled up to the wanted number of mails, and the one account whose cache the synchronisation fills.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/open_databases.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/mail/mail_lib.h"

inline maillib::ServerValues BenchMailServer() {
    maillib::ServerValues server;
    server.host = "localhost";
    server.port = 10993;
    server.login = "testuser";
    server.password = "secret";
    return server;
}

// Logs in, fills folder with mail(n) up to `mails` mails and gives the UIDs of the first `mails`;
// false, with the reason on stderr, when the server fails.
inline bool FillBenchFolder(maillib::ImapConnection& imap, const char* folder, int mails,
                            const std::function<std::string(int)>& mail, std::vector<int64_t>& uids) {
    std::string error;
    imap = maillib::ImapConnect(BenchMailServer(), error);
    maillib::ImapFolderInfo info;
    if (!imap || !maillib::ImapLogin(*imap, error) || !maillib::ImapOpenFolder(*imap, folder, false, info, error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return false;
    }
    for (int64_t n = info.exists; n < mails; ++n)
        if (!maillib::ImapAppend(*imap, folder, mail(static_cast<int>(n)), true, error)) {
            std::fprintf(stderr, "append: %s\n", error.c_str());
            return false;
        }
    if (!maillib::ImapOpenFolder(*imap, folder, true, info, error) || !maillib::ImapSearchUids(*imap, "ALL", uids, error)) {
        std::fprintf(stderr, "server: %s\n", error.c_str());
        return false;
    }
    if (uids.size() > static_cast<size_t>(mails)) uids.resize(mails);
    return true;
}

// The database in dir and the one account (ID 1) whose inbox is folder; the request that
// synchronises it into its cache for the first time, with the program's parse workers.
inline MailSyncRequest UseBenchMailAccount(const std::string& dir, const char* folder) {
    gDBFile = gOpenedDBFile = dir + "/main.db";
    MailAccountData account;
    account.ID = 1;
    account.name = "Bench";
    account.altInboxName = folder;
    gMailAccountList = {account};
    // The fetch's parse workers where the program runs them from: its tree beside the benches.
    maillib::SetMailParseWorker((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../run/bin/mailparse").string());
    MailSyncRequest request;
    request.accountID = 1;
    request.server = BenchMailServer();
    request.folder = folder;
    request.mode = 1;
    request.cacheFile = MailCachePath(1);
    request.storeInCache = true;
    return request;
}
