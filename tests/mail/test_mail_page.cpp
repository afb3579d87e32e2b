// The mail actions against the local server and the page's list operations on a cached account.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../support/file_bytes.h"
#include "../support/gui_wait.h"
#include "../support/html_view.h"
#include "../support/modal_steps.h"
#include "../support/scripted_responder.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "core/numbers/resources.h"
#include "core/settings.h"
#include "core/temp_folders.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "arriving_mails.h"
#include "fake_imap_server.h"
#include "mail/mail_window.h"
#include "mail/popups.h"
#include "mail_sync_fixture.h"
#include "platform/process/process.h"

namespace {

// Looks at the character before each '\n' in the input, so a line end that already has its '\r' is
// left alone: "a\nb\r\nc" becomes "a\r\nb\r\nc". A mail travels over IMAP with CRLF, and the tests
// use this to compare the received bytes with a seed file whatever line ends that file has on
// disk.
std::string WithCrlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The test for i == 0 comes first because a leading '\n' has no character before it;
        // text[i - 1] would then index far outside the string.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The mails the test kit seeds into the inbox.
std::string SeedFile(const std::string& name) {
    // The path starts at the source tree, so the result doesn't depend on the directory the tests
    // run in. The archiving test asserts that the bytes are not empty before it compares with
    // them, as an empty seed would make the comparison meaningless.
    return ReadBytes(std::string(ORVANE_SOURCE_DIR) + "/tools/mail-test-env/seed/" + name);
}

}  // namespace

// Starts each test with the page synced from the seeded inbox, so Account().mails is filled, and
// with the archive inside the test's own directory. The flags on the server outlast a test: one
// that marks a mail read has to take the flag back, because others count on three unread mails out
// of four.
class MailActions : public MailSyncDatabase {
protected:
    void SetUp() override {
        MailSyncDatabase::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the sync below would run on a half-prepared fixture and hide the first failure behind
        // later ones.
        if (HasFatalFailure()) return;
        oldArchiv_ = gArchivPfad;
        // The archive path is a global used by the whole program, so the old value is kept and
        // TearDown puts it back before the base fixture is taken down.
        gArchivPfad = dir_ + "/Archiv/";
        SyncPage();
    }
    void TearDown() override {
        gArchivPfad = oldArchiv_;
        MailSyncDatabase::TearDown();
    }
    // Gives the first mail with exactly this subject, or nullptr. The pointer leads into
    // Account().mails and holds good only until that list is filled again or loses an entry; tests
    // that go on after such a step keep the UID or look the mail up anew.
    const MailData* BySubject(const std::string& subject) {
        for (const MailData& mail : Account().mails)
            if (mail.subject == subject) return &mail;
        return nullptr;
    }

    std::string oldArchiv_;
};

// Archives the same mail twice, first into a place that can't exist and then into a good one. The
// order matters: the first run must leave neither an archive row nor a read flag, or the single
// row and the changed flag checked after the second run would prove nothing.
TEST_F(MailActions, ArchivingSavesTheMessageAsItIsAndMarksItReadOnlyAfterwards) {
    const MailData* mail = BySubject("Report with two attachments");
    ASSERT_NE(mail, nullptr);
    // From here on the mail is named by its UID, so nothing below relies on the pointer into the
    // list staying valid.
    const int64_t uid = mail->UID;
    const std::set<std::string> foldersBefore = MailWorkFolders();
    // An archive folder below a regular file takes nothing in.
    WriteBytes(dir_ + "/Datei", "x");
    // "Datei" is a regular file, so no directory can be made below it, whatever rights the tests
    // run with. Taking away write permission would not stop a run as root.
    gArchivPfad = dir_ + "/Datei/Archiv/";
    {
        // The responder lives in a block of its own, so its two expected messages belong to this
        // one call and it is gone before the next responder is set up.
        ScriptedResponder responder;
        responder.ExpectMessage("Kopier Fehler", "Die Datei konnte nicht in das DMS-Verzeichnis", gui::ID_OK);
        responder.ExpectMessage("E-Mail Fehler", "konnte nicht ins Archiv übertragen werden", gui::ID_OK, gui::MB_ICONERROR);
        ArchiveMail(uid, accountID_, 1);
    }
    EXPECT_EQ(Search("INBOX", "UNSEEN").size(), 3u);   // a failed import leaves it unread
    EXPECT_TRUE(ArchivedAfter(0).empty());

    gArchivPfad = dir_ + "/Archiv/";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("E-Mail archiviert", "Die gewählte E-Mail wurde ins Archiv übertragen.", gui::ID_OK,
                                gui::MB_ICONINFORMATION);
        ArchiveMail(uid, accountID_, 1);
    }
    // The stored document is compared with the whole seed, headers and both attachments included,
    // which shows that the mail is archived as received and not put together again from its parsed
    // fields.
    const std::string seed = SeedFile("2-two-attachments.eml");
    ASSERT_FALSE(seed.empty());
    const std::vector<ArchivedDocument> rows = ArchivedAfter(0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bytes, WithCrlf(seed));
    EXPECT_EQ(std::filesystem::path(rows[0].storedName).extension(), ".eml");
    EXPECT_EQ(MailWorkFolders(), foldersBefore);   // the exported file went with its folder
    EXPECT_EQ(rows[0].adrID, 1);
    EXPECT_EQ(rows[0].name, "E-Mail: <Report with two attachments> von <anna@example.org> am <04.06.2025 08:00:00>");
    // The flag is asked of the server, not read from the cached mail. The UID must be missing from
    // the unread ones now, while after the failed import all three were still there.
    const std::vector<int64_t> unseen = Search("INBOX", "UNSEEN");
    EXPECT_EQ(std::count(unseen.begin(), unseen.end(), uid), 0);

    // Back to the seeded state for the other tests.
    maillib::ImapConnection imap = Server("INBOX", false);
    std::string error;
    // The false takes \Seen off again. imap is tested first because a failed connection leaves
    // nothing to dereference; error then goes into the failure message.
    ASSERT_TRUE(imap && maillib::ImapStoreFlag(*imap, uid, "\\Seen", false, error)) << error;
    maillib::ImapLogout(*imap);
}

// The work folders of archiving, sending and opening attachments lie in the run's own temporary
// folder, which the program's end removes and the next start removes after a crash.
TEST_F(MailActions, WorkFoldersLieInTheRunsTemporaryFolder) {
    // gTempDir is swapped just for the one call and put back before the first ASSERT. A failing
    // ASSERT leaves the test at once, and the changed path would otherwise stay in place for the
    // tests after it.
    const std::string savedTemp = gTempDir;
    gTempDir = dir_ + "/lauf/";
    const std::string folder = NewPrivateFolder();
    gTempDir = savedTemp;
    ASSERT_FALSE(folder.empty());
    // rfind with start position 0 can match at the beginning only, so a result of 0 means that the
    // folder's path starts with this prefix.
    EXPECT_EQ(folder.rfind(dir_ + "/lauf/orvane-mail-", 0), 0u) << folder;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Masking with perms::all drops the set-uid, set-gid and sticky bits, so exactly the rwx bits
    // are compared: the owner has all three, group and others none.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    RemoveProgramTempFolder(folder);
}

