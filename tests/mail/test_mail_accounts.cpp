// Mail accounts in memory and at rest: load order, user links, lookups, the default and chosen
// sending account, and the encryption of stored passwords.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "../support/file_bytes.h"
#include "core/db.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/password_crypto.h"
#include "mail_accounts_fixture.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"

namespace {

// Adds nothing to the fixture but the suite's name. Each test starts with a database of its own,
// an empty account list and user management switched off.
class MailAccountList : public MailAccountDatabase {};

// Zeta is inserted before Alpha, so the order by ID differs from the order by name and the check
// on the first entry can tell them apart.
TEST_F(MailAccountList, LoadsByNameWithLinksOnlyWhenAskedAndKeepsListsAcrossReloads) {
    const int64_t zeta = InsertAccount("Zeta", "pw-z", 1, 1);
    const int64_t alpha = InsertAccount("Alpha", "pw-a", 0, 1);
    LinkUser(zeta, 7);
    LinkUser(zeta, 9);
    LoadMailAccountList(1);
    ASSERT_EQ(gMailAccountList.size(), 2u);
    EXPECT_EQ(gMailAccountList[0].name, "Alpha");
    EXPECT_EQ(gMailAccountList[1].userIDs, (std::vector<int64_t>{7, 9}));
    EXPECT_TRUE(gMailAccountList[0].userIDs.empty());
    EXPECT_EQ(GetMailAccountText(zeta, 0), "Zeta");
    EXPECT_EQ(GetMailAccountText(zeta, 1), "Zeta@example.org");
    EXPECT_EQ(GetMailAccountText(zeta, 2), "/vorlagen/Zeta.html");
    // The fields 0 to 2 are name, login and template file. A field beyond them gives an empty
    // text, as an unknown account ID does.
    EXPECT_EQ(GetMailAccountText(zeta, 3), "");
    EXPECT_EQ(GetMailAccountText(999, 0), "");
    EXPECT_EQ(FindMailAccount(999), nullptr);

    FindMailAccount(alpha)->mails.push_back(MailData{});
    // Mails and folders are put into the list in memory only, so after the reload they can come
    // from nowhere but the previous entry.
    FindMailAccount(alpha)->folders = {MailFolderData{0, "INBOX"}};
    // The rename shows that a reload matches old and new entries by ID: the lists filled under
    // "Alpha" have to turn up under "Beta". The deleted Zeta has to disappear at the same load.
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET name='Beta' WHERE ID=?;", {alpha}));
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM mail_accounts WHERE ID=?;", {zeta}));
    LoadMailAccountList(0);
    ASSERT_EQ(gMailAccountList.size(), 1u);
    EXPECT_EQ(gMailAccountList[0].name, "Beta");
    EXPECT_EQ(gMailAccountList[0].mails.size(), 1u);
    ASSERT_EQ(gMailAccountList[0].folders.size(), 1u);
    EXPECT_EQ(gMailAccountList[0].folders[0].name, "INBOX");

    LoadMailAccountUsers(alpha);
    EXPECT_TRUE(FindMailAccount(alpha)->userIDs.empty());
    // The new row changes the table alone; the list in memory learns of user 3 through the second
    // LoadMailAccountUsers.
    LinkUser(alpha, 3);
    LoadMailAccountUsers(alpha);
    EXPECT_EQ(FindMailAccount(alpha)->userIDs, (std::vector<int64_t>{3}));
}

// The list is filled once before the table is dropped, so the test shows that a failed load
// removes the old entries instead of leaving stale ones. The default account is then 0, meaning
// none.
TEST_F(MailAccountList, AFailingQueryEmptiesTheListWithAMessage) {
    InsertAccount("Alpha", "pw", 1, 1);
    LoadMailAccountList(1);
    ASSERT_EQ(gMailAccountList.size(), 1u);
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE mail_accounts;"));
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Die Mail-Account Daten konnten nicht geladen werden!\r\r", gui::ID_OK, gui::MB_ICONERROR);
    LoadMailAccountList(1);
    EXPECT_TRUE(gMailAccountList.empty());
    EXPECT_EQ(GetDefaultMailAccount(), 0);
}

TEST_F(MailAccountList, ClearPasswordsAreEncryptedAtTheLoadAndReadBackExactly) {
    // The blanks at both ends, the quote and the umlaut would show any trimming, quoting or change
    // of encoding on the way through encryption and database.
    const int64_t id = InsertAccount("Alpha", " geh'eim ", 1, 1, "smtp ü");
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, " geh'eim ");
    EXPECT_EQ(FindMailAccount(id)->SMTPPass, "smtp ü");
    const std::string stored = StoredText(id, "pass");
    // A result of 0 from rfind with start 0 means that the value begins with the prefix that marks
    // an encrypted password.
    EXPECT_EQ(stored.rfind("enc1:", 0), 0u) << stored;
    EXPECT_EQ(StoredText(id, "SMTPPass").rfind("enc1:", 0), 0u);
    EXPECT_EQ(stored.find("eim"), std::string::npos);

