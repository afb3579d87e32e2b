// Actions on one mail of the mail page: read flag, answered flag, archiving, opening an attachment and
// removal from the cache. The server actions open a connection of their own per call. Reading the mail
// changes no flag: the folder is opened read-only and the message fetched with PEEK.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/temp_folders.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "mail/password_crypto.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/mail/mail_lib.h"
#include "platform/text/text.h"

namespace {

const MailData* FindMail(const MailAccountData& account, int64_t accountID, int64_t uid) {
    for (const MailData& mail : account.mails)
        if (mail.accountID == accountID && mail.UID == uid) return &mail;
    return nullptr;
}

// The folder the mail came from; for a mail not in the list, the folder on view.
std::string FolderOfMail(const MailAccountData& account, int64_t uid) {
    if (const MailData* mail = FindMail(account, account.ID, uid))
        if (!mail->accountFolder.empty()) return mail->accountFolder;
    return gCurrentMailFolder.empty() ? account.altInboxName : gCurrentMailFolder;
}

}  // namespace

maillib::ServerValues ImapServerValues(const MailAccountData& account) {
    maillib::ServerValues server;
    server.host = account.imap_server;
    server.port = static_cast<int>(account.imap_port);
    server.ssl = account.useSSL != 0;
    server.login = account.login;
    server.password = account.pass;
    server.timeoutSeconds = gMailTimeoutSeconds;
    return server;
}

std::string NewPrivateFolder() { return MakeProgramTempFolder("orvane-mail-"); }

bool WritePrivateFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0;
}

bool CallServerKeepingWindowsDrawn(const std::function<bool()>& call) {
    return gui::CallKeepingWindowsDrawn([&] { return call(); });
}

maillib::ImapConnection ConnectToFolder(const MailAccountData& account, const std::string& folder, bool readOnly,
                                        std::string* error) {
    if (account.passUnreadable) {
        if (error) *error = kMailPasswordUnreadable;
        return nullptr;
    }
    std::string reason;
    maillib::ImapConnection imap;
    CallServerKeepingWindowsDrawn([&] {
        imap = maillib::ImapConnect(ImapServerValues(account), reason);
        maillib::ImapFolderInfo info;
        if (imap && (!maillib::ImapLogin(*imap, reason) || !maillib::ImapOpenFolder(*imap, folder, readOnly, info, reason))) {
            maillib::ImapLogout(*imap);
            imap.reset();
        }
        return imap != nullptr;
    });
    if (!imap && error) *error = reason;
    return imap;
}

void LogOutKeepingWindowsDrawn(maillib::ImapConnection& imap) {
    // Dropped on the worker too: the goodbye of a secured connection waits for the server.
    CallServerKeepingWindowsDrawn([&] {
        if (imap) maillib::ImapLogout(*imap);
        imap.reset();
        return true;
    });
    imap.reset();
}

namespace {

// The whole message from its folder opened read-only, so that its flags stay; connected false when
// no connection came.
bool FetchRawFromServer(const MailAccountData& account, const std::string& folder, int64_t uid, std::string& raw,
                        bool& connected) {
    maillib::ImapConnection imap = ConnectToFolder(account, folder, true);
    connected = imap != nullptr;
    if (!imap) return false;
    const bool fetched = CallServerKeepingWindowsDrawn([&] {
        std::string error;
        bool got = false;
        maillib::ImapFetchMessages(*imap, {uid}, 1, [&](maillib::ImapMessage& message) {
            if (message.uid != uid) return;
            raw = std::move(message.raw);
            got = true;
        }, error);
        return got;
    });
    LogOutKeepingWindowsDrawn(imap);
    return fetched;
}

// Sets a flag of the mail in its folder on the server; a failure goes unsaid.
void FlagMailOnServer(const MailAccountData& account, const std::string& folder, int64_t uid, const char* flag) {
    maillib::ImapConnection imap = ConnectToFolder(account, folder, false);
    if (!imap) return;
    CallServerKeepingWindowsDrawn([&] {
        std::string error;
        return maillib::ImapStoreFlag(*imap, uid, flag, true, error);
    });
    LogOutKeepingWindowsDrawn(imap);
}

// The longest file name the file systems take, in bytes.
constexpr size_t kMaxFileNameBytes = 255;
// Beyond this the part after the last dot is no extension worth keeping.
constexpr size_t kMaxExtensionBytes = 32;

// A name too long for a file system, shortened in front of its extension.
std::string FitFileName(const std::string& name) {
    if (name.size() <= kMaxFileNameBytes) return name;
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    return txt::Utf8Prefix(stem, kMaxFileNameBytes - extension.size()) + extension;
}

}  // namespace