// The first attachment's name tries to climb two levels up. Written as it stands into
// <dir_>/lauf/<folder>, "../../evil.sh" would end up as <dir_>/evil.sh, so the test looks both for
// the file inside the private folder and for its absence up there.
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
    // The mail has three parts, but the plain text without a file name is its body, which leaves
    // the two attachments at positions 0 and 1.
    ASSERT_EQ(mail->attachements.size(), 2u);
    // Kept to compare after the opening: fetching an attachment must not mark the mail read on the
    // server.
    const std::vector<int64_t> unseenBefore = Search("Drafts", "UNSEEN");

    std::string opened;
    proc::DesktopOpener previous = proc::SetDesktopOpener([&](const std::string& path) {
        opened = path;
        return true;
    });
    const std::string savedTemp = gTempDir;
    gTempDir = dir_ + "/lauf/";   // the run's temporary folder, which goes at the program's end
    EXPECT_EQ(OpenMailAttachment(accountID_, mail->UID, 0, 1), 1);
    gTempDir = savedTemp;
    proc::SetDesktopOpener(previous);

    ASSERT_FALSE(opened.empty());
    const std::filesystem::path file(opened);
    EXPECT_EQ(file.filename(), "evil.sh");
    EXPECT_EQ(file.parent_path().parent_path(), std::filesystem::path(dir_ + "/lauf"));
    EXPECT_EQ(ReadBytes(opened), "echo boom\n");
    struct stat st {};
    // stat gives the rights the file system really holds. 0600 for the file and 0700 for its
    // folder keep other users of the machine from reading the attachment, and the file carries no
    // execute bit although its name ends in .sh.
    ASSERT_EQ(stat(opened.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The empty braces become a default-made directory_iterator, which is the end position, so
    // distance counts the entries. One entry means that "other.pdf" was not written along with the
    // chosen attachment.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);   // only the one chosen
    EXPECT_FALSE(std::filesystem::exists(file.parent_path().parent_path().parent_path() / "evil.sh"));
    EXPECT_EQ(Search("Drafts", "UNSEEN"), unseenBefore);
    std::filesystem::remove_all(file.parent_path());

    // Both '/' and '\\' count as separators and the last piece is kept. Control characters are
    // dropped, so "x\x01y\n.pdf" gives "xy.pdf". Where nothing usable is left, as with "..", an
    // empty name or the trailing slash of "dir/", the name is "Anhang".
    const std::pair<const char*, const char*> names[] = {
        {"a/b\\c.txt", "c.txt"}, {"..", "Anhang"}, {"", "Anhang"}, {"x\x01y\n.pdf", "xy.pdf"}, {"dir/", "Anhang"}};
    for (const auto& [name, expected] : names) EXPECT_EQ(SafeAttachmentFileName(name), expected) << name;
}

// The mail popup's items act on the mail they were opened for: an attachment item opens the attachment
// at its own position, and a mail linked only by its domain has no address to archive to, so the user
// is asked for one (closing the chooser archives nothing).
TEST_F(MailActions, PopupItemsOpenTheAttachmentAtTheirPositionAndAskForTheAddressOfADomainLink) {
    // Searched by hand and not with BySubject, which gives a const pointer: further down the test
    // changes the mail's adrID.
    MailData* mail = nullptr;
    for (MailData& m : Account().mails)
        if (m.subject == "Report with two attachments") mail = &m;
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(mail->attachements.size(), 2u);
    const int64_t uid = mail->UID;
    const std::string second = mail->attachements[1].name;
    // If both attachments had the same name, the file name checked further down couldn't tell
    // which of the two was opened.
    ASSERT_NE(mail->attachements[0].name, second);
    // Each entry pairs a name with its position in the mail. The position comes back as the
    // distance from MENU_ANHANG_BASE, so MENU_ANHANG_BASE + 1 below stands for the second
    // attachment.
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{mail->attachements[0].name, 0}, {second, 0}}));

    std::string opened;
    proc::DesktopOpener previous = proc::SetDesktopOpener([&](const std::string& path) {
        opened = path;
        return true;
    });
    {
        ScriptedResponder responder;
        EXPECT_EQ(RunMailPopupItem(MENU_ANHANG_BASE + 1, accountID_, uid), 1);
    }
    proc::SetDesktopOpener(previous);
    ASSERT_FALSE(opened.empty());
    // The expected name goes through SafeAttachmentFileName as well, since the file on disk
    // carries the cleaned name and not the one in the mail's header.
    EXPECT_EQ(std::filesystem::path(opened).filename().string(), SafeAttachmentFileName(second));
    std::filesystem::remove_all(std::filesystem::path(opened).parent_path());

    mail->adrID = -41;   // linked by its domain only
    bool asked = false;
    // The chooser is modal, so the steps have to act on it while RunMailPopupItem is still
    // running. The step sets asked before it closes the window; without that flag, an action that
    // did nothing would pass the check for an empty archive too.
    DriveModalSteps([&] { RunMailPopupItem(MENU_MAIL_ARCHIV_ADRESSE, accountID_, uid); },
                    {InWindow(WIN_ADRESSE_CHOOSER, "Eine Adresse auswählen", 1,
                              [&] {
                                  asked = true;
                                  CloseBox(WIN_ADRESSE_CHOOSER);
                              })},
                    [] { CloseBox(WIN_ADRESSE_CHOOSER); });
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ArchivedAfter(0).empty());
}