    struct stat info {};
    // The load had to encrypt and found no key, so it created one: 32 bytes, readable and writable
    // by the owner only.
    ASSERT_EQ(stat(MailKeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    // A second load leaves the stored values as they are and reads the same.
    LoadMailAccountList(1);
    // An encrypted value is recognised and not encrypted a second time, so the stored text stays
    // identical.
    EXPECT_EQ(StoredText(id, "pass"), stored);
    EXPECT_EQ(FindMailAccount(id)->pass, " geh'eim ");
}

// The first call creates the key and the second reads the same one back. A replaced key would make
// the passwords stored under the old one unreadable, so a damaged file has to lead to an error and
// not to a new key.
TEST_F(MailAccountList, TheKeyIsNeverReplaced) {
    std::string first, second, reason;
    ASSERT_TRUE(LoadOrCreateMailKey(first, reason)) << reason;
    ASSERT_TRUE(LoadOrCreateMailKey(second, reason)) << reason;
    EXPECT_EQ(first, second);
    // Cuts the key file down to four bytes. Loading then fails with a reason that names the file,
    // and encrypting fails with it.
    std::ofstream(MailKeyPath(), std::ios::trunc) << "kurz";
    EXPECT_FALSE(LoadOrCreateMailKey(second, reason));
    EXPECT_NE(reason.find("main.db.mailkey"), std::string::npos) << reason;
    std::string stored;
    EXPECT_FALSE(EncryptPassword("x", stored, reason));
}

// The key belongs to the database: a second machine (another data folder) that opens the same file
// reads the passwords the first one stored, and the other way round.
TEST_F(MailAccountList, EveryMachineThatOpensTheDatabaseReadsItsPasswords) {
    // The folders end in a slash because file names are appended to gDataDir directly. Only
    // gDataDir changes between the machines; gOpenedDBFile stays, and the key path follows that
    // one.
    const std::string machineA = dir_ + "/A/", machineB = dir_ + "/B/";
    std::filesystem::create_directories(machineA);
    std::filesystem::create_directories(machineB);
    const int64_t id = InsertAccount("Alpha", "secret", 1, 1);
    gDataDir = machineA;
    LoadMailAccountList(1);
    EXPECT_EQ(MailKeyPath(), dir_ + "/main.db.mailkey");
    EXPECT_FALSE(std::filesystem::exists(machineA + "mail.key"));

    gDataDir = machineB;
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, "secret");
    EXPECT_FALSE(FindMailAccount(id)->passUnreadable);
    std::string stored, reason;
    // Stands for machine B saving a new password: it is encrypted under the key beside the
    // database, so A can read it at its next load.
    ASSERT_TRUE(EncryptPassword("neu von B", stored, reason)) << reason;
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET pass=? WHERE ID=?;", {stored, id}));

    gDataDir = machineA;
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, "neu von B");
}

