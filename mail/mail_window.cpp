/*
 * Routes the events of the mail window to the cached mails of the account in its list. The list
 * gadget holds the selection: its data is the account ID, a row's item data the mail's UID, and
 * the handlers look the mail up from these two for each action. A left click fetches a missing
 * body from the server, stores it in the cached mail and shows it in the view. Toolbar buttons and
 * menu events mostly end in the same popup action table. The view and controller globals stay 0
 * until a body view is set up, and the code that places or fills the view then does nothing.
 */
#include "mail/mail_window.h"

#include <string>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/progress_windows.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "mail/popups.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_requester.h"
#include "platform/mail/mail_lib.h"
#include "widgets/block_toolbar.h"

int gMailWindow = 0;
int gMailWindowController = 0;
int gMailWindowView = 0;

namespace {

constexpr int kMailDragType = 51;

// Points at the entry in the account's own list, not at a copy, so a body that FetchBody stores
// through it is still there at the next click.
MailData* FindWindowMail(int64_t accountID, int64_t uid) {
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return nullptr;
    for (MailData& mail : account->mails)
        if (mail.accountID == accountID && mail.UID == uid) return &mail;
    return nullptr;
}

int64_t ListAccount() { return gui::GetGadgetData(GAD_MAILWIN_LIST); }

// The UID of the selected row, 0 when none is selected.
int64_t SelectedUID() {
    const int64_t row = gui::GetGadgetState(GAD_MAILWIN_LIST);
    return row < 0 ? 0 : gui::GetGadgetItemData(GAD_MAILWIN_LIST, static_cast<int>(row));
}

// A message with neither an HTML nor a plain part counts as not loaded, so it is fetched again
// each time it is shown.
bool BodyLoaded(const MailData& mail) { return !mail.bodyHTML.empty() || !mail.bodyPLAIN.empty(); }

// Reads the message from its folder opened read-only and without touching its flags, so that it
// stays as read or unread as it was; false with the error shown.
bool FetchBody(const MailAccountData& account, MailData& mail) {
    // A cached mail without a folder of its own is looked for in the account's altInboxName.
    const std::string folder = mail.accountFolder.empty() ? account.altInboxName : mail.accountFolder;
    std::string error;
    maillib::ImapConnection imap = ConnectToFolder(account, folder, true, &error);
    if (!imap) {
        ShowMailError(error);
        return false;
    }
    bool fetched = false;
    maillib::ParsedMail parsed;
    const int64_t uid = mail.UID;
    // Two results are kept apart: ok tells whether the fetch itself went through, fetched whether
    // the wanted message arrived and could be parsed.
    const bool ok = CallServerKeepingWindowsDrawn([&] {
        return maillib::ImapFetchMessages(*imap, {uid}, 1, [&](maillib::ImapMessage& message) {
            // IMAP allows a server to send data for messages that were not asked for, so other
            // UIDs are skipped.
            if (message.uid != uid) return;
            std::string parseError;
            fetched = maillib::ParseMailWithOwnText(message.raw, parsed, parseError);
            if (!fetched) error = parseError;
        }, error);
    });
    // Logs out before the results are looked at, so the connection is ended on the error path too.
    LogOutKeepingWindowsDrawn(imap);
    // When the fetch succeeds but no message with this UID comes, error can still be empty; the
    // fixed text then says that the mail was not found.
    if (!ok || !fetched) {
        ShowMailError(error.empty() ? "Die E-Mail wurde auf dem Server nicht gefunden." : error);
        return false;
    }
    // The cached mail is changed only from here on. After a failure it keeps what it had, and the
    // next click tries again.
    mail.inlineParts = std::move(parsed.inlineParts);
    mail.bodyHTML = std::move(parsed.bodyHTML);
    // The count is set from the same parsed list as the entries below, so both agree;
    // ShowAttachmentMenu tests both.
    mail.numAttachements = static_cast<int64_t>(parsed.attachments.size());
    mail.attachements.clear();
    for (const maillib::MailAttachmentInfo& attachment : parsed.attachments)
        mail.attachements.push_back({attachment.name, attachment.size, 0});
    mail.bodyPLAIN = std::move(parsed.bodyPLAIN);   // empty: made from bodyHTML when a reply needs it
    return true;
}

// Relies on the gadget numbers from ANTWORTEN to GELESEN being consecutive: any constant placed
// between them is switched along with the actions.
void SetActionsClickable(bool clickable) {
    for (int item = GAD_MAILWIN_ANTWORTEN; item <= GAD_MAILWIN_GELESEN; ++item)
        BlockToolbar_SetItemLabel(GAD_MAILWIN_TOOLBAR, item, clickable ? 0 : 1);
}

// The toolbar's items and the popup's run the same actions of the popup's table.
void RunItem(int item) { RunMailPopupItem(item, ListAccount(), SelectedUID()); }

void Refresh() {
    const int64_t accountID = ListAccount();
    // Leaves before the info window opens, so that each InfoWin_Open here is matched by the
    // InfoWin_Close at the end.
    if (!FindMailAccount(accountID)) return;
    InfoWin_Open("E-Mails aktualisieren");
    // Runs on the calling thread before the synchronisation starts, in the same order as
    // RegisterMailTiles, which calls it before attaching the worker.
    RefreshMailQuietRequest(accountID);
    CallServerKeepingWindowsDrawn([accountID] {
        SyncMailAccountQuiet(accountID);
        return true;
    });
    // The list and the tile are read from the cached account data, so they follow the
    // synchronisation. The header is then drawn for account 0 and UID 0, that is, for no mail.
    FillMailWindowList(GAD_MAILWIN_LIST, accountID);
    RedrawMailTile(accountID);
    DrawMailHeader(GAD_MAIL_HEADER, 0, 0);
    InfoWin_Close();
}

void ShowAttachmentMenu() {
    const MailData* mail = FindWindowMail(ListAccount(), SelectedUID());
    if (!mail || mail->numAttachements < 1 || mail->attachements.empty()) return;
    std::vector<AttachmentMenuItem> items;
    for (const MailAttachementData& attachment : mail->attachements) {
        // The last dot decides: "scan.final.pdf" gives "pdf". A name without a dot, or with one
        // only at its end, gives an empty extension.
        const size_t dot = attachment.name.rfind('.');
        items.push_back({attachment.name, GetExtensionImage(dot == std::string::npos ? "" : attachment.name.substr(dot + 1))});
    }
    if (BuildMailAttachmentsPopupMenu(items))
        gui::DisplayPopupMenu(POPUP_MAIL_ATTACHMENTS, gui::GetActiveWindow() >= 0 ? gui::GetActiveWindow() : gMailWindow);
}

// Any list event without a selected row only switches the actions off. With a row selected they
// are switched on first, whatever the event type.
void HandleListEvent() {
    const int64_t uid = SelectedUID();
    if (uid == 0) {
        SetActionsClickable(false);
        return;
    }
    SetActionsClickable(true);
    const int64_t accountID = ListAccount();
    switch (gui::EventType()) {
    case gui::ET_LEFT_CLICK:
        MailWindow_ShowBody(accountID, uid, GAD_MAILWIN_BODY);
        // Comes after MailWindow_ShowBody because a first load has just replaced the attachment
        // data of the cached mail.
        DrawMailHeader(GAD_MAIL_HEADER, accountID, uid);
        gui::SetActiveGadget(GAD_MAILWIN_LIST);
        break;
    case gui::ET_RIGHT_CLICK: gui::DisplayPopupMenu(POPUP_MAIL_LIST, gMailWindow); break;
    case gui::ET_DRAG_START: gui::DragPrivate(kMailDragType, gui::DRAG_MOVE); break;
    default: break;
    }
}

void HandleGadgetEvent() {
    const int gadget = gui::EventGadget();
    // The view's number is known only at run time, so it cannot be a case label below. The test
    // for 0 keeps an event of gadget 0 from matching while there is no view.
    if (gadget == gMailWindowView && gadget != 0) {
        if (gui::EventType() == gui::ET_CHANGE) OpenMailBodyLink(gadget);
        return;
    }
    switch (gadget) {
    case GAD_MAILWIN_LIST: HandleListEvent(); break;
    case GAD_MAILWIN_REFRESH: Refresh(); break;
    case GAD_MAILWIN_ANTWORTEN: RunItem(MENU_MAIL_ANTWORTEN); break;
    case GAD_MAILWIN_WEITERLEITEN: RunItem(MENU_MAIL_WEITERLEITEN); break;
    // Unlike its neighbours this button runs no action itself; it opens the popup of the list for
    // the selected mail.
    case GAD_MAILWIN_ARCHIV:
        if (SelectedUID() != 0) gui::DisplayPopupMenu(POPUP_MAIL_LIST, gMailWindow);
        break;
    case GAD_MAILWIN_GELESEN: RunItem(MENU_MAIL_GELESEN); break;
    case GAD_MAILWIN_SPLITTER: MailWindow_PlaceView(); break;
    case GAD_MAIL_HEADER: {
        if (gui::EventType() != gui::ET_LEFT_CLICK) break;
        const int x = static_cast<int>(gui::GetGadgetAttribute(GAD_MAIL_HEADER, gui::ATTR_CANVAS_MOUSE_X));
        const int y = static_cast<int>(gui::GetGadgetAttribute(GAD_MAIL_HEADER, gui::ATTR_CANVAS_MOUSE_Y));
        // Only this rectangle of the header, edges included, opens the attachment menu: a click at
        // 300, 20 does, one at 299, 20 does not.
        if (x >= 300 && x <= 460 && y >= 20 && y <= 40) ShowAttachmentMenu();
        break;
    }
    default: break;
    }
}

}  // namespace

