// The mail cache file: its making, storing without doubles, the newest mails with their attachments,
// names with quotes, and the folder validity.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../support/file_bytes.h"
#include "mail_sync_fixture.h"

using MailCache = MailSyncDatabase;

namespace {

// Makes a mail whose subject and sender follow from its UID, so a loaded mail can be told by its
// values. Attachment i is named "datei" plus i with size 10 + i: the second is "datei1.pdf" with
// 11. The blanks around the body show whether storing trims it.
MailData Mail(int64_t uid, const std::string& folder, int attachments = 0) {
    MailData mail;
    mail.UID = uid;
    mail.accountFolder = folder;
    mail.subject = "Betreff " + std::to_string(uid);
    mail.from_email = "a" + std::to_string(uid) + "@example.org";
    mail.datum = "02.03.2021 09:05:07";
    mail.bodyHTML = "  <p>Text</p>  ";
    for (int i = 0; i < attachments; ++i) mail.attachements.push_back({"datei" + std::to_string(i) + ".pdf", 10 + i});
    mail.numAttachements = attachments;
    return mail;
}

}  // namespace

TEST_F(MailCache, AnEmptyFileIsMadeAnewWithItsTables) {
    const std::string path = MailCachePath(accountID_);
    WriteBytes(path, "");
    EXPECT_EQ(MailCacheExists(accountID_), 0);
    ASSERT_EQ(OpenMailCache(accountID_), 1);
    EXPECT_EQ(MailCacheExists(accountID_), 1);
    for (const char* table : {"Mails", "Attachements", "Folders"}) {
        // COUNT(*) gives a row even when nothing matches, so a table that was not made shows as 0
        // with its name in the message, not as a failed read.
        ASSERT_TRUE(DB_Query(gMailDB, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?;", {std::string(table)}));
        ASSERT_TRUE(DB_NextRow(gMailDB));
        EXPECT_EQ(DB_GetInt(gMailDB, 0), 1) << table;
        DB_Finish(gMailDB);
    }
    // The columns in the order other versions read them.
    ASSERT_TRUE(DB_Query(gMailDB, "SELECT * FROM Mails;"));
    // The result is not checked because the new table has no rows; the column count and names come
    // from the statement itself.
    DB_NextRow(gMailDB);
    EXPECT_EQ(DB_ColumnCount(gMailDB), 15);
    EXPECT_EQ(DB_ColumnName(gMailDB, 14), "adrID");
    DB_Finish(gMailDB);
}

TEST_F(MailCache, QuotesInFolderAndDateAreStoredAndFoundAgain) {
    ASSERT_EQ(OpenMailCache(accountID_), 1);
    MailData mail = Mail(7, "Kunden/O'Neil", 2);
    mail.datum = NormalizeMailDate("Tue, 2 Mar 2021 09:05:07 +0100 (O'Clock)");
    mail.subject = "It's done";
    std::string error;
    ASSERT_EQ(StoreMailBatch(gMailDB, accountID_, {mail}, error), 1) << error;
    EXPECT_EQ(GetMaxCachedUID(gMailDB, "Kunden/O'Neil"), 7);

    // LoadCachedMails takes no folder and follows this global, so it is set first. The last two
    // arguments choose what is loaded: 1, 0 the mails, 0, 1 the folders.
    gCurrentMailFolder = "Kunden/O'Neil";
    LoadCachedMails(accountID_, 1, 0);
    ASSERT_EQ(Account().mails.size(), 1u);
    const MailData& loaded = Account().mails[0];
    EXPECT_EQ(loaded.subject, "It's done");
    EXPECT_EQ(loaded.datum, mail.datum);
    EXPECT_EQ(loaded.bodyHTML, "  <p>Text</p>  ");   // bodies whole, blanks and all
    ASSERT_EQ(loaded.attachements.size(), 2u);
    EXPECT_EQ(loaded.attachements[1].name, "datei1.pdf");
    EXPECT_EQ(loaded.attachements[1].size, 11);
}

TEST_F(MailCache, AStoredMailIsNotStoredTwiceAndLinksSurviveTheRoundTrip) {
    ASSERT_EQ(OpenMailCache(accountID_), 1);
    MailData byDomain = Mail(1, "INBOX", 1);
    byDomain.adrID = 5;
    byDomain.linkByDomain = 1;
    MailData byEmail = Mail(2, "INBOX");
    byEmail.adrID = 6;
    byEmail.linkByEmail = 1;
    // The cast comes before the shift, since an int shifted by 40 is undefined.
    MailData big = Mail(int64_t(1) << 40, "INBOX");   // UIDs beyond 32 bits
    std::string error;
    ASSERT_EQ(StoreMailBatch(gMailDB, accountID_, {byDomain, byEmail, big}, error), 3) << error;
    // Stored before, twice in the batch, or the same UID in another folder.
    ASSERT_EQ(StoreMailBatch(gMailDB, accountID_, {byDomain, Mail(3, "INBOX"), Mail(3, "INBOX", 2), Mail(3, "Sent")}, error), 2)
        << error;
    // INBOX holds 1, 2, 2^40 and one 3; the 3 in "Sent" counts as a mail of its own, as a UID is
    // unique only within its folder.
    EXPECT_EQ(CachedRows("INBOX"), 4);
    EXPECT_EQ(CachedRows("Sent"), 1);

    gCurrentMailFolder = "INBOX";
    LoadCachedMails(accountID_, 1, 0);
    ASSERT_EQ(Account().mails.size(), 4u);
    // The order is not that of the UIDs: 3 came with the later batch and stands before 2^40. The
    // four are 3, 2^40, 2, 1, so index 3 below is the mail linked by domain and index 2 the one
    // linked by email.
    EXPECT_EQ(Account().mails[0].UID, 3);   // newest first
    EXPECT_TRUE(Account().mails[0].attachements.empty());   // the second copy's attachments stay out
    EXPECT_EQ(Account().mails[1].UID, int64_t(1) << 40);
    const MailData& domain = Account().mails[3];
    EXPECT_EQ(domain.adrID, 5);
    EXPECT_EQ(domain.linkByDomain, 1);
    EXPECT_EQ(domain.linkByEmail, 0);
    EXPECT_EQ(domain.attachements.size(), 1u);   // not attached twice
    EXPECT_EQ(Account().mails[2].linkByEmail, 1);
}

TEST_F(MailCache, TheLoadTakesTheThousandNewestMailsWithAllTheirAttachments) {
    ASSERT_EQ(OpenMailCache(accountID_), 1);
    std::vector<MailData> mails;
    // Even UIDs get three attachments. A limit counted over joined attachment rows instead of
    // mails would return far fewer than 1000 mails or cut off the attachments of the last one.
    for (int uid = 1; uid <= 1005; ++uid) mails.push_back(Mail(uid, "INBOX", uid % 2 == 0 ? 3 : 0));
    std::string error;
    ASSERT_EQ(StoreMailBatch(gMailDB, accountID_, mails, error), 1005) << error;
    gCurrentMailFolder = "INBOX";
    LoadCachedMails(accountID_, 1, 0);
    ASSERT_EQ(Account().mails.size(), 1000u);
    EXPECT_EQ(Account().mails.front().UID, 1005);
    // 1005 down to 6 are 1000 mails; 1 to 5 are the oldest and stay out.
    EXPECT_EQ(Account().mails.back().UID, 6);
    for (const MailData& mail : Account().mails)
        ASSERT_EQ(mail.attachements.size(), mail.UID % 2 == 0 ? 3u : 0u) << mail.UID;
}

TEST_F(MailCache, AChangedFolderValidityDropsOnlyThatFoldersMails) {
    ASSERT_EQ(OpenMailCache(accountID_), 1);
    std::string error;
    ASSERT_TRUE(CheckFolderValidity(gMailDB, "INBOX", 100, error)) << error;
    ASSERT_TRUE(CheckFolderValidity(gMailDB, "Sent", 100, error)) << error;
    ASSERT_EQ(StoreMailBatch(gMailDB, accountID_, {Mail(1, "INBOX", 1), Mail(2, "Sent")}, error), 2);
    // The same validity again keeps the stored mail; 101 in place of 100 makes the old UIDs
    // meaningless and empties the folder.
    ASSERT_TRUE(CheckFolderValidity(gMailDB, "INBOX", 100, error));
    EXPECT_EQ(CachedRows("INBOX"), 1);
    ASSERT_TRUE(CheckFolderValidity(gMailDB, "INBOX", 101, error));
    EXPECT_EQ(CachedRows("INBOX"), 0);
    EXPECT_EQ(CachedRows("Sent"), 1);
    EXPECT_EQ(GetMaxCachedUID(gMailDB, "INBOX"), 0);
}

TEST_F(MailCache, FoldersAreStoredOnceAndReloaded) {
    ASSERT_EQ(OpenMailCache(accountID_), 1);
    Account().folders = {MailFolderData{0, "INBOX"}, MailFolderData{0, "Kunden/Müller & Co"}};
    StoreMailFolders(gMailDB, accountID_, Account().folders);
    StoreMailFolders(gMailDB, accountID_, Account().folders);
    LoadCachedMails(accountID_, 0, 1);
    ASSERT_EQ(Account().folders.size(), 2u);
    // The folders went in with ID 0, so an ID above 0 shows that the list was read back from the
    // file.
    EXPECT_GT(Account().folders[0].ID, 0);
    EXPECT_EQ(Account().folders[1].name, "Kunden/Müller & Co");
}
