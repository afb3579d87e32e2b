/*
 * Lets the user tick documents of several addresses in one modal window, and handles the events of
 * file-link windows. The document list shows one address at a time and is refilled on a change, so
 * the selection lives in the caller's list and not in the rows. TakeTicks carries the ticks into
 * it after an event in the document list, and FillDokumentChooserList sets them again when an
 * address is shown. The file-link handlers find their entry in gArchivFileLinkList by the gadget
 * or window of the current event.
 */
#include "archive/document_picker.h"

#include <algorithm>
#include <vector>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/core.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_archive_preview.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"

std::list<ArchivFileLinkData> gArchivFileLinkList;

namespace {

std::string Extension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    // "Brief.v2.pdf" gives "pdf"; a name without a dot gives "".
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

bool Contains(const std::list<int64_t>& ids, int64_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

void ShowSelectedCount(const std::list<int64_t>& selected) {
    // Counts the whole selection, not just the rows on show: two documents of one address and one
    // of another make 3.
    gui::SetGadgetText(GAD_DOKUMENT_CHOOSER_BUTTON,
                       std::to_string(selected.size()) + " Dokument(e) ausgewählt - Übernehmen");
}

// The ticks of the shown rows into the selection: ticked rows added once, unticked ones removed.
void TakeTicks(std::list<int64_t>& selected) {
    const int list = GAD_DOKUMENT_CHOOSER_DOKUMENTE;
    // Only shown rows are compared, so documents of other addresses stay selected. With 4 and 9
    // selected and the rows 9 unticked and 12 ticked on show, the result is 4 and 12.
    for (int row = 0; row < gui::CountGadgetItems(list); ++row) {
        const int64_t id = gui::GetGadgetItemData(list, row);
        const bool ticked = (gui::GetGadgetItemState(list, row) & gui::ITEM_CHECKED) != 0;
        // This runs again on each event of the list, so a document already selected must not be
        // added twice.
        if (ticked && !Contains(selected, id)) selected.push_back(id);
        if (!ticked) selected.remove(id);
    }
    ShowSelectedCount(selected);
}

void ShowAddressDocuments(const std::list<int64_t>& selected) {
    const int row = static_cast<int>(gui::GetGadgetState(GAD_DOKUMENT_CHOOSER_ADRESSEN));
    // With no address row selected the documents on show stay as they are.
    if (row < 0) return;
    const int64_t adrID = gui::GetGadgetItemData(GAD_DOKUMENT_CHOOSER_ADRESSEN, row);
    if (adrID > 0) FillDokumentChooserList(GAD_DOKUMENT_CHOOSER_DOKUMENTE, adrID, selected);
}

void OpenChooserWindow(const std::list<int64_t>& addresses) {
    const int owner = DialogOwnerWindow();
    gui::OpenWindow(WIN_DOKUMENT_CHOOSER, gui::IGNORE, gui::IGNORE, 670, 315, "Dokument auswählen",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_WINDOW_CENTERED, owner);
    gui::TextGadget(gui::ANY, 5, 5, 100, 15, "Adresse:");
    gui::ListIconGadget(GAD_DOKUMENT_CHOOSER_ADRESSEN, 5, 20, 200, 250, "", 196,
                        gui::LI_NO_HEADERS | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    // Rows follow the order of addresses, so row 0, which ChooseDokumente selects, is the first
    // one. The item data carries the address ID that ShowAddressDocuments reads back.
    for (int64_t adrID : addresses) {
        const int row = gui::AddGadgetItem(GAD_DOKUMENT_CHOOSER_ADRESSEN, -1,
                                           GetAdresseText(adrID, ADRESSE_TEXT_ANREDE_NAME));
        gui::SetGadgetItemData(GAD_DOKUMENT_CHOOSER_ADRESSEN, row, adrID);
    }
    gui::TextGadget(gui::ANY, 215, 5, 150, 15, "Dokument:");
    gui::ListIconGadget(GAD_DOKUMENT_CHOOSER_DOKUMENTE, 215, 20, 450, 250, "", 52,
                        gui::LI_CHECKBOXES | gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES |
                            gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_DOKUMENT_CHOOSER_DOKUMENTE, 1, "Datei", 400);
    // This text stands until ShowSelectedCount replaces it, which ChooseDokumente does at once if
    // documents are already selected.
    gui::ButtonGadget(GAD_DOKUMENT_CHOOSER_BUTTON, 365, 280, 300, 25, "keine Dokumente ausgewählt");
}

}  // namespace

void FillDokumentChooserList(int gadget, int64_t adrID, const std::list<int64_t>& selected) {
    // Cleared before the query, so a failure leaves an empty list and not the documents of the
    // address shown before.
    gui::ClearGadgetItems(gadget);
    // Only what the user may see; the preview packs of templates are no documents of their own.
    std::vector<DokumentData> documents;
    // "_" matches any character in LIKE, so each one meant literally is escaped with a backslash,
    // doubled for the C++ string. The ID as second sort key keeps files of the same name in a
    // fixed order.
    if (!QueryDokumente("Dok_Archiv.kundenID=? AND Dok_Archiv.datei_name NOT LIKE 'orvane\\_preview\\_images\\_%.opi' "
                        "ESCAPE '\\' ORDER BY Dok_Archiv.datei_name ASC, Dok_Archiv.ID ASC;",
                        {adrID}, documents)) {
        gui::MessageRequester("DB Fehler", "Die Adress-Dokumente konnte nicht abgefragt werden!\r\r" + DB_ErrorText(),
                              gui::MB_OK | gui::MB_ICONERROR);
        return;
    }
    for (const DokumentData& document : documents) {
        const int row = gui::AddGadgetRow(gadget, -1, {"", document.datei_name},
                                           GetExtensionImage(Extension(document.datei_name)));
        // The row must carry the document ID, since TakeTicks reads it back and file names may
        // repeat.
        gui::SetGadgetItemData(gadget, row, document.ID);
        // Brings back ticks set earlier, when the user returns to an address or opens the window
        // with a selection.
        if (Contains(selected, document.ID)) gui::SetGadgetItemState(gadget, row, gui::ITEM_CHECKED);
    }
}

// selected goes in as the starting choice and comes out changed only when 1 is returned; 0 means
// the window was closed without taking.
int ChooseDokumente(const std::list<int64_t>& addresses, std::list<int64_t>& selected) {
    // TakeTicks writes straight into selected while the window is open, so closing it needs this
    // copy to go back to.
    const std::list<int64_t> before = selected;
    OpenChooserWindow(addresses);
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_DOKUMENT_CHOOSER);
    if (!addresses.empty()) {
        gui::SetGadgetState(GAD_DOKUMENT_CHOOSER_ADRESSEN, 0);
        // Filled directly, so the window has its first documents before the event loop starts.
        ShowAddressDocuments(selected);
    }
    if (!selected.empty()) ShowSelectedCount(selected);

    int result = 0;
    gui::RunModalWindow(WIN_DOKUMENT_CHOOSER, [&](int) {
        switch (gui::EventGadget()) {
        case GAD_DOKUMENT_CHOOSER_ADRESSEN: ShowAddressDocuments(selected); break;
        case GAD_DOKUMENT_CHOOSER_BUTTON:
            // With nothing selected the click has no effect and the window stays open.
            if (gui::EventType() == gui::ET_LEFT_CLICK && !selected.empty()) result = 1;
            break;
        case GAD_DOKUMENT_CHOOSER_DOKUMENTE: {
            const int list = GAD_DOKUMENT_CHOOSER_DOKUMENTE;
            // An empty list has no ticks to take, so the selection and the button text stay as
            // they are.
            if (gui::CountGadgetItems(list) == 0) break;
            const int row = static_cast<int>(gui::GetGadgetState(list));
            // A double click on a row ticks it and takes the selection.
            if (gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK && row >= 0)
                gui::SetGadgetItemState(list, row, gui::GetGadgetItemState(list, row) | gui::ITEM_CHECKED);
            // Must follow the tick set by a double click, or the clicked row would be missing from
            // the selection that is then taken.
            TakeTicks(selected);
            if (gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK && row >= 0) result = 1;
            break;
        }
        default: break;
        }
        // true keeps the loop running; it ends once the button or a double click has set result to
        // 1.
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    if (result == 0) selected = before;   // closed without taking
    gui::CloseWindow(WIN_DOKUMENT_CHOOSER);
    return result;
}

void ArchivFileLink_ToggleWidth() {
    const int gadget = gui::EventGadget();
    for (ArchivFileLinkData& link : gArchivFileLinkList) {
        if (link.toggleGadget != gadget) continue;
        link.expanded = link.expanded ? 0 : 1;
        // The width is worked out from baseWidth and not from the current width, so repeated
        // clicks cannot add up: a base of 400 switches between 700 and 400. Position and height
        // are left alone.
        gui::ResizeWindow(link.window, gui::IGNORE, gui::IGNORE, link.baseWidth + (link.expanded ? 300 : 0),
                          gui::IGNORE);
    }
}

// The second gadget of a file-link window has no action yet.
void ArchivFileLink_OnGadgetEvent() {}

void ArchivFileLink_OnClose() {
    const int window = gui::EventWindow();
    const auto link = std::find_if(gArchivFileLinkList.begin(), gArchivFileLinkList.end(),
                                   [&](const ArchivFileLinkData& entry) { return entry.window == window; });
    // A window that has no entry is left untouched.
    if (link == gArchivFileLinkList.end()) return;
    // The bindings are undone while the entry still supplies the gadget numbers, and the toggle's
    // before that gadget is freed.
    gui::UnbindEvent(gui::EVENT_CLOSE_WINDOW, window);
    gui::UnbindGadgetEvent(link->toggleGadget, gui::ET_LEFT_CLICK);
    gui::UnbindGadgetEvent(link->secondGadget);
    gui::FreeGadget(link->toggleGadget);
    // Comes last, because link is invalid after it. Erasing from a std::list leaves the other
    // entries where they are.
    gArchivFileLinkList.erase(link);
}
