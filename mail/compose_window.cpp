// The compose window: recipients with suggestions and the address chooser, subject, attachments
// (archive documents and dropped files), the HTML editor with the account's template, and "Senden".
// A modeless window without a loop of its own: the loops hand it the events of its window.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/core.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "mail/compose.h"
#include "mail/mail.h"
#include "mail/popups.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_requester.h"
#include "platform/webview/webview.h"
#include "users/rights.h"
#include "widgets/autocomplete.h"
#include "widgets/select_gadget.h"

std::vector<MailComposeAttachment> gMailAttachmentList;
int64_t gMailComposeCopyToAdressen = 0;

namespace {

// The minimum size is also the opening size, and CreateGadgets places its gadgets for exactly
// these numbers.
constexpr int kMinWidth = 900;
constexpr int kMinHeight = 610;
// Space kept above the editor for the fields and below it for the buttons: at the minimum height
// of 610 the editor gets 610 - 105 - 37 = 468.
constexpr int kViewTop = 105;
constexpr int kViewBottom = 37;
constexpr int kRecipientFields[] = {GAD_COMPOSE_TO, GAD_COMPOSE_CC, GAD_COMPOSE_BCC};

// Set from the click on "Senden" until its result: a second click meanwhile sends nothing.
bool tSendBusy = false;
// Set while the action that opened the window fills it (a document mailed from the archive comes along
// as its attachment), until the window's handler takes an event: what is added meanwhile is no work of
// the user.
bool tFilledByItsOpening = false;

// Something the user put into the mail or took out of it: the window asks before it throws it away.
void NoteMailChangedByUser() {
    if (gMailComposeWindow != 0 && !tFilledByItsOpening) gui::NoteUserChange(gMailComposeWindow);
}

// Only the part after the last dot counts, without the dot and in its original case: "a.tar.gz"
// gives "gz". A name without a dot gives an empty text.
std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string EditorPagePath() { return gBinDir + "web/orvane_vorlage.html"; }

// The positions match what ResizeMailComposeWindow computes for 900 x 610: "Senden" at 795 is 900
// - 105, and 580 is 610 - 30. A change here needs the same change there, or the layout jumps at
// the first resize.
void CreateGadgets() {
    gui::ButtonGadget(GAD_COMPOSE_TO_BUTTON, 10, 5, 50, 20, "An:");
    gui::StringGadget(GAD_COMPOSE_TO, 60, 5, 400, 20, "");
    gui::ButtonGadget(GAD_COMPOSE_CC_BUTTON, 10, 30, 50, 20, "CC:");
    gui::StringGadget(GAD_COMPOSE_CC, 60, 30, 400, 20, "");
    gui::ButtonGadget(GAD_COMPOSE_BCC_BUTTON, 10, 55, 50, 20, "BCC:");
    gui::StringGadget(GAD_COMPOSE_BCC, 60, 55, 400, 20, "");
    gui::TextGadget(gui::ANY, 10, 82, 50, 15, "Betreff:");
    gui::StringGadget(GAD_COMPOSE_SUBJECT, 60, 80, 400, 20, "");
    gui::TextGadget(GAD_COMPOSE_ATTACH_LABEL, 470, 7, 50, 15, "Anlagen:");
    gui::ListIconGadget(GAD_COMPOSE_ATTACHMENTS, 530, 5, 360, 95, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_COMPOSE_ATTACHMENTS, 1, "Datei", 240);
    gui::AddGadgetColumn(GAD_COMPOSE_ATTACHMENTS, 2, "Größe", 80);
    // The address and project windows drag their documents with the copy action, the main window with move.
    gui::EnableGadgetDrop(GAD_COMPOSE_ATTACHMENTS, gui::DROP_PRIVATE, gui::DRAG_MOVE | gui::DRAG_COPY, DRAG_TYPE_DOKUMENT);
    gui::EnableGadgetDrop(GAD_COMPOSE_ATTACHMENTS, gui::DROP_FILES, gui::DRAG_COPY | gui::DRAG_MOVE | gui::DRAG_LINK);
    gui::ButtonGadget(GAD_COMPOSE_TEMPLATE, 10, 580, 200, 25, "Vorlage neu setzen");
    gui::CheckBoxGadget(GAD_COMPOSE_COPY, 220, 580, 300, 25, "Kopie der E-Mail in Adresse speichern");
    gui::SetGadgetState(GAD_COMPOSE_COPY, 1);
    gui::ButtonGadget(GAD_COMPOSE_SEND, 795, 580, 100, 25, "Senden");
}

bool AccountUsableByUser(int64_t accountID) {
    if (gNutzerverwaltungAktiv != 1) return true;
    // Links are read from the database on each check, because the list in memory may have been
    // loaded without them and would then match no user.
    LoadMailAccountUsers(accountID);
    const MailAccountData* account = FindMailAccount(accountID);
    if (!account) return false;
    return std::find(account->userIDs.begin(), account->userIDs.end(), gNutzerID) != account->userIDs.end();
}

void CreateWebView() {
    const int window = gMailComposeWindow;
    // MailComposeCloseRequested is handed over as the stop condition, so closing the window while
    // the editor loads ends the wait. With x = 2 and width - 4 a border of 2 remains on both
    // sides.
    const std::string reason =
        webview::OpenView(window, 2, kViewTop, gui::WindowWidth(window) - 4,
                          gui::WindowHeight(window) - kViewTop - kViewBottom, EditorPagePath(), gMailEditorTimeoutMs,
                          MailComposeCloseRequested);
    // An empty reason means the editor loaded. When the user has asked to close the window, an
    // error about its editor would be of no use.
    if (reason.empty() || MailComposeCloseRequested()) return;
    gui::MessageRequester("Fehler", "Der HTML-Editor konnte nicht geladen werden!\r\r" + reason,
                          gui::MB_OK | gui::MB_ICONERROR);
}

// The presets and attachments belong to one window: the one that closes, or the one whose opening
// failed. Kept, they would go into the next mail the user writes, to whoever that goes.
void DropComposeState() {
    gMailComposeTo.clear();
    gMailComposeQuote.clear();
    gMailComposeSubject.clear();
    gMailComposeReplyUID = 0;
    gMailComposeReplyFolder.clear();
    gMailAttachmentList.clear();
}

// Order matters: CloseMailComposeWebView finds the view through gMailComposeWindow, so that is
// reset only after the view, the timer and the window are gone. The reset to 0 is what lets the
// next mail open.
void CloseComposeWindow() {
    DropComposeState();
    const int window = gMailComposeWindow;
    CloseMailComposeWebView();
    gui::RemoveWindowTimer(window, TIMER_MAIL_COMPOSE);
    gui::CloseWindow(window);
    gMailComposeWindow = 0;
    tSendBusy = false;
    for (int field : kRecipientFields) Autocomplete_Unregister(field);
}

// The row's item data is the archive document's ID, and 0 marks a dropped file. A dropped file is
// found again by its shown name, since the row does not hold its path.
void OpenAttachmentRow(int row) {
    const int64_t dokID = gui::GetGadgetItemData(GAD_COMPOSE_ATTACHMENTS, row);
    if (dokID >= 1) {
        OpenDokument(dokID);
        return;
    }
    const std::string name = gui::GetGadgetItemText(GAD_COMPOSE_ATTACHMENTS, row, 1);
    if (name.empty()) return;
    for (const MailComposeAttachment& attachment : gMailAttachmentList)
        if (attachment.dokID == 0 && attachment.name == name)
            OpenWithDesktopOrSay(attachment.path, "Die Datei konnte nicht geöffnet werden");
}

void DeleteAttachmentRow(int row) {
    const int64_t dokID = gui::GetGadgetItemData(GAD_COMPOSE_ATTACHMENTS, row);
    const std::string name = gui::GetGadgetItemText(GAD_COMPOSE_ATTACHMENTS, row, 1);
    // Finds the first matching entry only, so a document attached twice keeps its other entry when
    // one row is deleted.
    auto it = std::find_if(gMailAttachmentList.begin(), gMailAttachmentList.end(), [&](const MailComposeAttachment& a) {
        return dokID < 1 ? (a.dokID == 0 && a.name == name) : a.dokID == dokID;
    });
    if (it != gMailAttachmentList.end()) {
        gMailAttachmentList.erase(it);
        NoteMailChangedByUser();
    }
    FillMailAttachmentList(GAD_COMPOSE_ATTACHMENTS);
}

void OnSendClicked() {
    if (tSendBusy) return;
    // Set before the editor is read, because that read can wait and another click could arrive
    // meanwhile.
    tSendBusy = true;
    gui::DisableGadget(GAD_COMPOSE_SEND, true);
    // Tells an empty mail from a failed read: both give an empty text, but only the first sets
    // this to true and goes on to PrepareMailSend.
    bool read = false;
    const std::string html = GetEditorHtml(read);
    int sent = 0;
    if (read) {
        sent = PrepareMailSend(html);
    } else if (!MailComposeCloseRequested()) {
        gui::MessageRequester("Fehler", "Der Text der E-Mail konnte nicht aus dem Editor gelesen werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
    }
    // After a send the window closes by its queued close event; until then nothing goes twice.
    if (sent == 1 || gMailComposeWindow == 0) return;
    // Reached only when nothing was sent and the window is still open, so the user can correct the
    // mail and press the button again.
    tSendBusy = false;
    gui::DisableGadget(GAD_COMPOSE_SEND, false);
}

void OnGadget() {
    const int gadget = gui::EventGadget();
    const int type = gui::EventType();
    switch (gadget) {
    case GAD_COMPOSE_TO_BUTTON:
    case GAD_COMPOSE_CC_BUTTON:
    case GAD_COMPOSE_BCC_BUTTON:
        // Relies on the gadget numbers: each recipient field must come directly after its button,
        // so that button + 1 is the field to fill.
        if (type == gui::ET_LEFT_CLICK) ChooseMailRecipients(gadget + 1);
        break;
    case GAD_COMPOSE_ATTACHMENTS: {
        const int row = static_cast<int>(gui::GetGadgetState(GAD_COMPOSE_ATTACHMENTS));
        if (row < 0) break;
        if (type == gui::ET_RIGHT_CLICK) gui::DisplayPopupMenu(POPUP_COMPOSE_ATTACHMENTS, gMailComposeWindow);
        else if (type == gui::ET_LEFT_DOUBLE_CLICK) OpenAttachmentRow(row);
        break;
    }
    case GAD_COMPOSE_SEND:
        if (type == gui::ET_LEFT_CLICK) OnSendClicked();
        break;
    case GAD_COMPOSE_TEMPLATE:
        // The account ID was stored as data of the "An" field when the window opened.
        if (type == gui::ET_LEFT_CLICK) LoadMailTemplate(gui::GetGadgetData(GAD_COMPOSE_TO));
        break;
    default: break;
    }
}

void OnDrop() {
    if (gui::EventGadget() != GAD_COMPOSE_ATTACHMENTS) return;
    if (gui::EventDropFormat() == gui::DROP_PRIVATE) {
        // The drop itself carries only the type; the document's ID waits in gDragDokumentID, where
        // 0 means there is none.
        if (gui::EventDropPrivate() != DRAG_TYPE_DOKUMENT || gDragDokumentID == 0) return;
        const int64_t docID = gDragDokumentID;
        // Cleared before the document is added, so the ID of one drag cannot be used by a second
        // drop.
        gDragDokumentID = 0;
        AddMailAttachmentDokument(docID);
    } else if (gui::EventDropFormat() == gui::DROP_FILES) {
        AddMailAttachmentFiles(gui::EventDropFiles());
    }
}

}  // namespace

// "/tmp/a.pdf" gives "a.pdf"; a path without a slash is returned whole.
std::string FilePartOf(const std::string& path) {
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Passed to the editor waits as their stop condition. It only asks whether the event is queued;
// the closing itself is done later by HandleMailComposeEvent.
bool MailComposeCloseRequested() {
    return gMailComposeWindow != 0 && gui::IsEventQueued(gui::EVENT_CLOSE_WINDOW, gMailComposeWindow);
}

// Uses the user's default account and so skips the account chooser. Without such an account it
// returns 0 before any preset is stored; otherwise the result is that of ComposeNewMail.
int ComposeMailTo(const std::string& to) {
    const int64_t account = GetDefaultMailAccount();
    if (account <= 0) {
        const std::string none = gNutzerverwaltungAktiv != 0
                                     ? "Ihr Benutzer ist mit keinem aktiven E-Mail Account verknüpft, der E-Mails versendet."
                                     : "Es ist kein aktiver E-Mail Account eingerichtet, der E-Mails versendet.";
        gui::MessageRequester("Fehlender Account",
                              none + " Die E-Mail an " + to +
                                  " kann nicht geschrieben werden.\r\rBitte richten Sie unter \"E-Mail Accounts\" einen "
                                  "Account mit SMTP-Versand ein, oder schalten Sie in den Einstellungen \"E-Mails direkt "
                                  "aus OrVaNe schreiben\" aus.",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    MailComposePresets presets;
    presets.to = to;
    return ComposeNewMail(account, presets);
}

namespace {

// Raised over a running edit window whose loop blocks it, it would only hide that window.
bool ComposeWindowTakesInput() {
    // With no modal loop running, nothing blocks the window. Otherwise the walk goes from the
    // compose window up through its owners: opened over the active edit window it meets that
    // window and gives true, while owned by the main window it runs past it to a negative number
    // and gives false.
    if (gui::ModalLoopDepth() == 0) return true;
    const int active = gui::GetActiveWindow();
    for (int window = gMailComposeWindow; window >= 0; window = gui::ParentWindow(window))
        if (window == active) return true;
    return false;
}

void BringComposeWindowToFront() {
    if (!ComposeWindowTakesInput()) return;
    // A minimised window is restored first; activating it alone would not have to make it visible.
    if (gui::GetWindowState(gMailComposeWindow) == gui::WS_MINIMIZE) gui::SetWindowState(gMailComposeWindow, gui::WS_NORMAL);
    gui::SetActiveWindow(gMailComposeWindow);
}

// One mail at a time: a new one while another is being written would take over that one's quote and
// answered mail. The open window comes to the front and the user learns why nothing new opened.
bool RefusedWhileComposing() {
    if (gMailComposeWindow == 0) return false;
    BringComposeWindowToFront();
    gui::MessageRequester("Hinweis",
                          "Es wird bereits eine E-Mail geschrieben. Bitte senden oder schließen Sie diese zuerst, "
                          "bevor Sie eine neue E-Mail beginnen.",
                          gui::MB_OK | gui::MB_ICONINFORMATION);
    return true;
}

// The compose window for the account (0: the user chooses one); 1 when it opened.
int OpenNewComposeWindow(int64_t accountID) {
    // A 0 passed in means that the user is to choose; a 0 that is still there afterwards means
    // that no account was chosen or none exists.
    if (accountID == 0) accountID = ChooseMailAccount();
    if (accountID == 0) {
        gui::MessageRequester("Fehlender Account",
                              "Ihne die Angabe eines E-Mail Accounts können keine E-Mail über das Programm versendet werden!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (!FindMailAccount(accountID)) {   // a dashboard shortcut outlives its account
        gui::MessageRequester("Fehler",
                              "Der E-Mail Account existiert nicht mehr, er wurde gelöscht. Über ihn kann keine E-Mail "
                              "versendet werden!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (!AccountUsableByUser(accountID)) {
        gui::MessageRequester("Fehler", "Ihr Benutzer-Account ist nicht mit diesem E-Mail Account verknüpft!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    // Opened from inside an edit window, it stands over that window and takes input while its loop runs;
    // it outlives that window (see gui::OpenWindow).
    const int parent = gui::ModalLoopDepth() > 0 ? DialogOwnerWindow() : gui::IsWindow(WIN_MAIN) ? WIN_MAIN : -1;
    const int window = gui::OpenWindow(gui::ANY, gui::IGNORE, gui::IGNORE, kMinWidth, kMinHeight,
                                       "E-Mail schreiben von: " + GetMailAccountText(accountID, 0),
                                       gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SIZE_GADGET |
                                           gui::WF_MAXIMIZE_GADGET | gui::WF_SCREEN_CENTERED | gui::WF_WEB_VIEW,
                                       parent);
    // The toolkit hands out the number because of gui::ANY. Only a positive one is usable, since 0
    // in gMailComposeWindow stands for no open window.
    if (window <= 0) return 0;
    // Must be set before the steps below, because CreateWebView and the close check work through
    // this global.
    gMailComposeWindow = window;
    gui::CloseWindowOnEscape(window);
    tSendBusy = false;
    tFilledByItsOpening = true;
    CreateGadgets();
    for (int field : kRecipientFields) Autocomplete_Register(field, SuggestMailRecipients, ApplyMailRecipientSuggestion);
    gMailAttachmentList.clear();   // a new mail starts without attachments
    // Replaces the account records, so no pointer from an earlier lookup may be used beyond this
    // line; the function goes on with the ID alone.
    LoadMailAccountList(0);
    // Keeps the account with the window: the timer and the template button read it back from here.
    gui::SetGadgetData(GAD_COMPOSE_TO, accountID);
    if (!gMailComposeTo.empty()) gui::SetGadgetText(GAD_COMPOSE_TO, gMailComposeTo);
    if (!gMailComposeSubject.empty()) gui::SetGadgetText(GAD_COMPOSE_SUBJECT, gMailComposeSubject);
    // What the user types while the editor loads goes into the recipients, or the subject when they are given.
    gui::SetActiveGadget(gMailComposeTo.empty() ? GAD_COMPOSE_TO : GAD_COMPOSE_SUBJECT);
    CreateWebView();
    // The window can be closed while the editor loads. Its number is then invalid, and neither the
    // timer nor the view may be set up for it.
    if (gMailComposeWindow == 0) return 0;
    // After 2000 ms the timer event loads the account's template; HandleMailComposeEvent removes
    // the timer at its first tick, so it runs once per window.
    gui::AddWindowTimer(window, TIMER_MAIL_COMPOSE, 2000);
    // Fits the view to the current window size, which may have changed while the editor was
    // loading.
    SizeMailComposeWebView();
    return 1;
}

}  // namespace

int OpenMailComposeWindow(int64_t accountID) {
    // Returns before DropComposeState, because the presets and attachments belong to the mail
    // being written and must survive the refusal.
    if (RefusedWhileComposing()) return 0;
    const int opened = OpenNewComposeWindow(accountID);
    if (opened != 1) DropComposeState();
    return opened;
}

int ComposeNewMail(int64_t accountID, const MailComposePresets& presets) {
    // This check has to come before the presets are stored. Otherwise a refused mail would already
    // have overwritten the quote and reply data of the open one; the second check in
    // OpenMailComposeWindow would come too late for that.
    if (RefusedWhileComposing()) return 0;
    gMailComposeTo = presets.to;
    gMailComposeSubject = presets.subject;
    gMailComposeQuote = presets.quote;
    gMailComposeReplyUID = presets.replyUID;
    gMailComposeReplyFolder = presets.replyFolder;
    return OpenMailComposeWindow(accountID);
}

int ComposeMailWithDokument(int64_t docID) {
    // A document goes into the mail being written: adding attachments changes nothing else of it.
    if (gMailComposeWindow != 0) BringComposeWindowToFront();
    else if (OpenMailComposeWindow(0) != 1) return 0;
    // Added only once a window is open, because AddMailAttachmentDokument ignores documents
    // without one. On a new window tFilledByItsOpening is normally still set here, so the document
    // does not count as the user's change.
    AddMailAttachmentDokument(docID);
    return 1;
}

const PopupTable& ComposeAttachmentsPopup() {
    // Built on the first call and kept, so the reference stays valid for the whole run. The action
    // receives the selected row as its first number.
    static const PopupTable table{POPUP_COMPOSE_ATTACHMENTS,
                                  {
                                      PopupItem(MENU_ANHANG_LOESCHEN, "Löschen",
                                                [](int64_t row, int64_t) { DeleteAttachmentRow(static_cast<int>(row)); }, true),
                                  }};
    return table;
}

// Returns 1 only for a close event of this window, even when the user decided to keep it open.
// Whether the window is really gone shows in gMailComposeWindow being 0.
int HandleMailComposeEvent(int event) {
    if (event == gui::EVENT_NONE || gMailComposeWindow == 0) return 0;
    tFilledByItsOpening = false;
    switch (event) {
    case gui::EVENT_CLOSE_WINDOW:
        // Close events of other windows are left to their own handlers.
        if (gui::EventWindow() != gMailComposeWindow) return 0;
        // A mail is not saved: what was typed goes only when the user says so.
        if (gui::MayCloseWindow(gMailComposeWindow, -1, "Die E-Mail", {})) CloseComposeWindow();
        return 1;
    case gui::EVENT_GADGET: OnGadget(); break;
    case gui::EVENT_DROP: OnDrop(); break;
    case gui::EVENT_MENU:
        // The row is read when the menu item is chosen, so the action applies to the selection at
        // that moment.
        RunPopupAction(ComposeAttachmentsPopup(), gui::EventMenu(), gui::GetGadgetState(GAD_COMPOSE_ATTACHMENTS));
        break;
    case gui::EVENT_TIMER:
        if (gui::EventTimer() == TIMER_MAIL_COMPOSE && gui::EventWindow() == gMailComposeWindow) {
            // Removed before the template is loaded: writing to the editor can wait longer than
            // the two seconds of the timer, which could then fire again and load it a second time.
            gui::RemoveWindowTimer(gMailComposeWindow, TIMER_MAIL_COMPOSE);
            LoadMailTemplate(gui::GetGadgetData(GAD_COMPOSE_TO));
        }
        break;
    case gui::EVENT_SIZE_WINDOW:
        if (gui::EventWindow() == gMailComposeWindow) ResizeMailComposeWindow();
        break;
    default: break;
    }
    return 0;
}

int AddMailAttachmentDokument(int64_t docID) {
    if (docID <= 0 || gMailComposeWindow == 0) return 0;   // without a window it would wait for a later mail
    // The path stays empty, because an archive document gets a file only for sending; the ID above
    // 0 marks it as a document. The same document may be added more than once.
    MailComposeAttachment attachment;
    attachment.dokID = docID;
    attachment.name = GetDokumentName(docID);
    attachment.size = GetDokumentSize(docID);
    attachment.sizeText = FormatByteSize(attachment.size);
    gMailAttachmentList.push_back(attachment);
    NoteMailChangedByUser();
    FillMailAttachmentList(GAD_COMPOSE_ATTACHMENTS);
    return 0;
}

int AddMailAttachmentFiles(const std::string& fileListText) {
    if (gMailComposeWindow == 0) return 0;
    std::vector<std::string> paths;
    SplitString(fileListText, paths, "\n");
    // The count before the loop shows afterwards whether anything was really added. A drop of
    // nothing but folders or empty files is then no change that the window would ask about.
    const size_t before = gMailAttachmentList.size();
    for (const std::string& path : paths) {
        std::error_code ec;
        // The error code variant keeps an unreadable path from throwing; such a path is skipped
        // like a folder.
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) continue;
        const auto size = std::filesystem::file_size(path, ec);
        // A failed file_size returns the largest possible number, which size < 1 would not catch,
        // so the error code has to be tested too.
        if (ec || size < 1) continue;
        MailComposeAttachment attachment;
        // dokID keeps its 0, which marks the entry as a dropped file for opening and deleting.
        attachment.name = FilePartOf(path);
        attachment.path = path;
        attachment.size = static_cast<int64_t>(size);
        attachment.sizeText = FormatByteSize(attachment.size);
        gMailAttachmentList.push_back(attachment);
    }
    if (gMailAttachmentList.size() > before) NoteMailChangedByUser();
    FillMailAttachmentList(GAD_COMPOSE_ATTACHMENTS);
    return 0;
}

// Rebuilds the whole list from gMailAttachmentList, so each change is made in the vector first and
// shown by this call. The item data carries the document ID, or 0 for a dropped file.
int FillMailAttachmentList(int listGadget) {
    gui::ClearGadgetItems(listGadget);
    for (const MailComposeAttachment& attachment : gMailAttachmentList) {
        const int row = gui::AddGadgetRow(listGadget, -1, {"", attachment.name, attachment.sizeText},
                                           GetExtensionImage(ExtensionOf(attachment.name)));
        gui::SetGadgetItemData(listGadget, row, attachment.dokID);
    }
    return 0;
}

int ChooseMailRecipients(int field) {
    std::list<int64_t> ids;
    // Both a cancelled chooser and an empty selection leave the field as it is.
    if (ChooseAdressen(ids, gMailComposeWindow) != 1 || ids.empty()) return 0;
    for (const AdresseData& address : gAdressList) {
        // The walk follows gAdressList, so the addresses are appended in its order and not in the
        // order of choosing. Chosen addresses without an e-mail are passed over.
        if (address.email.empty() || std::find(ids.begin(), ids.end(), address.ID) == ids.end()) continue;
        const std::string email = LowerText(address.email);
        // Read again in each round, because the round before may have added an address to the
        // field.
        const std::string current = LowerText(gui::GetGadgetText(field));
        if (current.find(email) != std::string::npos) continue;
        std::string text = current;
        if (!text.empty() && text.back() != ' ') text += ' ';
        gui::SetGadgetText(field, text + email + " ");
        NoteMailChangedByUser();
    }
    return 0;
}

// Lists each address whose name, vorname or e-mail contains the search text, regardless of letter
// case. An empty search leaves the list untouched. All recipient fields get the same suggestions,
// so field is not used.
void SuggestMailRecipients(int field, int list, const std::string& searchText) {
    const std::string search = LowerText(searchText);
    if (search.empty()) return;
    gui::ClearGadgetItems(list);
    for (const AdresseData& address : gAdressList) {
        if (address.email.empty()) continue;
        if (LowerText(address.name).find(search) == std::string::npos &&
            LowerText(address.vorname).find(search) == std::string::npos &&
            LowerText(address.email).find(search) == std::string::npos)
            continue;
        const int row = gui::AddGadgetItem(list, -1, address.email + " [" + address.name + "]");
        // ApplyMailRecipientSuggestion reads the address ID from here, so the shown text can
        // change without breaking the choice.
        gui::SetGadgetItemData(list, row, address.ID);
    }
}

void ApplyMailRecipientSuggestion(int field, int list, int index) {
    if (index < 0) return;
    const int64_t adrID = gui::GetGadgetItemData(list, index);
    const std::string email = GetAdresseText(adrID, ADRESSE_TEXT_EMAIL);
    // The blank separates the new address from the text already there; when that is empty,
    // TrimSpaces takes the leading blank away again.
    gui::SetGadgetText(field, TrimSpaces(Autocomplete_GetBaseText(field) + " " + email));
}

// Sets the template as the editor's whole content, so text already written there is replaced. An
// account without a template, or with a missing or empty file, leaves the editor alone without a
// message. The result is 0 in each case.
int LoadMailTemplate(int64_t accountID) {
    if (accountID < 1) return 0;
    const std::string path = GetMailAccountText(accountID, 2);
    if (path.empty() || !IsNonEmptyFile(path)) return 0;
    // Binary mode hands the bytes on unchanged, which the check for the byte-order mark below
    // depends on.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        gui::MessageRequester("Fehler", "Die HTML Vorlage [" + path + "] konnte nicht gelesen werden!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    std::ostringstream html;
    html << in.rdbuf();
    std::string text = html.str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);   // a byte-order mark is no content
    SetEditorHtml(text);
    return 0;
}

int ResizeMailComposeWindow() {
    const int window = gMailComposeWindow;
    if (window == 0) return 0;
    int width = gui::WindowWidth(window);
    int height = gui::WindowHeight(window);
    if (width < kMinWidth || height < kMinHeight) {
        gui::ResizeWindow(window, gui::IGNORE, gui::IGNORE, std::max(width, kMinWidth), std::max(height, kMinHeight));
        // Measured again after the resize, since the layout below must follow the size the window
        // really has.
        width = gui::WindowWidth(window);
        height = gui::WindowHeight(window);
    }
    // Fields fill the left half and the attachments the right. At width 900 half is 450: the
    // fields are 400 wide and end at 460, the label starts at 470, and the list runs from 530 over
    // 360 to 890. At 1200 the fields end at 610 and the list runs from 680 to 1190.
    const int half = width / 2;
    for (int field : {GAD_COMPOSE_TO, GAD_COMPOSE_CC, GAD_COMPOSE_BCC, GAD_COMPOSE_SUBJECT})
        gui::ResizeGadget(field, gui::IGNORE, gui::IGNORE, half - 50, gui::IGNORE);
    gui::ResizeGadget(GAD_COMPOSE_ATTACH_LABEL, half + 20, gui::IGNORE, gui::IGNORE, gui::IGNORE);
    gui::ResizeGadget(GAD_COMPOSE_ATTACHMENTS, half + 80, gui::IGNORE, width - half - 90, gui::IGNORE);
    SizeMailComposeWebView();
    gui::ResizeGadget(GAD_COMPOSE_SEND, width - 105, height - 30, gui::IGNORE, gui::IGNORE);
    gui::ResizeGadget(GAD_COMPOSE_TEMPLATE, gui::IGNORE, height - 30, gui::IGNORE, gui::IGNORE);
    gui::ResizeGadget(GAD_COMPOSE_COPY, gui::IGNORE, height - 30, gui::IGNORE, gui::IGNORE);
    return 0;
}

int SizeMailComposeWebView() {
    const int window = gMailComposeWindow;
    if (window == 0 || !webview::HasView(window)) return 0;
    // The same bounds as in CreateWebView; the two must change together, or the editor shifts as
    // soon as the window is sized.
    webview::SetViewBounds(window, 2, kViewTop, gui::WindowWidth(window) - 4,
                           gui::WindowHeight(window) - kViewTop - kViewBottom);
    return 0;
}

// Closes only the view; the window and its fields stay open.
int CloseMailComposeWebView() {
    if (gMailComposeWindow != 0) webview::CloseView(gMailComposeWindow);
    return 1;
}

std::string GetEditorHtml(bool& ok) {
    // Stays false on each early return, so callers must test it and not the text, which is also
    // empty for an empty mail.
    ok = false;
    if (gMailComposeWindow == 0) return "";
    std::string json;
    // The script's result arrives as JSON text, so the HTML has to be unpacked by ParseJsonString,
    // which also decides the final ok.
    const int status = webview::RunScript(gMailComposeWindow, "hugerte.get(\"mytextarea\").getContent();", json,
                                          gMailEditorTimeoutMs, MailComposeCloseRequested);
    if (status == webview::SCRIPT_STOPPED) CloseMailComposeWebView();
    if (status != webview::SCRIPT_DONE) return "";
    return webview::ParseJsonString(json, &ok);
}

int SetEditorHtml(const std::string& html) {
    if (gMailComposeWindow == 0) return 0;
    std::string json;
    // JsonStringLiteral makes the HTML a string literal of the script, so quotes and line breaks
    // in a template stay part of the text and do not end the call early. The caller gets 0 whether
    // or not the editor took the content.
    const int status = webview::RunScript(gMailComposeWindow,
                                          "hugerte.get(\"mytextarea\").setContent(" + webview::JsonStringLiteral(html) + ");",
                                          json, gMailEditorTimeoutMs, MailComposeCloseRequested);
    if (status == webview::SCRIPT_STOPPED) CloseMailComposeWebView();
    return 0;
}

int FillRecipientChips(int selectGadget, const std::vector<MailRecipientChip>& list) {
    // Clearing first makes this a replacement; an empty list leaves the field without chips.
    SelectGadget_ClearChips(selectGadget);
    for (const MailRecipientChip& chip : list)
        SelectGadget_AddChip(selectGadget, chip.text, chip.key, chip.value, chip.key);
    return 0;
}
