// The steps of a mail sync, one after the other, against an IMAP server on loopback without TLS:
// capabilities, login, folder list, folder, search, fetch with parsing, a flag and an append.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mail/mail_lib.h"

struct ImapWalk {
    std::string failedStep;   // "" when every step worked
    std::string error;        // the reason the step gave
    std::vector<std::string> folders;
    std::vector<int64_t> uids;
    std::vector<maillib::FetchedMail> mails;
};

inline ImapWalk WalkImapSync(int port) {
    ImapWalk walk;
    maillib::ServerValues server;
    server.host = "127.0.0.1";
    server.port = port;
    server.ssl = false;   // plain is allowed on loopback only
    server.login = "nutzer";
    server.password = "geheim";
    server.timeoutSeconds = 5;
    maillib::ImapConnection imap = maillib::ImapConnect(server, walk.error);
    auto step = [&](const char* name, const std::function<bool()>& action) {
        if (!walk.failedStep.empty()) return;
        if (!action()) walk.failedStep = name;
    };
    step("connect", [&] { return imap != nullptr; });
    step("login", [&] { return maillib::ImapLogin(*imap, walk.error); });
    step("list", [&] { return maillib::ImapListFolders(*imap, walk.folders, walk.error); });
    maillib::ImapFolderInfo info;
    step("examine", [&] { return maillib::ImapOpenFolder(*imap, "INBOX", true, info, walk.error); });
    step("search", [&] { return maillib::ImapSearchUids(*imap, "ALL", walk.uids, walk.error); });
    std::vector<int64_t> wanted = walk.uids;
    if (wanted.size() > 10) wanted.resize(10);
    if (wanted.empty()) wanted = {1, 2};
    step("fetch", [&] {
        return maillib::ImapFetchParsed(*imap, wanted, 5, [&](maillib::FetchedMail& m) { walk.mails.push_back(std::move(m)); },
                                        walk.error);
    });
    step("store", [&] { return maillib::ImapStoreFlag(*imap, wanted.front(), "\\Seen", true, walk.error); });
    step("append", [&] { return maillib::ImapAppend(*imap, "Gesendet", "Subject: Hallo\r\n\r\nText\r\n", true, walk.error); });
    if (walk.failedStep.empty()) maillib::ImapLogout(*imap);
    return walk;
}