// A name longer than a file name may be (255 bytes) is shortened on a character boundary and keeps its
// extension; the attachment opens under it.
TEST_F(MailActions, AnAttachmentWithAnOverlongNameOpensUnderAShortenedOne) {
    // Ä and ü take two bytes each in UTF-8, so the 19 characters of a piece make 21 bytes. Fifteen
    // pieces are 315 bytes, and ".pdf" brings the name to 319, well over the 255 allowed.
    std::string stem;
    for (int i = 0; i < 15; ++i) stem += "Änderungsübersicht-";   // 21 bytes each
    const std::string name = stem + ".pdf";
    ASSERT_GT(name.size(), 255u);
    std::string encoded;   // RFC 2231, in two pieces
    // Reading the bytes as unsigned char matters twice: isalnum is undefined for negative values,
    // and the shift must give an index from 0 to 15. The two bytes of "Ä" come out as "%C3%84".
    for (unsigned char c : name) {
        static const char* const hex = "0123456789ABCDEF";
        if (std::isalnum(c) || c == '.' || c == '-') encoded += static_cast<char>(c);
        else encoded += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    // Cutting right before a '%' keeps each three-character escape whole. The cut may still fall
    // between the two bytes of one letter, so the name can be decoded only after the pieces are
    // joined. The charset stands in the first piece alone, as RFC 2231 has it.
    const size_t half = encoded.find('%', encoded.size() / 2);
    Append("Drafts", "From: x@y.de\r\nSubject: Langer Name\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
                     "boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nHallo\r\n--b\r\n"
                     "Content-Type: application/pdf\r\nContent-Disposition: attachment;\r\n filename*0*=UTF-8''" +
                         encoded.substr(0, half) + ";\r\n filename*1*=" + encoded.substr(half) +
                         "\r\nContent-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n--b--\r\n");
    SyncPage("Drafts");
    const MailData* mail = BySubject("Langer Name");
    ASSERT_NE(mail, nullptr);
    ASSERT_EQ(mail->attachements.size(), 1u);
    // The whole long name must arrive in the list first. If the parser had already shortened or
    // garbled it, the steps below would test something other than the shortening at opening.
    ASSERT_EQ(mail->attachements[0].name, name);

    std::string opened;
    proc::DesktopOpener previous = proc::SetDesktopOpener([&](const std::string& path) {
        opened = path;
        return true;
    });
    {
        ScriptedResponder responder;   // no "Die Anhänge konnten nicht heruntergeladen werden!"
        EXPECT_EQ(OpenMailAttachment(accountID_, mail->UID, 0, 1), 1);
    }
    proc::SetDesktopOpener(previous);
    ASSERT_FALSE(opened.empty());
    const std::string shortName = std::filesystem::path(opened).filename().string();
    EXPECT_EQ(shortName, SafeAttachmentFileName(name));
    EXPECT_EQ(ReadBytes(opened), "%PDF-1.4\n");
    std::filesystem::remove_all(std::filesystem::path(opened).parent_path());

    // 200 times two bytes makes 400. With ".pdf" taking 4 of the 255 bytes, 251 are left, which
    // hold 125 whole letters or 250 bytes; that explains the 254 in the table.
    std::string umlauts;
    for (int i = 0; i < 200; ++i) umlauts += "ä";
    // The extension is kept and the stem gives way. For the first name 251 bytes remain: eleven
    // pieces of 21 are 231, and the next 20 bytes end with the "t" before the hyphen. In the last
    // case the dot and 20 letters take 21 bytes, leaving room for 234 of the 240 z. What follows
    // the dot in "a.yyy..." is too long to be an extension, so that name is simply cut at 255.
    const struct {
        std::string name;
        size_t bytes;
        std::string ending;
    } cases[] = {
        {name, 255, "t.pdf"},
        {umlauts + ".pdf", 254, "ä.pdf"},                      // 125 whole characters, not 125.5
        {std::string(300, 'x'), 255, "xxx"},                   // no extension
        {"a." + std::string(300, 'y'), 255, "yyy"},            // no extension is that long
        {std::string(240, 'z') + "." + std::string(20, 'e'), 255, "z." + std::string(20, 'e')},
    };
    for (const auto& c : cases) {
        const std::string safe = SafeAttachmentFileName(c.name);
        EXPECT_EQ(safe.size(), c.bytes) << c.name;
        // An ASSERT and not an EXPECT, because for a name shorter than the ending the unsigned
        // subtraction below would wrap and substr would throw.
        ASSERT_GE(safe.size(), c.ending.size());
        EXPECT_EQ(safe.substr(safe.size() - c.ending.size()), c.ending) << safe;
        // QString replaces bytes that are no valid UTF-8 with a substitute character. A name cut
        // in the middle of a letter would thus come back from the round trip changed.
        EXPECT_TRUE(QString::fromStdString(safe).toStdString() == safe) << "cut inside a character: " << safe;
    }
}

// A cache written by an earlier version lists a mail's attachments under the names that version read
// (a control character kept, UTF-8 bytes read as Windows-1252), or lists one more (an inline text
// with a file name was an attachment once): every attachment it lists still opens with its own bytes,
// and of two with the same name, each its own.
TEST_F(MailActions, EveryAttachmentOfACacheFromAnEarlierVersionOpens) {
    // Builds one part with its leading boundary line. The closing "--b--" is left to the caller,
    // so any number of parts can be strung together.
    auto part = [](const std::string& disposition, const std::string& type, const std::string& bytes) {
        return "--b\r\nContent-Type: " + type + "\r\nContent-Disposition: " + disposition + "\r\n\r\n" + bytes + "\r\n";
    };
    // Of the six parts four count as attachments: the plain inline text and the inline "notiz.txt"
    // do not. The literal for "Übersicht.csv" is broken after \x9C because a hex escape runs on as
    // long as hex digits follow, and the "b" of "bersicht" is one.
    Append("Drafts", "From: x@y.de\r\nSubject: Alte Anhaenge\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; "
                     "boundary=\"b\"\r\n\r\n" + part("inline", "text/plain", "Hallo") +
                         part("attachment; filename=\"Bericht\x01.pdf\"", "application/pdf", "A") +
                         part("attachment; filename=\"\xC3\x9C" "bersicht.csv\"", "text/csv", "B") +
                         part("inline; filename=\"notiz.txt\"", "text/plain", "N") +
                         part("attachment; filename=\"liste.csv\"", "text/csv", "C") +
                         part("attachment; filename=\"liste.csv\"", "text/csv", "D") + "--b--\r\n");
    SyncPage("Drafts");
    const MailData* mail = BySubject("Alte Anhaenge");
    ASSERT_NE(mail, nullptr);
    const int64_t uid = mail->UID;
    ASSERT_EQ(mail->attachements.size(), 4u);
    // The control character inside the name is read as a space here, while the first cache below
    // lists it unchanged. A plain comparison of names would therefore not find this attachment.
    EXPECT_EQ(mail->attachements[0].name, "Bericht .pdf");
    EXPECT_EQ(mail->attachements[1].name, "Übersicht.csv");

    // "Ãœ" is what the bytes C3 9C of "Ü" look like when read as Windows-1252. In the second cache
    // "notiz.txt" pushes the files after it one place on: entry 3 must give "C", though position 3
    // of the mail as read today is the file with "D". So neither name nor position alone is
    // enough, and the two "liste.csv" must be told apart by their order.
    const struct {
        const char* version;
        std::vector<std::string> cachedNames;
        std::vector<std::string> bytes;   // of each listed attachment; "" where none is expected
    } caches[] = {
        {"names read otherwise", {"Bericht\x01.pdf", "Ãœbersicht.csv", "liste.csv", "liste.csv"}, {"A", "B", "C", "D"}},
        {"an inline text listed", {"Bericht .pdf", "Übersicht.csv", "notiz.txt", "liste.csv", "liste.csv"}, {"A", "B", "", "C", "D"}},
    };
    for (const auto& cache : caches) {
        SCOPED_TRACE(cache.version);
        // A UID is unique only within one folder of an account, so the folder belongs in the
        // condition; without it another folder's rows with the same number would go too.
        ASSERT_TRUE(DB_Update(gMailDB, "DELETE FROM Attachements WHERE accountID=? AND MailUID=? AND accountFolder='Drafts';",
                              {accountID_, uid}));
        for (const std::string& name : cache.cachedNames)
            ASSERT_TRUE(DB_Update(gMailDB,
                                  "INSERT INTO Attachements (accountID, MailUID, accountFolder, name, size) VALUES (?, ?, 'Drafts', ?, 1);",
                                  {accountID_, uid, name}));
        // Fills Account().mails from the changed rows. The old pointer no longer counts after
        // that, so the mail is looked up again.
        LoadCachedMails(accountID_, 1, 0);
        mail = BySubject("Alte Anhaenge");
        ASSERT_NE(mail, nullptr);
        ASSERT_EQ(mail->attachements.size(), cache.cachedNames.size());
        // i counts in the cached list, which is what the user sees and clicks on. The entry with
        // empty bytes is passed over, so the test demands nothing of "notiz.txt".
        for (size_t i = 0; i < cache.bytes.size(); ++i) {
            if (cache.bytes[i].empty()) continue;
            std::string opened;
            proc::DesktopOpener previous = proc::SetDesktopOpener([&](const std::string& path) {
                opened = path;
                return true;
            });
            {
                ScriptedResponder responder;   // no "Die Anhänge konnten nicht heruntergeladen werden!"
                EXPECT_EQ(OpenMailAttachment(accountID_, uid, static_cast<int64_t>(i), 1), 1) << i;
            }
            proc::SetDesktopOpener(previous);
            ASSERT_FALSE(opened.empty()) << i;
            EXPECT_EQ(ReadBytes(opened), cache.bytes[i]) << i;
            // Each opening makes a folder of its own, which is removed right away with the file in
            // it.
            std::filesystem::remove_all(std::filesystem::path(opened).parent_path());
        }
    }
}

// Answers the same question first with no and then with yes. The rows of the cache, the list in
// memory and the server are each counted separately, as only the first two may shrink from 4 to 3.
TEST_F(MailActions, DeletingRemovesOnlyTheLocalCopyAfterAYes) {
    ASSERT_EQ(Account().mails.size(), 4u);
    // Leaves out the hidden mails and reads Account().mails afresh at each call, so it can be used
    // after the deletion as well.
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

// A mail that carries its own picture (multipart/related, also inside a one-part S/MIME signature)
// shows it from the cache, where the sync put it; a clicked web link goes to the desktop's opener, a
// link to a share of the network does not.
TEST_F(MailActions, TheBodyShowsTheMailsOwnPicturesAndHandsWebLinksToTheOpener) {
    // The picture is made in memory, with a size of its own. The signed mail's picture is expected
    // at 16x8, so the reported size also tells which of the two is on show.
    QImage picture(24, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // The cid: link in the HTML names the Content-ID without its angle brackets. The ids "bild",
    // "web" and "freigabe" are what the scripts and clicks below use to find the elements.
    Append("Drafts", "From: x@y.de\r\nSubject: Mit Logo\r\nMIME-Version: 1.0\r\n"
                     "Content-Type: multipart/related; boundary=\"r\"; type=\"text/html\"\r\n\r\n"
                     "--r\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                     "<p>Unser Logo: <img id=bild src=\"cid:logo.1@firma.example\"></p>"
                     "<p><a id=web href=\"https://firma.example/info?a=1\">Info</a></p>"
                     "<p><a id=freigabe href=\"smb://server/freigabe/start.exe\">Freigabe</a></p>\r\n"
                     "--r\r\nContent-Type: image/png\r\nContent-ID: <logo.1@firma.example>\r\n"
                     "Content-Transfer-Encoding: base64\r\n\r\n" + png.toBase64().toStdString() + "\r\n--r--\r\n");
    Append("Drafts", SignedPictureMail("Signiert mit Siegel"));
    SyncPage("Drafts");
    const MailData* signedMail = BySubject("Signiert mit Siegel");
    ASSERT_NE(signedMail, nullptr);
    const int64_t signedUID = signedMail->UID;
    const MailData* mail = BySubject("Mit Logo");
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->inlineParts.empty()) << "read from the cache when shown, not held with the list";

    const int window = gui::OpenWindow(gui::ANY, 0, 0, 500, 400, "Mail", gui::WF_TITLEBAR | gui::WF_WEB_VIEW);
    gui::UseGadgetList(window);
    gui::HtmlGadget(GAD_MAIL_BODY, 0, 0, 480, 380);
    // The view loads on its own time, so the script may ask for the picture only after the wait
    // has reported the page as shown.
    ShowMailInView(accountID_, mail->UID);
    ASSERT_TRUE(WaitHtmlViewShown(GAD_MAIL_BODY));
    // "complete" is true for a picture that failed to load too, but its natural size is then 0x0.
    // The "24x12" is what proves that the bytes from the mail were decoded.
    HtmlViewReadsAs(GAD_MAIL_BODY,
                    "(() => { const i = document.getElementById('bild'); "
                    "return i.complete + ' ' + i.naturalWidth + 'x' + i.naturalHeight; })()",
                    "true 24x12");

    // A list and not a single string, so an address handed over twice, or the share's address in
    // addition, would show up in the comparison.
    std::vector<std::string> opened;
    proc::DesktopOpener previous = proc::SetDesktopOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Both links must raise the same change event; the difference is made afterwards in
    // OpenMailBodyLink, which hands on the https address and not the smb one. Waiting for the
    // event also makes sure that the click has been reported before the link is asked for.
    for (const char* link : {"web", "freigabe"}) {
        ASSERT_TRUE(ClickHtmlElement(GAD_MAIL_BODY, link));
        ASSERT_TRUE(WaitForEvent(std::string("the click on ") + link, [](int kind) {
            return kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_MAIL_BODY && gui::EventType() == gui::ET_CHANGE;
        }));
        OpenMailBodyLink(GAD_MAIL_BODY);
    }
    proc::SetDesktopOpener(previous);
    EXPECT_EQ(opened, std::vector<std::string>{"https://firma.example/info?a=1"});
    // The view must still show the mail itself: a click that led the page away would have changed
    // the protocol of its address.
    EXPECT_EQ(ReadHtmlView(GAD_MAIL_BODY, "location.protocol"), "orvane-mail:");

    ShowMailInView(accountID_, signedUID);
    ASSERT_TRUE(WaitHtmlViewShown(GAD_MAIL_BODY));
    HtmlViewReadsAs(GAD_MAIL_BODY,
                    "(() => { const i = document.getElementById('siegel'); "
                    "return i.complete + ' ' + i.naturalWidth + 'x' + i.naturalHeight; })()",
                    "true 16x8");
    gui::CloseWindow(window);
}

namespace {

MailData ListMail(int64_t uid, const std::string& from, const std::string& subject, int64_t seen, int64_t adrID,
                  int byEmail, int byDomain, int attachments) {
    MailData mail;
    mail.ID = uid;
    mail.UID = uid;
    mail.accountID = 0;   // set by the test
    mail.from_email = from;
    mail.subject = subject;
    mail.seen = seen;
    mail.adrID = adrID;
    mail.linkByEmail = byEmail;
    mail.linkByDomain = byDomain;
    mail.numAttachements = attachments;
    mail.datum = "0" + std::to_string(uid) + ".06.2025 10:00:00";
    return mail;
}

}  // namespace

// The page's gadgets on a window of their own, with an account holding four listed mails.
class MailPageList : public MailSyncDatabase {
protected:
    // Builds just as much of the page as its list functions need. The window has to come first
    // because the gadgets are placed on it, and the mails are put straight into the account, with
    // no sync, so the tests know each row's content.
    void SetUp() override {
        MailSyncDatabase::SetUp();
        if (HasFatalFailure()) return;
        // The linked addresses of the mails 1 and 2.
        for (int64_t id : {8, 9}) {
            AdresseData firma;
            firma.ID = id;
            firma.name = "Firma " + std::to_string(id);
            gAdressList.push_back(firma);
        }
        gui::OpenWindow(WIN_MAIN, 0, 0, 900, 600, "Test", gui::WF_TITLEBAR);
        ASSERT_TRUE(gui::IsWindow(WIN_MAIN));
        gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 0, 200, 20);
        // The entry carries the account's ID as its item data, so the account is known by that
        // number and not by the text "Büro" or its place in the box.
        gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, "Büro"), accountID_);
        gui::SetGadgetState(GAD_MAIL_ACCOUNT, 0);
        // The order of the two entries carries meaning: 0 is unread and 1 is all, the same values
        // the tests pass to FillMailList as its last argument.
        gui::ComboBoxGadget(GAD_MAIL_FILTER, 0, 20, 200, 20);
        gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Ungelesene E-Mails");
        gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Alle E-Mails");
        gui::SetGadgetState(GAD_MAIL_FILTER, 1);
        // The gadget brings column 0 with it and the loop adds 1 to 5. That gives the numbers used
        // in the tests: 1 for the link colour, 2 sender, 3 subject, 4 date and 5 address.
        gui::ListIconGadget(GAD_MAIL_LIST, 0, 40, 800, 400, "", 26);
        int column = 1;
        for (const char* title : {"", "Absender", "Betreff", "Datum", "Adresse"})
            gui::AddGadgetColumn(GAD_MAIL_LIST, column++, title, 100);
        // Each mail stands for one case: 4 unread without a link, 3 already read, 2 linked by
        // domain to address 9 and with attachments, 1 linked by e-mail to address 8. They stand in
        // falling order, and the tests rely on both the order and the index.
        Account().mails = {ListMail(4, "sales@shop.example", "Ihr Angebot", 0, 0, 0, 0, 0),
                           ListMail(3, "bob@example.org", "Plain text only", 1, 0, 0, 0, 0),
                           ListMail(2, "anna@example.org", "Report with two attachments", 0, 9, 0, 1, 2),
                           ListMail(1, "juergen@example.org", "Grüße aus München", 0, 8, 1, 0, 0)};
        for (MailData& mail : Account().mails) mail.accountID = accountID_;
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped early, so the window may not have been opened yet.
        if (gui::IsWindow(WIN_MAIN)) gui::CloseWindow(WIN_MAIN);
        MailSyncDatabase::TearDown();
    }
    // Reads the texts as shown, from the top row down, so one comparison checks which rows are
    // there, how many, and in what order.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < gui::CountGadgetItems(GAD_MAIL_LIST); ++row)
            texts.push_back(gui::GetGadgetItemText(GAD_MAIL_LIST, row, column));
        return texts;
    }
};

