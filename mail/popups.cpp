/*
 * Builds the item tables behind the popups of the mail list and of a mail's attachments, and runs
 * the chosen item. RunMailPopupItem first stores the account, then tries the list table and after
 * it the attachments table; the handlers receive just a uid and an index and read the account from
 * that shared variable. The attachments table is rebuilt from a list of attachments, and the same
 * table serves the menu and the later lookup of the chosen item.
 */
#include "mail/popups.h"

#include <climits>

#include "core/numbers/gadgets_designer.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/mail/mail_lib.h"

namespace {

// The account of the list whose popup runs an item: the main window's mail page and the mail window
// show the same popup over lists of their own.
int64_t tAccountID = 0;

// The result points into the account's own mail list, so use it at once and do not keep it.
// nullptr means that the account or the mail is not found.
const MailData* PopupMail(int64_t uid) {
    const MailAccountData* account = FindMailAccount(tAccountID);
    if (!account) return nullptr;
    for (const MailData& mail : account->mails)
        if (mail.accountID == tAccountID && mail.UID == uid) return &mail;
    return nullptr;
}

// The compose window opens also when the mail is not found, but not without its account.
void ReplyOrForward(int64_t uid, bool reply) {
    if (!FindMailAccount(tAccountID)) return;
    MailComposePresets presets;
    if (const MailData* mail = PopupMail(uid)) {
        presets.quote = maillib::MailBodyText(mail->bodyHTML, mail->bodyPLAIN);
        presets.subject = (reply ? "Re: " : "Fw: ") + mail->subject;
        // A forward leaves recipient, replyUID and replyFolder at their defaults: it goes to
        // someone new and answers no mail.
        if (reply) {
            presets.to = mail->from_email;
            presets.replyUID = uid;
            presets.replyFolder = mail->accountFolder;
        }
    }
    ComposeNewMail(tAccountID, presets);
}

void Answer(int64_t uid, int64_t) { ReplyOrForward(uid, true); }
void Forward(int64_t uid, int64_t) { ReplyOrForward(uid, false); }

void ArchiveForItsAddress(int64_t uid, int64_t) {
    if (!FindMailAccount(tAccountID)) return;
    const MailData* mail = PopupMail(uid);
    // 0 stands for no address: it is passed when the mail is not found or has no adrID above 0.
    ArchiveMail(uid, tAccountID, mail && mail->adrID > 0 ? mail->adrID : 0);
}

void ArchiveForAnotherAddress(int64_t uid, int64_t) { ArchiveMail(uid, tAccountID, 0); }
void MarkSeen(int64_t uid, int64_t) { MarkMailSeen(uid, tAccountID); }

void DeleteFromCache(int64_t uid, int64_t) {
    if (DeleteCachedMail(uid, tAccountID) != 1) return;
    // The main window's list is filled by the delete; the mail window's shows the mail until here.
    if (gMailWindow != 0 && gui::IsGadget(GAD_MAILWIN_LIST))
        FillMailWindowList(GAD_MAILWIN_LIST, gui::GetGadgetData(GAD_MAILWIN_LIST));
}

void OpenAttachmentAt(int64_t uid, int64_t index) {
    const MailData* mail = PopupMail(uid);
    // The index comes from a menu item and is checked against the mail as it is now: with two
    // attachments, 0 and 1 pass and 2 is refused.
    if (!mail || mail->numAttachements < 1 || index < 0 || index >= (int64_t)mail->attachements.size()) return;
    OpenMailAttachment(tAccountID, uid, index, 1);
}

// One table that lives as long as the program. BuildMailAttachmentsPopupMenu changes it in place,
// so a reference from MailAttachmentsPopup shows the new items too.
PopupTable& CurrentAttachmentsTable() {
    static PopupTable table{POPUP_MAIL_ATTACHMENTS, {}};
    return table;
}

}  // namespace

const PopupTable& MailListPopup() {
    static const PopupTable table{POPUP_MAIL_LIST,
                                  {
                                      PopupItem(MENU_MAIL_ANTWORTEN, "Antworten", Answer, true),
                                      PopupItem(MENU_MAIL_WEITERLEITEN, "Weiterleiten", Forward, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_MAIL_ARCHIV_ADRESSE, "Zu Adresse ins Archiv speichern", ArchiveForItsAddress, true),
                                      PopupItem(MENU_MAIL_ARCHIV_ANDERE, "Im Archiv einer anderen Adresse speichern", ArchiveForAnotherAddress, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_MAIL_GELESEN, "Als gelesen markieren", MarkSeen, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_MAIL_LOESCHEN, "Aus der ORVANE Datenbank löschen", DeleteFromCache, true),
                                  }};
    return table;
}

const PopupTable& MailAttachmentsPopup() { return CurrentAttachmentsTable(); }

int RunMailPopupItem(int item, int64_t accountID, int64_t uid) {
    // Must come before the lookup: the handlers run inside RunPopupAction and would otherwise act
    // on the account of the previous call.
    tAccountID = accountID;
    if (RunPopupAction(MailListPopup(), item, uid, uid != 0)) return 1;
    return RunPopupAction(MailAttachmentsPopup(), item, uid, uid != 0) ? 1 : 0;
}

bool BuildMailAttachmentsPopupMenu(const std::vector<AttachmentMenuItem>& attachments) {
    PopupTable& table = CurrentAttachmentsTable();
    // Emptied before the check for an empty list, so that items of an earlier mail cannot be run
    // any more.
    table.actions.clear();
    if (gui::IsMenu(POPUP_MAIL_ATTACHMENTS))
        gui::FreeMenu(POPUP_MAIL_ATTACHMENTS);
    if (attachments.empty())
        return false;
    // The item numbers have no upper end but must stay positive ints.
    const size_t most = (size_t)(INT_MAX - MENU_ANHANG_BASE) + 1;
    // The position goes in twice, as offset of the item number and as the index handed to
    // OpenAttachmentAt: the third attachment has MENU_ANHANG_BASE + 2 and index 2.
    for (size_t i = 0; i < attachments.size() && i < most; ++i)
        table.actions.push_back(PopupItem(MENU_ANHANG_BASE + (int)i, attachments[i].name, OpenAttachmentAt, true,
                                          attachments[i].image, (int64_t)i));
    BuildPopup(table);
    return true;
}
