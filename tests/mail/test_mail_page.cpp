// The mail actions against the local server and the page's list operations on a cached account.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "../support/file_bytes.h"
#include "../support/scripted_responder.h"
#include "archive/archive.h"
#include "mail_sync_fixture.h"
#include "platform/process/process.h"

namespace {

std::string WithCrlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string SeedFile(const std::string& name) {
    for (const char* dir : {"/../shared/mail-test-env/seed/", "/../../shared/mail-test-env/seed/"}) {
        const std::string path = std::string(ORVANE_SOURCE_DIR) + dir + name;
        if (std::filesystem::exists(path)) return ReadBytes(path);
    }
    return "";
}

// What the archive was handed.
std::string gImportedBytes;
std::string gImportedPath;
int64_t gImportedAdrID = 0;
std::string gRenamedTo;
int64_t gImportResult = 0;

int64_t RecordImport(const std::string& file, int64_t kundenID, int64_t, int64_t, int64_t, int64_t, int64_t) {
    gImportedPath = file;
    gImportedBytes = ReadBytes(file);
    gImportedAdrID = kundenID;
    return gImportResult;
}
int RecordRename(int64_t, const std::string& name) {
    gRenamedTo = name;
    return 1;
}

}  // namespace

class MailActions : public MailSyncDatabase {
protected:
    void SetUp() override {
        MailSyncDatabase::SetUp();
        if (HasFatalFailure()) return;
        gImportedBytes.clear();
        gImportedPath.clear();
        gRenamedTo.clear();
        gImportedAdrID = 0;
        gArchiveOps.ImportDokument = RecordImport;
        gArchiveOps.RenameDokument = RecordRename;
        SyncPage();
    }
    void TearDown() override {
        gArchiveOps = kArchiveOperations;
        MailSyncDatabase::TearDown();
    }
    const MailData* BySubject(const std::string& subject) {
        for (const MailData& mail : Account().mails)
            if (mail.subject == subject) return &mail;
        return nullptr;
    }
};

TEST_F(MailActions, ArchivingSavesTheMessageAsItIsAndMarksItReadOnlyAfterwards) {
    const MailData* mail = BySubject("Report with two attachments");
    ASSERT_NE(mail, nullptr);
    const int64_t uid = mail->UID;
    gImportResult = 0;
    {
        ScriptedResponder responder;
        responder.ExpectMessage("E-Mail Fehler", "konnte nicht ins Archiv übertragen werden", gui::ID_OK, gui::MB_ICONERROR);
        ArchiveMail(uid, accountID_, 1);
    }
    EXPECT_EQ(Search("INBOX", "UNSEEN").size(), 3u);   // a failed import leaves it unread

    gImportResult = 77;
    {
        ScriptedResponder responder;
        responder.ExpectMessage("E-Mail archiviert", "Die gewählte E-Mail wurde ins Archiv übertragen.", gui::ID_OK,
                                gui::MB_ICONINFORMATION);
        ArchiveMail(uid, accountID_, 1);
    }
    const std::string seed = SeedFile("2-two-attachments.eml");
    ASSERT_FALSE(seed.empty());
    EXPECT_EQ(gImportedBytes, WithCrlf(seed));
    EXPECT_EQ(std::filesystem::path(gImportedPath).filename(), "email_export.eml");
    EXPECT_FALSE(std::filesystem::exists(gImportedPath));   // removed after the import
    EXPECT_EQ(gImportedAdrID, 1);
    EXPECT_EQ(gRenamedTo, "E-Mail: <Report with two attachments> von <anna@example.org> am <04.06.2025 08:00:00>");
    const std::vector<int64_t> unseen = Search("INBOX", "UNSEEN");
    EXPECT_EQ(std::count(unseen.begin(), unseen.end(), uid), 0);

    // Back to the seeded state for the other tests.
    maillib::ImapConnection imap = Server("INBOX", false);
    std::string error;
    ASSERT_TRUE(imap && maillib::ImapStoreFlag(*imap, uid, "\\Seen", false, error)) << error;
    maillib::ImapLogout(*imap);
}