// An older version's "mail.key" in the data folder that reads the stored passwords is moved beside
// the database once; a second machine's older key rescues what only it reads, which is stored again
// under the database's key; a key that reads nothing stays where it is.
TEST_F(MailAccountList, OlderKeysInTheDataFoldersMoveToTheDatabaseOnce) {
    // The order C, A, B matters. C comes while the database has no key yet, A's key then becomes
    // the database's key, and B arrives when that place is taken, so its key can serve only to
    // read the old value.
    const std::string machineA = dir_ + "/A/", machineB = dir_ + "/B/", machineC = dir_ + "/C/";
    for (const std::string& folder : {machineA, machineB, machineC}) std::filesystem::create_directories(folder);
    const int64_t id = InsertAccount("Alpha", "", 1, 1, "");
    // Each call leaves a different key in its folder. One row thus holds two passwords under two
    // keys, while C's key fits neither of them.
    const std::string passA = UnderOlderKey("von A", machineA);
    const std::string smtpB = UnderOlderKey("von B", machineB);
    UnderOlderKey("von C", machineC);
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET pass=?, SMTPPass=? WHERE ID=?;", {passA, smtpB, id}));
    // Read now, because A's key file is gone from its folder after the move and the later checks
    // compare with these bytes.
    const std::string keyA = ReadBytes(machineA + "mail.key");
    const std::string keyC = ReadBytes(machineC + "mail.key");

    gDataDir = machineC;   // reads nothing: no key is moved, nothing is written
    LoadMailAccountList(1);
    EXPECT_TRUE(FindMailAccount(id)->passUnreadable);
    EXPECT_TRUE(FindMailAccount(id)->SMTPPassUnreadable);
    EXPECT_FALSE(std::filesystem::exists(MailKeyPath()));
    EXPECT_EQ(ReadBytes(machineC + "mail.key"), keyC);

    gDataDir = machineA;
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, "von A");
    EXPECT_TRUE(FindMailAccount(id)->SMTPPassUnreadable);
    EXPECT_EQ(ReadBytes(MailKeyPath()), keyA);
    EXPECT_FALSE(std::filesystem::exists(machineA + "mail.key"));
    struct stat info {};
    ASSERT_EQ(stat(MailKeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The moved key still reads this value, so there was no need to store it again.
    EXPECT_EQ(StoredText(id, "pass"), passA);

    gDataDir = machineB;
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, "von A");
    EXPECT_EQ(FindMailAccount(id)->SMTPPass, "von B");
    EXPECT_NE(StoredText(id, "SMTPPass"), smtpB);   // under the database's key now
    // B's key has nothing left to read once its password is stored under the database's key. The
    // file goes, and the database's key is still A's.
    EXPECT_FALSE(std::filesystem::exists(machineB + "mail.key"));
    EXPECT_EQ(ReadBytes(MailKeyPath()), keyA);

    gDataDir = machineC;   // and every machine reads both
    LoadMailAccountList(1);
    EXPECT_EQ(FindMailAccount(id)->pass, "von A");
    EXPECT_EQ(FindMailAccount(id)->SMTPPass, "von B");
    EXPECT_TRUE(std::filesystem::exists(machineC + "mail.key"));
}

// A password no key reads is held as unreadable, never used as an empty one and never overwritten,
// also when the other password of the row is encrypted at the same load.
TEST_F(MailAccountList, APasswordNoKeyReadsIsKeptAsStoredAndMarked) {
    const int64_t id = InsertAccount("Alpha", "", 1, 1, "smtp im Klartext");
    // Encrypted under a key that is deleted right away, so no key in reach can read it.
    const std::string foreign = UnderLostKey("fremd", dir_ + "/lost/");
    ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET pass=? WHERE ID=?;", {foreign, id}));
    {
        ScriptedResponder responder;   // no box at the load: the account settings tell it
        LoadMailAccountList(1);
    }
    const MailAccountData* account = FindMailAccount(id);
    // The empty text alone would look like an account without a password; the flag tells the two
    // apart.
    EXPECT_EQ(account->pass, "");
    EXPECT_TRUE(account->passUnreadable);
    EXPECT_EQ(account->SMTPPass, "smtp im Klartext");
    EXPECT_FALSE(account->SMTPPassUnreadable);
    // The load wrote to this row to encrypt SMTPPass, and the unreadable value had to survive that
    // write unchanged.
    EXPECT_EQ(StoredText(id, "pass"), foreign);
    EXPECT_EQ(StoredText(id, "SMTPPass").rfind("enc1:", 0), 0u);
}