TEST_F(MailPageList, RowsShowSenderLinkColourAndAddress) {
    FillMailList(GAD_MAIL_LIST, accountID_, 1);
    ASSERT_EQ(gui::CountGadgetItems(GAD_MAIL_LIST), 4);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"sales@shop.example", "bob@example.org", "anna@example.org",
                                                   "juergen@example.org"}));
    EXPECT_EQ(Column(5), (std::vector<std::string>{"", "", "@DOMAIN: Firma 9", "Firma 8"}));
    // The row's item data is the mail's number and not its place: row 2 holds mail 2, the one from
    // anna. Through it a row still leads to the right mail after filtering or sorting.
    EXPECT_EQ(gui::GetGadgetItemData(GAD_MAIL_LIST, 2), 2);
    // Red stands for no link, yellow for a link by domain and green for one by e-mail address. A
    // read mail without a link is red like an unread one.
    const int64_t colours[] = {gui::RGB(247, 0, 0), gui::RGB(247, 0, 0), gui::RGB(247, 240, 0), gui::RGB(0, 245, 0)};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_MAIL_LIST, row, gui::COLOR_BACK, 1), colours[row]) << row;
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_MAIL_LIST, row, gui::COLOR_BACK, 2), gRowColors[row % 2]) << row;
    }

    // The unread view leaves the read mail out; the row colours alternate over the shown rows only.
    FillMailList(GAD_MAIL_LIST, accountID_, 0);
    EXPECT_EQ(Column(2), (std::vector<std::string>{"sales@shop.example", "anna@example.org", "juergen@example.org"}));
    // In the full list anna's mail is row 2 and has the first colour. With bob's read mail left
    // out it moves up to row 1 and must take the second.
    EXPECT_EQ(gui::GetGadgetItemColor(GAD_MAIL_LIST, 1, gui::COLOR_BACK, 2), gRowColors[1]);
}