TEST_F(MailActions, AnAttachmentIsWrittenAloneIntoAPrivateFolderUnderItsLastName) {
    Append("Drafts",
           "From: x@y.de\r\nSubject: Boese\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nHallo\r\n--b\r\nContent-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"../../evil.sh\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           "ZWNobyBib29tCg==\r\n--b\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; "
           "filename=\"other.pdf\"\r\n\r\nPDF\r\n--b--\r\n");
    SyncPage("Drafts");
    const MailData* mail = BySubject("Boese");
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(mail->attachements.size(), 2u);
    const std::vector<int64_t> unseenBefore = Search("Drafts", "UNSEEN");

    std::string opened;
    proc::DesktopOpener previous = proc::SetDesktopOpener([&](const std::string& path) {
        opened = path;
        return true;
    });
    EXPECT_EQ(OpenMailAttachment(accountID_, mail->UID, "../../evil.sh", 1), 1);
    proc::SetDesktopOpener(previous);

    ASSERT_FALSE(opened.empty());
    const std::filesystem::path file(opened);
    EXPECT_EQ(file.filename(), "evil.sh");
    EXPECT_EQ(ReadBytes(opened), "echo boom\n");
    struct stat st {};
    ASSERT_EQ(stat(opened.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);   // only the one chosen
    EXPECT_FALSE(std::filesystem::exists(file.parent_path().parent_path().parent_path() / "evil.sh"));
    EXPECT_EQ(Search("Drafts", "UNSEEN"), unseenBefore);
    std::filesystem::remove_all(file.parent_path());

    const std::pair<const char*, const char*> names[] = {
        {"a/b\\c.txt", "c.txt"}, {"..", "Anhang"}, {"", "Anhang"}, {"x\x01y\n.pdf", "xy.pdf"}, {"dir/", "Anhang"}};
    for (const auto& [name, expected] : names) EXPECT_EQ(SafeAttachmentFileName(name), expected) << name;
}

TEST_F(MailActions, DeletingRemovesOnlyTheLocalCopyAfterAYes) {
    ASSERT_EQ(Account().mails.size(), 4u);
    const auto subjects = [&] {
        std::vector<std::string> out;
        for (const MailData& mail : Account().mails)
            if (!mail.hidden) out.push_back(mail.subject);
        return out;
    };
    // Deleting asks first; only "Ja" removes the row from cache and list, never from the server.
    const int64_t uid = Account().mails[0].UID;
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen bestätigen", "Lediglich die Kopie in ORVANE wird gelöscht!", gui::ID_NO);
        DeleteCachedMail(uid, accountID_);
    }
    EXPECT_EQ(CachedRows("INBOX"), 4);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
        DeleteCachedMail(uid, accountID_);
    }
    EXPECT_EQ(CachedRows("INBOX"), 3);
    EXPECT_EQ(Account().mails.size(), 3u);
    EXPECT_EQ(Search("INBOX", "ALL").size(), 4u);
    EXPECT_EQ(subjects().size(), 3u);
}

TEST(MailBody, TheViewGetsNothingToLoad) {
    const std::string html =
        "<p style=\"background:URL(http://x/t.png)\">Hi</p><IMG SRC=\"http://tracker/p.gif\"><img src='file:///etc/passwd'>"
        "<body background=\"http://x/b.png\"><link rel=stylesheet href=\"http://x/s.css\"><script>alert(1)</script>";
    const std::string safe = MailBodyForView(html);
    for (const char* banned : {"src=", "SRC=", "url(", "URL(", "<link", "<script", " background="})
        EXPECT_EQ(safe.find(banned), std::string::npos) << banned;
    EXPECT_NE(safe.find(">Hi</p>"), std::string::npos);
}