// The leading letters fix the load order. Without user management the first active sending account
// wins: A is inactive, so it is B. For user 4 only A and C are linked, and A is inactive, so it is
// C. User 5 has no link and gets 0, not B as a fallback.
TEST_F(MailAccountList, DefaultSendingAccountByUserManagement) {
    const int64_t inactive = InsertAccount("A-inaktiv", "p", 1, 0);
    const int64_t unlinked = InsertAccount("B-ohne-Benutzer", "p", 1, 1);
    const int64_t linked = InsertAccount("C-verknuepft", "p", 1, 1);
    InsertAccount("D-empfang", "p", 0, 1);
    LinkUser(linked, 4);
    LinkUser(inactive, 4);
    LoadMailAccountList(1);
    EXPECT_EQ(GetDefaultMailAccount(), unlinked);
    gNutzerverwaltungAktiv = 1;
    gNutzerID = 4;
    EXPECT_EQ(GetDefaultMailAccount(), linked);
    gNutzerID = 5;
    EXPECT_EQ(GetDefaultMailAccount(), 0);
    // Composing to an address needs a default account; without one a box says so and nothing opens.
    const std::string composeTo = gMailComposeTo;
    // A marker: a refused ComposeMailTo has to leave the recipient of an earlier mail as it was.
    // The global's own value is put back at the end.
    gMailComposeTo = "vorher";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlender Account",
                                "Ihr Benutzer ist mit keinem aktiven E-Mail Account verknüpft, der E-Mails versendet. "
                                "Die E-Mail an a@x.de kann nicht geschrieben werden.",
                                gui::ID_OK);
        EXPECT_EQ(ComposeMailTo("a@x.de"), 0);
        // Without user management the reason is no longer the user's missing link but the lack of
        // any sending account, so the second box has another text. The reload is needed because
        // the update changes only the table.
        gNutzerverwaltungAktiv = 0;
        ASSERT_TRUE(DB_Update(gDB, "UPDATE mail_accounts SET useSMTP=0;"));
        LoadMailAccountList(1);
        responder.ExpectMessage("Fehlender Account", "Es ist kein aktiver E-Mail Account eingerichtet, der E-Mails versendet.",
                                gui::ID_OK);
        EXPECT_EQ(ComposeMailTo("a@x.de"), 0);
    }
    EXPECT_EQ(gMailComposeTo, "vorher");
    EXPECT_EQ(gMailComposeWindow, 0);
    gMailComposeTo = composeTo;
}

TEST_F(MailAccountList, ChooserAsksOnlyAmongSeveralSendingAccounts) {
    EXPECT_EQ(ChooseMailAccount(), 0);   // none
    const int64_t only = InsertAccount("Empfang", "p", 0, 0);
    // The account was inserted without a LoadMailAccountList, so the chooser has to find it by
    // itself. It neither sends nor is active and is returned all the same.
    EXPECT_EQ(ChooseMailAccount(), only);   // one: no question, whatever it is

    const int64_t sending = InsertAccount("Versand", "p", 1, 1);
    InsertAccount("Archiv", "p", 0, 1);
    LoadMailAccountList(1);
    // Differs from 0, which is the answer for a cancelled choice.
    int64_t chosen = -1;
    // ChooseMailAccount returns only when its window closes, so the steps act while it is open.
    // Selecting and accepting are separate steps, so that the button's state is checked after the
    // click on the list has been handled.
    DriveModalSteps([&] { chosen = ChooseMailAccount(); },
                    {InWindow(WIN_CHOOSER, "E-Mail Account auswählen", 1,
                              [&] {
                                  // Three accounts exist, but only "Versand" is active and sends.
                                  // The question comes even with this single row, since what skips
                                  // it is having one account in total.
                                  ASSERT_EQ(gui::CountGadgetItems(GAD_CHOOSER_ACCOUNT_LIST), 1);
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_ACCOUNT_LIST, 0, 1), "Versand");
                                  EXPECT_TRUE(gui::IsGadgetDisabled(GAD_CHOOSER_ACCOUNT_UEBERNEHMEN));
                                  gui::SetGadgetState(GAD_CHOOSER_ACCOUNT_LIST, 0);
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_ACCOUNT_LIST, gui::ET_LEFT_CLICK);
                              }),
                     InWindow(WIN_CHOOSER, "E-Mail Account auswählen", 1,
                              [&] {
                                  EXPECT_FALSE(gui::IsGadgetDisabled(GAD_CHOOSER_ACCOUNT_UEBERNEHMEN));
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_ACCOUNT_UEBERNEHMEN);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, sending);
    EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));

    // chosen still holds the account from the first round, so the 0 can only come from cancelling.
    DriveModalSteps([&] { chosen = ChooseMailAccount(); },
                    {InWindow(WIN_CHOOSER, "E-Mail Account auswählen", 1,
                              [] { ClickGadget(WIN_CHOOSER, GAD_CHOOSER_ACCOUNT_ABBRECHEN); })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, 0);
}

// The path is built from the account ID and the database's folder; no account 12 has to exist for
// it.
TEST_F(MailAccountList, CacheFileLiesBesideTheMainDatabase) {
    EXPECT_EQ(MailCachePath(12), dir_ + "/MailData_12.db");
}

}  // namespace