// The mail window's list: every mail, read or hidden by the page's search, in its own five columns, the
// link colour in column 0 and no alternating rows.
TEST_F(MailPageList, TheMailWindowsListShowsEveryMailInItsOwnColumns) {
    gui::ListIconGadget(GAD_MAILWIN_LIST, 0, 450, 800, 100, "", 26);
    // Each column is added at the current count. Column 0 comes with the gadget, so the four
    // titles become 1 to 4, one less than on the page, which has a separate column for the link
    // colour.
    for (const char* title : {"Absender", "Betreff", "Datum", "Adresse"})
        gui::AddGadgetColumn(GAD_MAILWIN_LIST, gui::CountGadgetColumns(GAD_MAILWIN_LIST), title, 100);
    FillMailList(GAD_MAIL_LIST, accountID_, 1);
    FilterMailList("report");   // the page hides three of the four
    FillMailWindowList(GAD_MAILWIN_LIST, accountID_);
    ASSERT_EQ(gui::CountGadgetItems(GAD_MAILWIN_LIST), 4);
    const std::vector<std::vector<std::string>> rows = {
        {"", "sales@shop.example", "Ihr Angebot", "04.06.2025 10:00:00", ""},
        {"", "bob@example.org", "Plain text only", "03.06.2025 10:00:00", ""},
        {"", "anna@example.org", "Report with two attachments", "02.06.2025 10:00:00", "@DOMAIN: Firma 9"},
        {"", "juergen@example.org", "Grüße aus München", "01.06.2025 10:00:00", "Firma 8"}};
    const int64_t colours[] = {gui::RGB(247, 0, 0), gui::RGB(247, 0, 0), gui::RGB(247, 240, 0), gui::RGB(0, 245, 0)};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(gui::GetGadgetItemText(GAD_MAILWIN_LIST, row, column), rows[row][column]) << row << "/" << column;
        // The mails are numbered 4 to 1 from the top, so row 0 carries 4 and row 3 carries 1.
        EXPECT_EQ(gui::GetGadgetItemData(GAD_MAILWIN_LIST, row), 4 - row);
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_MAILWIN_LIST, row, gui::COLOR_BACK, 0), colours[row]) << row;
        EXPECT_EQ(gui::GetGadgetItemColor(GAD_MAILWIN_LIST, row, gui::COLOR_BACK, 1), gui::NO_COLOR) << row;
        // Row 2 is the one mail with attachments and must be the one row with a picture.
        EXPECT_EQ(gui::GetGadgetItemImage(GAD_MAILWIN_LIST, row) != 0, row == 2) << row;
    }
    FillMailWindowList(GAD_MAILWIN_LIST, 999);   // no such account: empty
    EXPECT_EQ(gui::CountGadgetItems(GAD_MAILWIN_LIST), 0);
}

