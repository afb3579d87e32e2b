// The mail accounts in memory: one record per row of mail_accounts, with the users linked to it.
#include <algorithm>

#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "mail/password_crypto.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"
#include "users/rights.h"

namespace {

// The integer columns hold 32-bit values.
int64_t Int32Column(DbRows& rows, DbName column) { return static_cast<int32_t>(rows.Int(column)); }

// Values are fetched by column name, so the column order of "SELECT *" does not matter. Both
// passwords are taken over as stored, possibly encrypted; OpenPasswords turns them into clear text
// later. The user links and the folder and mail lists stay empty here and are filled by
// LoadMailAccountList.
MailAccountData ReadAccountRow(DbRows& rows) {
    MailAccountData a;
    a.ID = Int32Column(rows, "ID");
    a.name = rows.Text("name");
    a.imap_server = rows.Text("imap_server");
    a.imap_port = Int32Column(rows, "imap_port");
    a.login = rows.Text("login");
    a.pass = rows.Text("pass");
    a.useSSL = Int32Column(rows, "useSSL");
    a.altInboxName = rows.Text("altInboxName");
    a.altOutBoxName = rows.Text("altOutBoxName");
    a.isActive = Int32Column(rows, "isActive");
    a.useSMTP = Int32Column(rows, "useSMTP");
    a.SMTPHost = rows.Text("SMTPHost");
    a.SMTPUser = rows.Text("SMTPUser");
    a.SMTPPass = rows.Text("SMTPPass");
    a.SMTPPort = Int32Column(rows, "SMTPPort");
    a.SMTPSSL = Int32Column(rows, "SMTPSSL");
    a.SMTPTLS = Int32Column(rows, "SMTPTLS");
    a.SMTPDisplayName = rows.Text("SMTPDisplayName");
    a.HTMLTemplateFile = rows.Text("HTMLTemplateFile");
    a.HTMLTemplateFileResponse = rows.Text("HTMLTemplateFileResponse");
    a.copy2imap = Int32Column(rows, "copy2imap");
    return a;
}

// One password column of one row to be stored (again) under the database's key: stored in the clear
// by an older version, or readable only with an older version's key.
struct PendingEncryption {
    int64_t ID = 0;
    const char* column = "";
    std::string clear;
};

// All in one transaction; only those columns are written, so a column whose value cannot be read
// keeps it. true when they were stored.
bool EncryptPending(const std::vector<PendingEncryption>& pending) {
    // Encrypting everything before the savepoint begins means a failure here returns with the
    // table untouched.
    std::vector<std::string> stored(pending.size());
    for (size_t i = 0; i < pending.size(); ++i) {
        std::string reason;
        if (!EncryptPassword(pending[i].clear, stored[i], reason)) return false;
    }
    if (!DB_BeginSavepoint(gDB, "mail_encrypt")) return false;
    for (size_t i = 0; i < pending.size(); ++i) {
        // The column name has to be part of the SQL text, because a placeholder can stand only for
        // a value. It comes from the fixed names in OpenPasswords, "pass" and "SMTPPass", not from
        // data.
        const std::string sql = std::string("UPDATE mail_accounts SET ") + pending[i].column + "=? WHERE ID=?;";
        if (!DB_Update(gDB, sql, {stored[i], pending[i].ID})) {
            // Takes back the rows already updated in this loop, so false does not leave half of
            // the passwords converted.
            DB_RollbackSavepoint(gDB, "mail_encrypt");
            return false;
        }
    }
    if (DB_ReleaseSavepoint(gDB, "mail_encrypt")) return true;
    DB_RollbackSavepoint(gDB, "mail_encrypt");
    return false;
}

// Decrypts the stored passwords in place; clear ones and those only the older key reads are collected
// to be stored under the database's key, unreadable ones marked.
void OpenPasswords(MailAccountData& account, std::vector<PendingEncryption>& pending, bool& rescued) {
    // One entry per password: the value, its unreadable flag and its column, so both go through
    // the same steps. The pointers lead into the account passed in and are used only during this
    // call.
    const struct {
        std::string* value;
        bool* unreadable;
        const char* column;
    } fields[] = {{&account.pass, &account.passUnreadable, "pass"},
                  {&account.SMTPPass, &account.SMTPPassUnreadable, "SMTPPass"}};
    for (const auto& field : fields) {
        // An empty password is simply not set: it is neither encrypted nor marked unreadable.
        if (field.value->empty()) continue;
        if (!IsEncryptedPassword(*field.value)) {
            // The value is already clear, so memory keeps it as it is and only the database copy
            // is queued. The continue also skips the assignment at the end of the loop, which
            // would overwrite it.
            pending.push_back({account.ID, field.column, *field.value});
            continue;
        }
        std::string clear;
        if (!DecryptPassword(*field.value, clear)) {
            if (DecryptWithLegacyMailKey(*field.value, clear)) {
                pending.push_back({account.ID, field.column, clear});
                rescued = true;
            } else {
                *field.unreadable = true;
            }
        }
        *field.value = clear;
    }
}

// Appends to userIDs without clearing or checking for duplicates, so callers pass accounts whose
// lists are empty. Links to an account that is not in the vector are dropped.
void ReadUserLinks(const std::string& sql, const DbParams& params, std::vector<MailAccountData>& accounts) {
    DbRows rows(gDB, sql, params);
    while (rows.Next()) {
        int64_t accountID = rows.Int("mailAccountID");
        for (MailAccountData& account : accounts)
            if (account.ID == accountID) account.userIDs.push_back(rows.Int("userID"));
    }
}

void DropWindowIfOpen(int window) {
    if (gui::IsWindow(window)) gui::CloseWindow(window);
}

}  // namespace