int ShowMailError(const std::string& text) {
    gui::MessageRequester("E-Mail fehler", "Folgender Fehler ist während der Ausführung aufgetreten:\r" + text,
                          gui::MB_OK | gui::MB_ICONERROR);
    return 0;
}

int MailWindow_ShowBody(int64_t accountID, int64_t uid, int) {
    MailAccountData* account = FindMailAccount(accountID);
    if (!account) return 0;
    MailData* mail = FindWindowMail(accountID, uid);
    // The server is asked only when no body is cached. If that fails, FetchBody has already shown
    // the error, and the view is still given the mail as it stands.
    if (mail && !BodyLoaded(*mail)) FetchBody(*account, *mail);
    if (mail && gMailWindowView != 0) ShowMailBody(gMailWindowView, *mail);
    return 0;
}

int MailWindow_Resize() {
    if (!gui::IsWindow(gMailWindow)) return 0;
    const int width = gui::WindowWidth(gMailWindow);
    const int height = gui::WindowHeight(gMailWindow);
    for (int gadget : {GAD_MAILWIN_TOOLBAR, GAD_MAIL_HEADER})
        if (gui::IsGadget(gadget)) gui::ResizeGadget(gadget, gui::IGNORE, gui::IGNORE, width, gui::IGNORE);
    if (gui::IsGadget(GAD_MAILWIN_SPLITTER))
        gui::ResizeGadget(GAD_MAILWIN_SPLITTER, gui::IGNORE, gui::IGNORE, width, height - 26);
    // Follows the resizing of the splitter because the view takes its height from its container;
    // moving the splitter by hand calls it for the same reason.
    MailWindow_PlaceView();
    BlockToolbar_Resize(GAD_MAILWIN_TOOLBAR);
    DrawMailHeader(GAD_MAIL_HEADER, ListAccount(), SelectedUID());
    return 0;
}