TEST_F(MailPageList, FilterAndSortWorkOnTheShownList) {
    FillMailList(GAD_MAIL_LIST, accountID_, 1);   // fills the address texts the filter searches
    // Upper and lower case don't matter: "report" finds "Report with two attachments".
    FilterMailList("report");
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Report with two attachments"}));
    // The text "Firma 8" stands in neither sender nor subject but in the address column. It finds
    // juergen's mail alone, as anna's address is "Firma 9".
    FilterMailList("firma 8");
    EXPECT_EQ(Column(2), (std::vector<std::string>{"juergen@example.org"}));
    FilterMailList("");
    EXPECT_EQ(gui::CountGadgetItems(GAD_MAIL_LIST), 4);

    // The third argument gives the direction, 0 for rising and 1 for falling.
    SortMailList(GAD_MAIL_LIST, 3, 0);
    EXPECT_EQ(Column(3), (std::vector<std::string>{"Grüße aus München", "Ihr Angebot", "Plain text only",
                                                   "Report with two attachments"}));
    SortMailList(GAD_MAIL_LIST, 4, 1);   // "Datum" sorts by the cache's row order
    EXPECT_EQ(Column(2)[0], "sales@shop.example");
    // Column 0 sorts by attachments; falling, it brings anna's mail with its two to the top. That
    // row also serves the next step, where sorting by the link column must leave it in place.
    SortMailList(GAD_MAIL_LIST, 0, 1);
    EXPECT_EQ(Column(2)[0], "anna@example.org");
    SortMailList(GAD_MAIL_LIST, 1, 0);   // the link column sorts nothing
    EXPECT_EQ(Column(2)[0], "anna@example.org");
}

// The search finds a sender by the name mail programs show, whatever comments and folding the From
// field holds around it.
TEST_F(MailPageList, TheSearchFindsASenderByTheNameShown) {
    // The name is taken from the real parser and not typed in, so the search is tested against
    // what a sync would store for such a header, with its comments and folded lines.
    maillib::ParsedMail parsed;
    std::string error;
    ASSERT_TRUE(maillib::ParseMail("From: A (zzz)\r\n U\r\n Thor <a.u.thor@example.com> (Comment)\r\nSubject: s\r\n\r\nx\r\n",
                                   parsed, error))
        << error;
    Account().mails[0].from_name = parsed.fromName;
    FillMailList(GAD_MAIL_LIST, accountID_, 1);
    FilterMailList("a u thor");
    EXPECT_EQ(Column(2), (std::vector<std::string>{"sales@shop.example"}));
}

// Looks at both sides after marking: on the server the unread mails go from three to two, while
// the cached mail still says unread.
TEST_F(MailActions, MarkingReadSetsTheServerFlagOnlyAndKeepsTheList) {
    ASSERT_NE(BySubject("Report with two attachments"), nullptr);
    const int64_t uid = BySubject("Report with two attachments")->UID;
    MarkMailSeen(uid, accountID_);
    const std::vector<int64_t> unseen = Search("INBOX", "UNSEEN");
    EXPECT_EQ(std::count(unseen.begin(), unseen.end(), uid), 0);
    EXPECT_EQ(unseen.size(), 2u);
    EXPECT_EQ(BySubject("Report with two attachments")->seen, 0);   // the cached row stays as stored

    // Takes the flag off again, as the other tests count three unread mails on this server.
    maillib::ImapConnection imap = Server("INBOX", false);
    std::string error;
    ASSERT_TRUE(imap && maillib::ImapStoreFlag(*imap, uid, "\\Seen", false, error)) << error;
    maillib::ImapLogout(*imap);

    // For an account that doesn't exist the user gets an error message; 999 is an ID the fixture
    // has not set up.
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Das Mail-Account-Objekt konnte nicht initialisiert werden!", gui::ID_OK,
                            gui::MB_ICONERROR);
    MarkMailSeen(uid, 999);
}