// The last part of a name from the mail, safe as a file name in a folder of ours.
std::string SafeAttachmentFileName(const std::string& name) {
    std::string last = name;
    const size_t cut = last.find_last_of("/\\");
    if (cut != std::string::npos) last = last.substr(cut + 1);
    std::string safe;
    for (unsigned char c : last)
        if (c >= 0x20 && c != 0x7f) safe += static_cast<char>(c);
    if (safe.empty() || safe == "." || safe == "..") return "Anhang";
    return FitFileName(safe);
}

int MarkMailSeen(int64_t uid, int64_t accountID) {
    if (accountID == 0) return 0;
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) {
        gui::MessageRequester("Fehler", "Das Mail-Account-Objekt konnte nicht initialisiert werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    FlagMailOnServer(*account, FolderOfMail(*account, uid), uid, "\\Seen");
    return 0;
}

int SetMailAnswered(int64_t accountID, int64_t uid, const std::string& folder) {
    MailAccountData* account = FindMailAccount(accountID);
    if (!account || uid <= 0) return 0;
    FlagMailOnServer(*account, folder.empty() ? FolderOfMail(*account, uid) : folder, uid, "\\Answered");
    return 0;
}

int ArchiveMail(int64_t uid, int64_t accountID, int64_t adrID) {
    if (adrID == 0) {
        adrID = ChooseAdresse(0, gui::GetActiveWindow());
        if (adrID < 1) return 0;
    }
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    const std::string folder = FolderOfMail(*account, uid);
    std::string raw;
    bool connected = false;
    const bool fetched = FetchRawFromServer(*account, folder, uid, raw, connected);
    if (!connected) return 0;
    std::string subject, from, datum;
    if (const MailData* mail = FindMail(*account, accountID, uid)) {
        subject = mail->subject;
        from = mail->from_email;
        datum = mail->datum;
    }
    int64_t docID = 0;
    if (fetched) {
        const std::string dir = NewPrivateFolder();
        const std::string file = dir + "/email_export.eml";
        if (!dir.empty() && WritePrivateFile(file, raw)) {
            docID = ImportDokument(file, adrID, 0, 0, 0, 0, 0);
            if (docID > 0)
                RenameDokument(docID, "E-Mail: <" + subject + "> von <" + from + "> am <" + datum + ">");
        }
        if (!dir.empty()) {
            std::remove(file.c_str());
            rmdir(dir.c_str());
        }
    }
    if (docID > 0) {
        // The mail counts as read once it is safely in the archive.
        FlagMailOnServer(*account, folder, uid, "\\Seen");
        gui::MessageRequester("E-Mail archiviert", "Die gewählte E-Mail wurde ins Archiv übertragen.",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
    } else {
        gui::MessageRequester("E-Mail Fehler", "Die gewählte E-Mail konnte nicht ins Archiv übertragen werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
    }
    return 0;
}

namespace {

// The position in a fresh parse's attachments of the one the cache lists at index. The cache lists
// the parse's attachments in order, but under the names the version that stored them read: while
// the lists are as long, the position holds; otherwise the same name, counted from the first.
bool FindAttachment(const std::vector<MailAttachementData>& cached, size_t index,
                    const std::vector<maillib::MailAttachmentInfo>& parsed, size_t& position) {
    if (parsed.size() == cached.size()) {
        position = index;
        return true;
    }
    size_t earlier = 0;   // attachments of the same name before it
    for (size_t i = 0; i < index; ++i)
        if (cached[i].name == cached[index].name) ++earlier;
    for (size_t i = 0; i < parsed.size(); ++i)
        if (parsed[i].name == cached[index].name && earlier-- == 0) {
            position = i;
            return true;
        }
    return false;
}

}  // namespace

int OpenMailAttachment(int64_t accountID, int64_t uid, int64_t index, int open) {
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    const MailData* mail = FindMail(*account, accountID, uid);
    std::string path;
    if (mail && index >= 0 && static_cast<size_t>(index) < mail->attachements.size()) {
        // A copy: the list may be loaded again while the server is asked.
        const std::vector<MailAttachementData> cached = mail->attachements;
        std::string raw;
        bool connected = false;
        const bool fetched = FetchRawFromServer(*account, FolderOfMail(*account, uid), uid, raw, connected);
        if (!connected) return 0;
        maillib::ParsedMail parsed;
        std::string error, bytes;
        size_t position = 0;
        if (fetched && maillib::ParseMailWithOwnText(raw, parsed, error) &&
            FindAttachment(cached, static_cast<size_t>(index), parsed.attachments, position) &&
            maillib::ExtractAttachment(raw, position, bytes, error)) {
            const std::string dir = NewPrivateFolder();   // goes when the program ends
            const std::string target = dir + "/" + SafeAttachmentFileName(parsed.attachments[position].name);
            if (!dir.empty() && WritePrivateFile(target, bytes)) path = target;
        }
    }
    if (path.empty()) {
        gui::MessageRequester("EMail Fehler", "Die Anhänge konnten nicht heruntergeladen werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    if (open == 1) OpenWithDesktopOrSay(path, "Der Anhang wurde gespeichert, konnte aber nicht geöffnet werden");
    return 1;
}

int DeleteCachedMail(int64_t uid, int64_t accountID) {
    if (accountID == 0) return 0;
    if (gMailDB == 0) {
        gui::MessageRequester("Fehler", "Keine Verbindung zur E-Mail Datenbank!", gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    if (accountID != gCurrentMailAccountID) {
        gui::MessageRequester("Fehler", "Die E-Mail Datenbank stimmt nicht mit dem gewählten Account überein!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    if (gui::MessageRequester("Löschen bestätigen",
                              "Soll die gewählte E-Mail aus der ORVANE Datenbank gelöscht werden?\r\rHinweis: Die E-Mail "
                              "bleibt in Ihrem online E-Mail-Postfach bestehen. Lediglich die Kopie in ORVANE wird gelöscht!",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    MailAccountData* account = FindMailAccount(accountID);
    const std::string folder = account ? FolderOfMail(*account, uid) : gCurrentMailFolder;
    if (!DB_BeginSavepoint(gMailDB, "mail_delete") ||
        !DB_Update(gMailDB, "DELETE FROM Mails WHERE UID=? AND accountID=? AND accountFolder=?;", {uid, accountID, folder}) ||
        !DB_Update(gMailDB, "DELETE FROM Attachements WHERE accountID=? AND MailUID=? AND accountFolder=?;",
                   {accountID, uid, folder}) ||
        !DB_Update(gMailDB, "DELETE FROM InlineParts WHERE accountID=? AND MailUID=? AND accountFolder=?;",
                   {accountID, uid, folder}) ||
        !DB_ReleaseSavepoint(gMailDB, "mail_delete")) {
        const std::string error = DB_ErrorText();
        DB_RollbackSavepoint(gMailDB, "mail_delete");
        gui::MessageRequester("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    if (!account) return 1;
    for (auto it = account->mails.begin(); it != account->mails.end(); ++it)
        if (it->UID == uid && it->accountFolder == folder) {
            account->mails.erase(it);
            break;
        }
    FillMailList(GAD_MAIL_LIST, accountID, gui::IsGadget(GAD_MAIL_FILTER) ? (int)gui::GetGadgetState(GAD_MAIL_FILTER) : 1);
    return 1;
}