// Clears both numbers, so MailWindow_PlaceView and MailWindow_ShowBody leave the view alone
// afterwards and a second call frees nothing. The container gadget itself is not freed here.
int MailWindow_CloseView() {
    if (gMailWindowView != 0 && gui::IsGadget(gMailWindowView)) gui::FreeGadget(gMailWindowView);
    gMailWindowView = 0;
    gMailWindowController = 0;
    return 1;
}

int MailWindow_PlaceView() {
    if (gMailWindowController == 0 || !gui::IsGadget(gMailWindowController) || !gui::IsGadget(gMailWindowView)) return 0;
    const int bottom = gui::GadgetHeight(gMailWindowController);
    // The width is fixed at 298 and only the height follows the container: a container 400 high
    // gives a view 398 high.
    gui::ResizeGadget(gMailWindowView, 2, 0, 300 - 2, bottom - 2);
    return 0;
}

// Returns 1 only when the window was closed; handled gadget, menu and size events give 0 like
// ignored ones.
int HandleMailWindowEvent(int event) {
    if (gMailWindow == 0 || !gui::IsWindow(gMailWindow)) return 0;
    switch (event) {
    case gui::EVENT_CLOSE_WINDOW:
        // The view is freed while its window still exists. Setting gMailWindow to 0 afterwards
        // makes later events stop at the first test.
        MailWindow_CloseView();
        gui::CloseWindow(gMailWindow);
        gMailWindow = 0;
        return 1;
    case gui::EVENT_GADGET: HandleGadgetEvent(); break;
    case gui::EVENT_MENU: RunItem(gui::EventMenu()); break;
    case gui::EVENT_SIZE_WINDOW: MailWindow_Resize(); break;
    default: break;
    }
    return 0;
}