// Every call to the server that a mail action makes on the interface thread, after its connection too,
// waits with the windows drawn and the busy pointer shown: against a server that holds each command
// after SELECT until the interface thread has turned while it waited, every one is answered, the
// pointer busy meanwhile and normal after the action; one made on the interface thread would wait in
// vain until the time-out.
TEST_F(MailActions, EveryServerCallOfAnActionLeavesTheWindowsDrawn) {
    MailData* mail = nullptr;
    for (MailData& m : Account().mails)
        if (m.subject == "Report with two attachments") mail = &m;
    ASSERT_NE(mail, nullptr);
    const int64_t uid = mail->UID;
    FakeImapServer server(WithCrlf(SeedFile("2-two-attachments.eml")), 1, true);
    ASSERT_NE(server.port, 0);
    // From here on the account talks to the fake server, without encryption. The mails in the list
    // stay those of the earlier sync, so the UID is still known locally.
    Account().imap_port = server.port;
    Account().useSSL = 0;
    gMailTimeoutSeconds = 5;   // what a held call waits on the interface thread before it fails
    QTimer turn;               // a turn of the interface thread through its events
    std::set<std::string> heldWithoutBusyPointer;
    // A timer with interval 0 fires when the interface thread gets back to its events. If an
    // action blocks the thread, this never runs, nothing is released and the call ends in the
    // time-out. The pointer is looked at before Release, since afterwards the action could finish
    // and set it back. An override cursor of nullptr means the normal pointer.
    QObject::connect(&turn, &QTimer::timeout, [&server, &heldWithoutBusyPointer] {
        const std::string held = server.Holding();
        if (held.empty()) return;
        const QCursor* pointer = QGuiApplication::overrideCursor();
        if (!pointer || pointer->shape() != Qt::WaitCursor) heldWithoutBusyPointer.insert(held);
        server.Release();
    });
    turn.start(0);
    // The calls are listed in the order they must arrive. Archiving needs two connections: it
    // fetches the mail and logs out, and after the import it connects again to set the flag, hence
    // the two LOGOUTs.
    const struct {
        const char* action;
        std::function<void()> run;
        std::vector<std::string> calls;
    } cases[] = {
        {"Als gelesen markieren", [&] { MarkMailSeen(uid, accountID_); }, {"UID STORE", "LOGOUT"}},
        {"beantwortet", [&] { SetMailAnswered(accountID_, uid, "INBOX"); }, {"UID STORE", "LOGOUT"}},
        {"Anhang", [&] { EXPECT_EQ(OpenMailAttachment(accountID_, uid, 0, 0), 1); }, {"UID FETCH", "LOGOUT"}},
        {"archivieren",
         [&] {
             ScriptedResponder responder;
             responder.ExpectMessage("E-Mail archiviert", "Die gewählte E-Mail wurde ins Archiv übertragen.", gui::ID_OK,
                                     gui::MB_ICONINFORMATION);
             ArchiveMail(uid, accountID_, 1);
         },
         {"UID FETCH", "LOGOUT", "UID STORE", "LOGOUT"}},
        {"anzeigen",
         [&] {
             // With both bodies emptied the mail has nothing to show, so ShowBody must fetch it
             // from the server. Otherwise there might be no call to hold.
             mail->bodyHTML.clear();
             mail->bodyPLAIN.clear();
             MailWindow_ShowBody(accountID_, uid, 0);
             EXPECT_FALSE(mail->bodyHTML.empty() && mail->bodyPLAIN.empty());
         },
         {"UID FETCH", "LOGOUT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Released() goes on growing over all cases, so its length before the action marks where
        // this action's own calls begin.
        const size_t before = server.Released().size();
        heldWithoutBusyPointer.clear();
        c.run();
        const std::vector<std::string> released = server.Released();
        EXPECT_EQ(std::vector<std::string>(released.begin() + long(before), released.end()), c.calls);
        EXPECT_EQ(heldWithoutBusyPointer, std::set<std::string>{}) << "held with the normal pointer";
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the pointer stays busy after the action";
    }
    // The timer's function holds references to the server and the set of names, so it is stopped
    // once the last action is over. The short time-out is a global and goes back to the tests'
    // usual value.
    turn.stop();
    gMailTimeoutSeconds = kMailTestTimeoutSeconds;
}

namespace {

// Where a drawing is dark: the strokes of black text, whatever the light background under them.
std::vector<bool> DarkMask(int64_t output, int x, int y, int width, int height) {
    // The mask runs row by row, so two masks of the same width and height can be compared entry by
    // entry. All three channels must be below 110: a light or strongly coloured background keeps
    // at least one of them high and does not count.
    std::vector<bool> mask;
    gui::StartDrawing(output);
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const int64_t colour = gui::Point(column, row);
            mask.push_back(gui::Red(colour) < 110 && gui::Green(colour) < 110 && gui::Blue(colour) < 110);
        }
    gui::StopDrawing();
    return mask;
}

// True when the header shows exactly this text at (x, y), compared stroke by stroke with the text
// drawn alone; the margin behind it must stay free of strokes.
bool HeaderShows(int x, int y, const std::string& text, int font) {
    // The margin is part of the compared area, so a longer text that merely begins like the
    // expected one fails, through its strokes behind the end. The text's width plus these 12
    // pixels has to fit the 400 of the scratch image.
    constexpr int kMargin = 12, kHeight = 16;
    const int scratch = gui::CreateImage(gui::ANY, 400, kHeight, 24, gui::RGB(255, 255, 255));
    gui::StartDrawing(gui::ImageOutput(scratch));
    // The font must be set before TextWidth, which measures with the current one; a wrong width
    // would shift the margin.
    gui::DrawingFont(font);
    const int width = gui::TextWidth(text) + kMargin;
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawText(0, 0, text, gui::RGB(0, 0, 0));
    gui::StopDrawing();
    const std::vector<bool> expected = DarkMask(gui::ImageOutput(scratch), 0, 0, width, kHeight);
    gui::FreeImage(scratch);
    const std::vector<bool> shown = DarkMask(gui::CanvasOutput(GAD_MAIL_HEADER), x, y, width, kHeight);
    int strokes = 0, differences = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        strokes += expected[i];
        differences += expected[i] != shown[i];
    }
    // Up to a tenth of the strokes may differ, for instance 20 out of 200, to allow for small
    // differences in edge smoothing. The test for strokes > 0 keeps an expected text without any
    // stroke from matching an empty header.
    return strokes > 0 && differences * 10 <= strokes;
}

// The mask cuts the value down to its three colour bytes, so it can be compared with a plain
// gui::RGB value whatever stands in the bits above.
int64_t FolderPixel(int x, int y) {
    gui::StartDrawing(gui::CanvasOutput(GAD_MAIL_FOLDERS));
    const int64_t colour = gui::Point(x, y) & 0xFFFFFF;
    gui::StopDrawing();
    return colour;
}

// A canvas mouse event as the event loop hands it to the page.
void FolderMouse(int type, int x, int y) {
    // Here the type stands between x and y, unlike in FolderMouse's own parameters. The wait takes
    // the event off the queue, and only then is the type handed to the page's handler. A failed
    // ASSERT leaves this helper alone; the calling test goes on.
    ClickCanvasAt(WIN_MAIN, GAD_MAIL_FOLDERS, x, type, y);
    ASSERT_TRUE(WaitForEvent("the folder list's mouse event", [&](int kind) {
        return kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_MAIL_FOLDERS && gui::EventType() == type;
    }));
    HandleMailFolderEvent(type);
}

}  // namespace