// Builds the new list in a local vector and swaps it in at the end, so FindMailAccount still sees
// the old accounts until then. Without withUserLinks == 1 the new records have empty userIDs, even
// if the old ones had them. The result is 0 on success and on failure alike.
int LoadMailAccountList(int withUserLinks) {
    std::vector<MailAccountData> loaded;
    DbRows rows(gDB, "SELECT * FROM mail_accounts ORDER BY name ASC;");
    while (rows.Next()) loaded.push_back(ReadAccountRow(rows));
    if (rows.Failed()) {
        // After a failed read the list is emptied instead of keeping a part of the rows; the
        // folders and mails held by the old records go with it.
        gMailAccountList.clear();
        gui::MessageRequester("Fehler", "Die Mail-Account Daten konnten nicht geladen werden!\r\r" + DB_ErrorText(),
                              gui::MB_ICONERROR);
        return 0;
    }
    if (withUserLinks == 1) ReadUserLinks("SELECT * FROM LinkTbl_MailAccountUserID;", {}, loaded);

    // An older version's key in the data folder comes beside the database before anything is read.
    std::vector<std::string> stored;
    // Collects both passwords in their stored form. This has to happen before OpenPasswords, which
    // replaces them with clear text.
    for (const MailAccountData& account : loaded) stored.insert(stored.end(), {account.pass, account.SMTPPass});
    AdoptLegacyMailKey(stored);
    std::vector<PendingEncryption> pending;
    bool rescued = false;
    for (MailAccountData& account : loaded) OpenPasswords(account, pending, rescued);
    // The older key goes only once what it alone could read is stored under the database's key.
    if (!pending.empty() && EncryptPending(pending) && rescued) RemoveLegacyMailKey();

    // The lists that other parts fill (folders, mails) stay with their account across a reload.
    for (MailAccountData& account : loaded) {
        // Finds the record in the old global list, so this loop must run before that list is
        // replaced below. What belongs to accounts no longer in the table is dropped with the old
        // list.
        if (MailAccountData* old = FindMailAccount(account.ID)) {
            account.folders = std::move(old->folders);
            account.mails = std::move(old->mails);
            account.fetchedMails = std::move(old->fetchedMails);
        }
    }
    // Pointers obtained earlier from FindMailAccount are invalid from here on; callers have to
    // look the account up again.
    gMailAccountList = std::move(loaded);
    RefreshMailQuietRequests();   // the tiles' next turns use the accounts as loaded now
    return 0;
}

int LoadMailAccountUsers(int64_t accountID) {
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    account->userIDs.clear();
    // A one-element vector carrying just the ID lets ReadUserLinks serve a single account. The
    // record in gMailAccountList stays where it is, so pointers to it remain valid.
    std::vector<MailAccountData> one(1);
    one[0].ID = accountID;
    ReadUserLinks("SELECT * FROM LinkTbl_MailAccountUserID WHERE mailAccountID=?;", {accountID}, one);
    account->userIDs = one[0].userIDs;
    return 0;
}

// The pointer leads into gMailAccountList and holds only until that list is reloaded or changed.
// An unknown ID gives nullptr.
MailAccountData* FindMailAccount(int64_t accountID) {
    for (MailAccountData& account : gMailAccountList)
        if (account.ID == accountID) return &account;
    return nullptr;
}

// An unknown account gives the same empty text as an unknown field number or an empty column. The
// compose window uses 0 for its title and 2 for the template path.
std::string GetMailAccountText(int64_t accountID, int field) {
    const MailAccountData* account = FindMailAccount(accountID);
    if (!account) return "";
    switch (field) {
    case 0: return account->name;
    case 1: return account->login;
    case 2: return account->HTMLTemplateFile;
    default: return "";
    }
}

int64_t GetDefaultMailAccount() {
    if (gNutzerverwaltungAktiv != 0) {
        // The reload with links is needed because a list loaded without them has empty userIDs,
        // and then no account would match the user. Rows come sorted by name, so the first
        // suitable name wins.
        LoadMailAccountList(1);
        for (const MailAccountData& account : gMailAccountList)
            if (account.isActive == 1 && account.useSMTP == 1 &&
                std::find(account.userIDs.begin(), account.userIDs.end(), gNutzerID) != account.userIDs.end())
                return account.ID;
        return 0;
    }
    // Without user management the list in memory is used as it stands; nothing is loaded here, and
    // an empty list gives 0.
    for (const MailAccountData& account : gMailAccountList)
        if (account.isActive == 1 && account.useSMTP == 1) return account.ID;
    return 0;
}

