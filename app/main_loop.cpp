#include "app/main_loop.h"


#include "activities/activities.h"
#include "addresses/type_ahead.h"
#include "app/app_operations.h"
#include "app/gadget_dispatch.h"
#include "app/menu_dispatch.h"
#include "app/reload.h"
#include "app/search_window.h"
#include "archive/archive.h"
#include "core/column_widths.h"
#include "core/helpers.h"
#include "core/numbers/mail_timers.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/popup_table.h"
#include "core/process_watch.h"
#include "core/screenshot.h"
#include "core/update_check.h"
#include "mail/mail.h"
#include "mail/popups.h"
#include "platform/gui/gui.h"
#include "users/rights.h"

std::thread gUpdateCheckThread;



namespace {


bool FullRight(int64_t module) { return CheckRecht(module, 1, 1) == RECHTSTUFE_VOLL; }

// ---------------------------------------------------------------- drops

void DropOnArchiveList(const std::vector<std::string>& droppedNames) {
    std::vector<std::string> files;   // a trailing line feed leaves an empty name
    for (const std::string& name : droppedNames)
        if (!name.empty()) files.push_back(name);
    int64_t kundenID = 0, projID = 0, subArchivID = 0;
    gDispatch.GetDokumentTreeSelection(kundenID, projID, subArchivID);
    if (!FullRight(RECHT_ARCHIV)) return;
    if (kundenID >= 1 && !FullRight(RECHT_ARCHIV_ADRESSEN)) return;
    if (projID >= 1 && !FullRight(RECHT_ARCHIV_PROJEKTE)) return;
    if (subArchivID >= 1 && !FullRight(RECHT_ARCHIV_ZWEIGE)) return;
    if (gDispatch.OpenDokumentImportWindow(files, kundenID, projID, subArchivID) == 1) {
        gDispatch.ApplyDokumentTreeSelection();
        gDispatch.RefreshDokumentView(1);
    }
}

// The record is the one of the row under the drop point: the selected row may be another one, and the
// user aimed at the row the files were let go on.
int64_t RowIdAtDropPoint(int list) {
    int row = -1, column = -1;
    if (!gui::ListIconCellAt(list, gui::EventDropX(), gui::EventDropY(), row, column) || row < 0) return 0;
    return gui::GetGadgetItemData(list, row);
}

void HandleDrop() {
    const int gadget = gui::EventGadget();
    if (gui::EventDropFormat() != gui::DROP_FILES) return;   // private drops belong to the compose window
    if (gadget != GAD_DMS_LIST && gadget != GAD_ADRESSE_LIST && gadget != GAD_PROJEKT_LIST) return;
    std::vector<std::string> files;
    SplitString(gui::EventDropFiles(), files, "\n");
    if (gadget == GAD_DMS_LIST) {
        DropOnArchiveList(files);
        return;
    }
    const int64_t id = RowIdAtDropPoint(gadget);
    if (id < 1 || files.empty()) return;
    for (const std::string& file : files) {
        if (gadget == GAD_ADRESSE_LIST) gDispatch.ImportDokument(file, id, 0, 0, 0, 0, 0);
        else gDispatch.ImportDokument(file, 0, id, 0, 0, 0, 0);
    }
}

void StartDokumentDrag() {
    const int row = static_cast<int>(gui::GetGadgetState(GAD_DMS_LIST));
    if (row < 0) return;
    gDragDokumentID = gui::GetGadgetItemData(GAD_DMS_LIST, row);
    gui::DragPrivate(DRAG_TYPE_DOKUMENT, gui::DRAG_MOVE);
}

// ---------------------------------------------------------------- timers

void HandleTimer() {
    switch (gui::EventTimer()) {
    case TIMER_UPDATE_CHECK:
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_UPDATE_CHECK);
        gui::AddWindowTimer(WIN_MAIN, TIMER_UPDATE_OFFER, 10000);
        if (!gUpdateCheckThread.joinable()) gUpdateCheckThread = std::thread(gDispatch.CheckForUpdate, 0);
        break;
    case TIMER_UPDATE_OFFER:
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_UPDATE_OFFER);
        gDispatch.OfferUpdate();
        break;
    case TIMER_PROCESS_WATCH:
        gDispatch.ProcessWatch_OnFinished();
        break;
    case TIMER_MAIL_SYNC_DONE: gDispatch.HandleMailSyncDone(gui::EventData()); break;
    case TIMER_MAIL_PROGRESS: gDispatch.DrawMailSyncProgress(); break;
    case TIMER_MAIL_QUIET_DONE: gDispatch.HandleMailQuietSyncDone(gui::EventData()); break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- keys

// F5 opens the search window, F9 offers to reload all data, from every window this loop runs, also
// from those whose other events are their own (the compose and the mail window). Escape closes the
// search window when it was pressed there or in the main window; one pressed in another window (a
// hint) is that window's. A key that a control, a pop-up or a window of its own took never comes here.
void HandleKey() {
    if (gui::EventModifiers() != 0) return;
    const int window = gui::EventWindow();
    switch (gui::EventKey()) {
    case gui::VK_F5: gDispatch.OpenSearchWindow(); break;
    case gui::VK_ESCAPE:
        if (window == WIN_MAIN || window == WIN_SEARCH) gDispatch.CloseSearchWindow();
        break;
    case gui::VK_F9:
        if (gui::MessageRequester("Daten neu laden", "Sollen alle Daten neu geladen werden?",
                                  gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) == gui::ID_YES)
            gDispatch.ReloadAllData();
        break;
    default: break;
    }
}

}  // namespace