TEST_F(MailPageList, TheHeaderNamesAttachmentsAndTheLinkedAddress) {
    gui::UseGadgetList(WIN_MAIN);
    gui::CanvasGadget(GAD_MAIL_HEADER, 0, 450, 900, 45);
    // The contact area starts at two thirds of the width of 900, at 600, and its text 40 pixels
    // further on, at 640.
    const int contactX = 900 / 3 * 2 + 40;
    FindAdresse(8)->vorname = "Jürgen";
    // Index 1 is mail 3, which gets one attachment so that the singular "1 Anhang" is covered
    // beside none and two.
    Account().mails[1].numAttachements = 1;
    const struct {
        int64_t uid;
        std::string attachments;
        bool unlinked;
    } cases[] = {{4, "kein Anhang", true}, {3, "1 Anhang", true}, {2, "2 Anhänge", false}, {1, "kein Anhang", false}};
    // Each mail is drawn over the one before on the same canvas, so remains of an earlier text
    // would show up as extra strokes too.
    for (const auto& c : cases) {
        DrawMailHeader(GAD_MAIL_HEADER, accountID_, c.uid);
        EXPECT_TRUE(HeaderShows(320, 23, c.attachments, FONT_8_BOLD)) << c.uid;
        EXPECT_EQ(HeaderShows(contactX, 6, "Keine Übereinstimmung gefunden", FONT_8), c.unlinked) << c.uid;
    }
    EXPECT_FALSE(HeaderShows(320, 23, "1 Anhang", FONT_8_BOLD));   // the last mail's text is not this one
    EXPECT_TRUE(HeaderShows(contactX, 6, "Jürgen Firma 8", FONT_8));

    // No mail selected: an empty strip.
    DrawMailHeader(GAD_MAIL_HEADER, accountID_, 0);
    EXPECT_FALSE(HeaderShows(320, 23, "kein Anhang", FONT_8_BOLD));
    EXPECT_FALSE(HeaderShows(contactX, 6, "Keine Übereinstimmung gefunden", FONT_8));
}

// A subject longer than its room stops short of the contact area with an ellipsis; the tooltip of the
// strip gives it whole.
TEST_F(MailPageList, ALongSubjectEndsBeforeTheContactAndShowsWholeInTheTooltip) {
    gui::UseGadgetList(WIN_MAIN);
    gui::CanvasGadget(GAD_MAIL_HEADER, 0, 450, 900, 45);
    const int contactX = 900 / 3 * 2;
    std::string subject = "Anfrage";
    while (subject.size() < 300) subject += " zum Angebot über die Lieferung";
    Account().mails[0].subject = subject;
    DrawMailHeader(GAD_MAIL_HEADER, accountID_, 4);
    EXPECT_TRUE(HeaderShows(contactX + 40, 6, "Keine Übereinstimmung gefunden", FONT_8));
    // These are the columns 591 to 599, right before the contact area; not one dark pixel may lie
    // there. The next check takes 540 to 589 and wants strokes, so a subject cut off far too early
    // fails as well.
    const std::vector<bool> gap = DarkMask(gui::CanvasOutput(GAD_MAIL_HEADER), contactX - 9, 6, 9, 14);
    EXPECT_EQ(std::count(gap.begin(), gap.end(), true), 0) << "the subject runs into the contact";
    const std::vector<bool> subjectEnd = DarkMask(gui::CanvasOutput(GAD_MAIL_HEADER), contactX - 60, 6, 50, 14);
    EXPECT_GT(std::count(subjectEnd.begin(), subjectEnd.end(), true), 0) << "the subject uses its room";
    EXPECT_EQ(gui::GetGadgetToolTip(GAD_MAIL_HEADER), subject);

    // With no mail selected the tooltip has to go too, or the strip would still give the last
    // subject.
    DrawMailHeader(GAD_MAIL_HEADER, accountID_, 0);
    EXPECT_EQ(gui::GetGadgetToolTip(GAD_MAIL_HEADER), "");
}

// The points are chosen by height: y 2 lies in the first row, 50 in the second, 120 and 130 below
// the third. Colours are read at x 200 and the row's state is checked beside them, so both the
// drawing and the data behind it are covered.
TEST_F(MailPageList, FolderRowsLightUpUnderTheMouseAndAClickShowsTheFolder) {
    gui::UseGadgetList(WIN_MAIN);
    gui::CanvasGadget(GAD_MAIL_FOLDERS, 0, 450, 245, 140);
    for (const char* name : {"INBOX", "Kunden", "Archiv"}) {
        MailFolderData folder;
        folder.name = name;
        folder.accountID = accountID_;
        Account().folders.push_back(folder);
    }
    // The folder list takes the selected row from these two globals, so they must be set before it
    // is drawn.
    gCurrentMailAccountID = accountID_;
    gCurrentMailFolder = "INBOX";
    DrawMailFolderList(accountID_);
    const int64_t white = gui::RGB(255, 255, 255), hover = gui::RGB(232, 232, 232);
    const int64_t selected = gRowColors[1] & 0xFFFFFF;
    EXPECT_EQ(FolderPixel(200, 2), selected);
    EXPECT_EQ(FolderPixel(200, 50), white);

    FolderMouse(gui::ET_MOUSE_MOVE, 100, 50);   // over "Kunden"
    EXPECT_EQ(Account().folders[1].hover, 1);
    EXPECT_EQ(FolderPixel(200, 50), hover);
    FolderMouse(gui::ET_MOUSE_MOVE, 100, 120);   // below the last row
    EXPECT_EQ(Account().folders[1].hover, 0);
    EXPECT_EQ(FolderPixel(200, 50), white);

    FolderMouse(gui::ET_LEFT_CLICK, 100, 130);   // a click on no row changes nothing
    EXPECT_EQ(gCurrentMailFolder, "INBOX");
    // Checked at once after the click, since a sync started by mistake could be over a little
    // later and go unnoticed.
    EXPECT_FALSE(MailSyncRunning());

    FolderMouse(gui::ET_LEFT_CLICK, 100, 50);
    // The folder changes with the click itself, before the sync has brought anything.
    EXPECT_EQ(gCurrentMailFolder, "Kunden");
    // The sync runs beside the interface, so the test waits for its end, within a bound, and then
    // calls HandleMailSyncDone itself to have the page take up the result.
    WaitUntilPolling("the end of the page sync", [] { return !MailSyncRunning(); }, kSyncBoundMs);
    HandleMailSyncDone(accountID_);
    ASSERT_EQ(Account().folders.size(), 3u);   // a folder click keeps the list
    EXPECT_EQ(FolderPixel(200, 50), selected);
    EXPECT_EQ(FolderPixel(200, 2), white);
}