int FillMailAccountList(int gadget) {
    gui::ClearGadgetItems(gadget);
    if (gadget == GAD_MAILSET_ACCOUNT_LIST) {
        int row = 0;
        for (const MailAccountData& account : gMailAccountList) {
            gui::AddGadgetRow(gadget, row, {"", account.name});
            gui::SetGadgetItemData(gadget, row, account.ID);
            gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[row % 2]);
            ++row;
        }
        gui::AddGadgetRow(gadget, row, {"", "Account hinzufügen"}, IMG_ADD);
        // The -1 tells the row for adding an account from the account rows, which carry their IDs.
        gui::SetGadgetItemData(gadget, row, -1);
    } else if (gadget == GAD_CHOOSER_ACCOUNT_LIST) {
        int row = 0;
        for (const MailAccountData& account : gMailAccountList) {
            // Only shown accounts advance row. With A and C sending by SMTP and B not, C stands in
            // row 1 although its list index is 2, so readers must use the item data and not the
            // row number.
            if (account.useSMTP == 0) continue;
            gui::AddGadgetRow(gadget, row, {"", account.name});
            gui::SetGadgetItemData(gadget, row, account.ID);
            ++row;
        }
    }
    return 0;
}

int64_t ChooseMailAccount() {
    int parent = gui::GetActiveWindow();
    if (gMailAccountList.empty()) LoadMailAccountList(1);
    if (gMailAccountList.empty()) return 0;
    // A single account is returned without asking.
    if (gMailAccountList.size() == 1) return gMailAccountList.front().ID;

    DropWindowIfOpen(WIN_CHOOSER);
    gui::OpenWindow(WIN_CHOOSER, gui::IGNORE, gui::IGNORE, 400, 290, "E-Mail Account auswählen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, parent);
    gui::ListIconGadget(GAD_CHOOSER_ACCOUNT_LIST, 5, 5, 390, 250, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_CHOOSER_ACCOUNT_LIST, 1, "Account zum Senden", 300);
    gui::ButtonGadget(GAD_CHOOSER_ACCOUNT_UEBERNEHMEN, 190, 260, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CHOOSER_ACCOUNT_ABBRECHEN, 295, 260, 100, 25, "Abbrechen");
    gui::DisableGadget(GAD_CHOOSER_ACCOUNT_UEBERNEHMEN, true);
    FillMailAccountList(GAD_CHOOSER_ACCOUNT_LIST);

    // Stays 0 unless a row is taken over by button or double click, so 0 stands for no choice.
    int64_t result = 0;
    {
        bool done = false;
        gui::RunModalWindow(WIN_CHOOSER, [&](int) {
            const int selected = static_cast<int>(gui::GetGadgetState(GAD_CHOOSER_ACCOUNT_LIST));
            switch (gui::EventGadget()) {
            case GAD_CHOOSER_ACCOUNT_ABBRECHEN:
                if (gui::EventType() == gui::ET_LEFT_CLICK) done = true;
                break;
            case GAD_CHOOSER_ACCOUNT_UEBERNEHMEN:
                if (gui::EventType() == gui::ET_LEFT_CLICK && selected >= 0) {
                    // The ID is read while the window still exists, since its gadgets go with it
                    // when it closes.
                    result = gui::GetGadgetItemData(GAD_CHOOSER_ACCOUNT_LIST, selected);
                    done = true;
                }
                break;
            case GAD_CHOOSER_ACCOUNT_LIST:
                gui::DisableGadget(GAD_CHOOSER_ACCOUNT_UEBERNEHMEN, selected < 0);
                if (selected >= 0 && gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK) {
                    result = gui::GetGadgetItemData(GAD_CHOOSER_ACCOUNT_LIST, selected);
                    done = true;
                }
                break;
            default: break;
            }
            return !done;
        }, gui::MODAL_GADGETS | gui::MODAL_KEEP_PENDING);
    }
    gui::CloseWindow(WIN_CHOOSER);
    return result;
}

// Keeps the slash, so a file name can be appended directly: "/data/x.db" gives "/data/". A path
// without a slash gives an empty text.
std::string OpenedDatabaseFolder() {
    const size_t slash = gOpenedDBFile.find_last_of('/');
    return slash == std::string::npos ? std::string() : gOpenedDBFile.substr(0, slash + 1);
}

// With "/data/x.db" open, account 7 gets "/data/MailData_7.db"; each account ID has a file of its
// own beside the database.
std::string MailCachePath(int64_t accountID) {
    return OpenedDatabaseFolder() + "MailData_" + std::to_string(accountID) + ".db";
}