bool MainLoopPass(int waitMs) {
    const int kind = gui::WaitWindowEvent(waitMs);
    if (kind == gui::EVENT_NONE) return false;
    if (kind == gui::EVENT_KEY) {   // no window's handler takes keys: they are the loop's
        HandleKey();
        return false;
    }
    // The compose window's other events are its own: the rest of the loop does not see them.
    if (gMailComposeWindow != 0 && (gui::EventWindow() == gMailComposeWindow ||
                                    (kind == gui::EVENT_MENU && FindPopupAction(ComposeAttachmentsPopup(), gui::EventMenu())))) {
        gDispatch.HandleMailComposeEvent(kind);
        return false;
    }
    if (gMailWindow != 0 && gui::EventWindow() == gMailWindow) {
        gDispatch.HandleMailWindowEvent(kind);
        return false;
    }
    if (gui::IsInputToHiddenGadget()) return false;   // given to a page that was left meanwhile

    bool quit = false;
    switch (kind) {
    case gui::EVENT_CLOSE_WINDOW: {
        const int window = gui::EventWindow();
        if (window == WIN_MAIN) quit = true;
        else if (window == WIN_SEARCH) gDispatch.CloseSearchWindow();
        else if (window == WIN_HINT) gui::CloseWindow(WIN_HINT);
        break;
    }
    case gui::EVENT_GADGET:
        if (gui::EventGadget() == GAD_DMS_LIST && gui::EventType() == gui::ET_DRAG_START) StartDokumentDrag();
        else gDispatch.DispatchMainGadgetEvent();
        break;
    case gui::EVENT_DROP: HandleDrop(); break;
    case gui::EVENT_MENU: gDispatch.DispatchMainMenuEvent(); break;
    case gui::EVENT_TIMER: HandleTimer(); break;
    case gui::EVENT_CHAR: gDispatch.TypeAheadSearch(gui::EventCharacter()); break;
    case gui::EVENT_LBUTTON_DOWN:
    case gui::EVENT_RBUTTON_DOWN: gTypeAheadBuffer.clear(); break;
    case gui::EVENT_HOTKEY: SaveScreenshot(0, 0, -1, -1); break;   // the whole screen at its real size
    case EVENT_DASHBOARD_REQUEST: gDispatch.Dashboard_HandleRequests(); break;
    default: break;
    }
    return quit;
}

void RunMainEventLoop() {
    while (!MainLoopPass(10)) {
    }
    gDispatch.SaveColumnWidths();
    gui::UnregisterHotKey(HOTKEY_SCREENSHOT);
    gui::CloseWindow(WIN_MAIN);
}
