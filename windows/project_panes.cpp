/*
 * Fills the lists of the project window and answers the clicks, drags, drops and popup choices
 * made on them. An event goes to the handler of its list, which reads the item data of the
 * selected row, runs the matching dialog, import or preview, and brings the list up to date where
 * that changed it. The Fill functions read only what has been loaded before, so each Reload helper
 * loads first and lists second. In the folder list the sign of the item data tells the rows apart:
 * a folder carries its ID, a document its negated ID. A popup choice arrives without its list or
 * project, which is why both are kept in variables here.
 */
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "addresses/addresses.h"
#include "addresses/project_addresses.h"
#include "addresses/project_folders.h"
#include "archive/archive.h"
#include "core/core.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"
#include "windows/popups.h"
#include "windows/project_panes.h"
#include "windows/windows.h"

namespace {

// Both document lists show the same popup, and this decides whose selection a chosen item acts on.
// Anything but the folder list, including the 0 after a reset, counts as the documents list.
int tPopupList = 0;   // the list whose row the document popup was opened for
// The documents of each opened folder, by folder ID; shown only while the folder is open.
std::map<int64_t, std::vector<DokumentData>> tFolderDokumente;

bool FullRight() { return CheckRecht(RECHT_PROJEKTE, 1, 1) == RECHTSTUFE_VOLL; }
bool FullFolderRight() { return FullRight() && CheckRecht(RECHT_PROJEKT_AKTEN, 1, 1) == RECHTSTUFE_VOLL; }

std::string Extension(const std::string& file) {
    const size_t dot = file.find_last_of('.');
    const size_t slash = file.find_last_of("/\\");
    // A dot before the last slash belongs to a directory: in C:\a.b\readme the dot is at 4 and the
    // slash at 6, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return file.substr(dot + 1);
}

int ImageOrNone(int image) { return gui::IsImage(image) ? image : 0; }

bool EndsWith(const std::string& text, const std::string& end) {
    // The sizes are compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Item data of the list's selected row; has = false when no row is selected.
int64_t SelectedData(int list, bool& has) {
    const int64_t row = gui::GetGadgetState(list);
    // A negative state means no selected row. Callers test has rather than the returned 0, which
    // alone does not tell a missing selection from a row whose data is 0.
    has = row >= 0;
    return has ? gui::GetGadgetItemData(list, static_cast<int>(row)) : 0;
}

// The document of the documents list's selected row, when it is one the list shows.
int64_t ListedDokument() {
    bool has = false;
    const int64_t id = SelectedData(GAD_PROJEKT_DOKUMENTE_LIST, has);
    if (!has || id <= 0) return 0;
    // Applies the same test as FillProjektDokumentTab, which leaves out documents filed in a
    // folder. The two must stay in step, or a listed row could not be acted on.
    for (const DokumentData& d : gRecordDokumentList)
        if (d.ID == id && d.projAktenID == 0) return id;
    return 0;
}

// The document of the folder list's selected row, when it is listed under an opened folder.
int64_t ListedFolderDokument() {
    bool has = false;
    const int64_t data = SelectedData(GAD_PROJEKT_AKTEN_LIST, has);
    // Zero and positive data are no document rows; a document with ID 57 is listed as -57.
    if (!has || data >= 0) return 0;
    for (const ProjektAkteData& f : gProjektAkten) {
        // The documents of a closed folder may still be held in tFolderDokumente, but the user
        // does not see them, so they do not count.
        if (f.expanded != 1) continue;
        for (const DokumentData& d : ProjektAkteDokumente(f.ID))
            if (d.ID == -data) return d.ID;
    }
    return 0;
}

void ReloadDokumente(int64_t projID) {
    LoadProjektDokumente(projID);
    FillProjektDokumentTab();
}

void ReloadAkten(int64_t projID) {
    LoadProjektAkten(projID);
    FillProjektAkteTab();
}

void ReloadVerlauf(int64_t projID) {
    LoadVerlauf(0, projID);
    FillVerlaufList(GAD_PROJEKT_VERLAUF_LIST);
}

void OnAdressList(int type, int64_t projID) {
    if (type != gui::ET_LEFT_DOUBLE_CLICK) return;
    bool has = false;
    const int64_t adrID = SelectedData(GAD_PROJEKT_ADRESSEN_LIST, has);
    if (has) {
        EditAdresse(adrID);
        return;
    }
    // Only the double click beside the rows gets here. It changes the project's addresses and so
    // needs the full right, which opening an address does not ask for here.
    if (!FullRight()) return;
    AssignProjektAdressen(projID);
    LoadProjektAdressen(projID);
    FillProjektAdressTab();
}

void OnDokumentList(int type, int64_t projID) {
    const int list = GAD_PROJEKT_DOKUMENTE_LIST;
    bool has = false;
    const int64_t docID = SelectedData(list, has);
    if (type == gui::ET_LEFT_CLICK) {
        if (gThumbnailPreview == 1 && has) PreviewImage_ShowPopup(docID);
    } else if (type == gui::ET_LEFT_DOUBLE_CLICK) {
        if (has) {
            OpenDokument(docID);
            return;
        }
        if (!FullRight()) return;
        const std::string file = gui::OpenFileRequester("Datei auswählen", "", "Alle Dateien|*.*");
        // Without a chosen file there is nothing to import, and the list stays as it is.
        if (file.empty()) return;
        ImportDokument(file, 0, projID, 0, 0, 0, 0);
        ReloadDokumente(projID);
    } else if (type == gui::ET_RIGHT_CLICK) {
        if (!has) return;
        if (const DokumentData* d = FindRecordDokument(docID)) {
            // Lowered so that Brief.DOCX passes the test as well; for other endings the item is
            // disabled.
            const std::string name = LowerText(d->datei_name);
            gui::DisableMenuItem(POPUP_RECORD_DMS, MENU_RECORD_DMS_PDF, !EndsWith(name, ".doc") && !EndsWith(name, ".docx"));
        }
        // Must be set for every document popup, because ProjektPanes_OnMenu is told the chosen
        // item but not the list it came from.
        tPopupList = list;
        gui::DisplayPopupMenu(POPUP_RECORD_DMS, WIN_PROJEKT);
    } else if (type == gui::ET_DRAG_START) {
        if (!has) return;
        // The private drag carries only its type, so the ID waits here until
        // ProjektPanes_OnComposeDrop takes it.
        gDragDokumentID = docID;
        gui::DragPrivate(DRAG_TYPE_DOKUMENT, gui::DRAG_COPY);
    }
}

void OnAktenList(int type, int64_t projID) {
    const int list = GAD_PROJEKT_AKTEN_LIST;
    bool has = false;
    const int64_t data = SelectedData(list, has);
    if (type == gui::ET_LEFT_CLICK) {
        if (gThumbnailPreview == 1 && has && data < 0) PreviewImage_ShowPopup(-data);
    } else if (type == gui::ET_LEFT_DOUBLE_CLICK) {
        if (!has) {
            // A double click beside the rows passes folder 0, where the popup's edit action passes
            // the ID of an existing folder.
            if (FullFolderRight() && EditProjektAkte(projID, 0) == 1) ReloadAkten(projID);
        } else if (data > 0) {
            if (CheckRecht(RECHT_PROJEKT_AKTEN, 1, 0) == RECHTSTUFE_KEINE) return;
            // The documents are queried when the toggle returns 1, so a folder opened again shows
            // their present state. The list is filled either way, since closing must remove the
            // document rows.
            if (ToggleProjektAkte(data) == 1) LoadProjektAkteDokumente(data);
            FillProjektAkteTab();
        } else if (const int64_t docID = ListedFolderDokument()) {
            OpenDokument(docID);
        }
    } else if (type == gui::ET_RIGHT_CLICK) {
        if (!has) return;
        tPopupList = list;
        // The sign picks the menu: data 12 is a folder and gets the folder popup, -57 is a
        // document and gets the document popup.
        gui::DisplayPopupMenu(data > 0 ? POPUP_PROJEKT_AKTE : POPUP_RECORD_DMS, WIN_PROJEKT);
    }
}

void OnRechnungList(int type, int64_t projID) {
    if (type != gui::ET_LEFT_DOUBLE_CLICK) return;
    bool has = false;
    const int64_t id = SelectedData(GAD_PROJEKT_RECHNUNGEN_LIST, has);
    if (has) {
        // Lists anew from gRechnungList without loading it. Only a new invoice for the project
        // asks for the full right here.
        if (EditRechnung(id, 0, 0) == 1) FillProjektRechnungTab(projID);
    } else if (FullRight() && EditRechnung(0, 0, projID) == 1) {
        FillProjektRechnungTab(projID);
    }
}

// Unlike the document and folder lists, the history shows its popup without a selected row too, so
// that an entry can be added to an empty list.
void ShowVerlaufPopup() {
    bool has = false;
    const int64_t entry = SelectedData(GAD_PROJEKT_VERLAUF_LIST, has);
    EnablePopupActions(VerlaufPopup(), has);
    // Has to follow EnablePopupActions: a new entry needs no selected row, so this item stays
    // available when the others are switched off.
    gui::DisableMenuItem(POPUP_VERLAUF, MENU_VERLAUF_NEU, false);
    if (has) {
        // The text is set at each opening because it depends on the row: a marked entry offers to
        // remove the mark, any other, or one not found, offers to set it.
        const VerlaufData* v = FindVerlauf(entry);
        gui::SetMenuItemText(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN,
                             v && v->isMarked == 1 ? "Markierung aufheben" : "Eintrag markieren");
    }
    gui::DisplayPopupMenu(POPUP_VERLAUF, WIN_PROJEKT);
}

void OnVerlaufList(int type, int64_t projID) {
    if (type == gui::ET_RIGHT_CLICK) {
        ShowVerlaufPopup();
    } else if (type == gui::ET_LEFT_DOUBLE_CLICK) {
        bool has = false;
        const int64_t entry = SelectedData(GAD_PROJEKT_VERLAUF_LIST, has);
        // The dialog asks the full right itself before it writes; reading needs none here.
        if (EditVerlauf(has ? entry : 0, 0, projID, RECHT_PROJEKTE) == 1) ReloadVerlauf(projID);
    }
}

// The callbacks in RecordPopupContext are plain function pointers and cannot capture the project,
// so they read it here. ProjektPanes_OnMenu sets it before it runs an item.
int64_t tMenuProjID = 0;   // the project whose popup item runs

// After a document changed: the list the popup came from is brought up to date.
void DokumentChanged(bool listChanged) {
    if (tPopupList != GAD_PROJEKT_AKTEN_LIST) {
        ReloadDokumente(tMenuProjID);
    } else if (!listChanged) {
        ReloadDokumente(tMenuProjID);
        FillProjektAkteTab();
    } else {
        ReloadAkten(tMenuProjID);
    }
}

// Only a document the user was shown is acted on.
int64_t PopupDokument() { return tPopupList == GAD_PROJEKT_AKTEN_LIST ? ListedFolderDokument() : ListedDokument(); }

int64_t SelectedVerlauf() {
    bool has = false;
    const int64_t entry = SelectedData(GAD_PROJEKT_VERLAUF_LIST, has);
    return has ? entry : 0;
}

}  // namespace

// Returns 0 in every case; a failed query shows only in its message.
int LoadProjektAkteDokumente(int64_t folderID) {
    if (folderID < 1) return 0;
    // Tested before the query because tFolderDokumente[folderID] creates an entry for whatever ID
    // it is given.
    if (!FindProjektAkte(folderID)) return 0;
    // Only the documents the user may see, as in the project's document list.
    if (!QueryDokumente("Dok_Archiv.projAktenID=? ORDER BY Dok_Archiv.ID;", {folderID},
                                    tFolderDokumente[folderID]))
        DB_ShowError("Die DMS-Daten konnten nicht geladen werden!");
    return 0;
}

const std::vector<DokumentData>& ProjektAkteDokumente(int64_t folderID) {
    // Static, as a reference to it is returned. The lookup uses find so that asking for a folder
    // never adds an entry. A returned reference survives the loading of other folders, since
    // std::map does not move its values.
    static const std::vector<DokumentData> kNone;
    const auto found = tFolderDokumente.find(folderID);
    return found == tFolderDokumente.end() ? kNone : found->second;
}

int FillProjektAkteTab() {
    const int list = GAD_PROJEKT_AKTEN_LIST;
    gui::ClearGadgetItems(list);
    for (ProjektAkteData& f : gProjektAkten) {
        const std::string scope = f.projID == 0 ? "global" : "";
        // The address text is looked up once and kept in the folder record, which is why the loop
        // takes the records by non-const reference.
        if (f.kundenID > 0 && f.text.empty()) f.text = GetAdresseText(f.kundenID, ADRESSE_TEXT_FULL);
        const int image = ImageOrNone(f.expanded == 1 ? IMG_FOLDER_OPEN : IMG_FOLDER_CLOSED);
        // Appending with -1 puts the documents directly below their folder. The empty first cell
        // belongs to the narrow untitled column the window creates in front of the named ones.
        const int row = gui::AddGadgetRow(list, -1, {"", f.name, scope, f.text}, image);
        gui::SetGadgetItemData(list, row, f.ID);
        if (f.expanded != 1) continue;
        for (const DokumentData& d : ProjektAkteDokumente(f.ID)) {
            const int docRow = gui::AddGadgetRow(list, -1, {"", d.datei_name, "", d.datei_datum},
                                                  ImageOrNone(GetExtensionImage(Extension(d.datei_name))));
            // Negated so that folder 12 and document 12 stay distinct, as 12 and -12. Every reader
            // of this list's item data relies on it.
            gui::SetGadgetItemData(list, docRow, -d.ID);
            gui::SetGadgetItemColor(list, docRow, gui::COLOR_BACK, gui::RGB(225, 225, 255));
        }
    }
    return 0;
}

int FillProjektDokumentTab() {
    const int list = GAD_PROJEKT_DOKUMENTE_LIST;
    gui::ClearGadgetItems(list);
    for (const DokumentData& d : gRecordDokumentList) {
        // Documents filed in a folder are listed under that folder in the folder pane instead.
        if (d.projAktenID != 0) continue;
        std::string type;
        if (d.docTypID > 0) {
            // The map is keyed by the ID as text. A type it lacks leaves the cell empty.
            const auto found = gDokumentTypMap.find(std::to_string(d.docTypID));
            if (found != gDokumentTypMap.end()) type = found->second;
        }
        const int image = GetExtensionImage(Extension(d.datei_name));
        const int row = gui::AddGadgetRow(list, -1, {"", d.datei_name, type, d.datei_datum},
                                           gui::IsImage(image) ? image : 0);
        gui::SetGadgetItemData(list, row, d.ID);
    }
    return 0;
}

// Takes one file name per line and asks for no right itself; ProjektPanes_OnDrop does so before
// the call.
int ImportProjektDokumente(int64_t projID, const std::string& names) {
    const std::string text = TrimSpaces(names);
    if (text.empty()) return 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        // With "a.pdf\r\nb.pdf" the first pass finds the line feed at 6, cuts "a.pdf\r" and drops
        // the carriage return; the next starts at 7, finds no line feed, takes the rest and ends
        // the loop.
        std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        if (!name.empty()) ImportDokument(name, 0, projID, 0, 0, 0, 0);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Once after all names, so that the list is not loaded and filled for each file.
    ReloadDokumente(projID);
    return 0;
}

int FillProjektRechnungTab(int64_t projID) {
    // Invoices without a project carry projID 0, as DeleteProjekt leaves them, and would all match
    // an unsaved project.
    if (projID < 1) return 0;
    const int list = GAD_PROJEKT_RECHNUNGEN_LIST;
    gui::ClearGadgetItems(list);
    int colour = 0;
    for (const RechnungData& r : gRechnungList) {
        if (r.projID != projID) continue;
        const int row = gui::AddGadgetRow(list, -1,
                                           {"", r.renr, r.datumText, r.nettoText, std::to_string(r.mwst) + " %",
                                            r.bruttoText, r.statusText, r.adresseName});
        gui::SetGadgetItemData(list, row, r.ID);
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[colour]);
        // Switches between 0 and 1 only for listed rows, so the stripes stay regular however many
        // invoices of other projects are skipped.
        colour = 1 - colour;
    }
    return 0;
}

// EditProjekt calls this before it builds the window, so that no drag or popup list of an earlier
// window carries over. tMenuProjID needs no reset, as it is set before each use.
void ProjektPanes_Reset() {
    gDragDokumentID = 0;
    tPopupList = 0;
}

int64_t ProjektPanes_DraggedDokument() { return gDragDokumentID; }

bool ProjektPanes_OnComposeDrop() {
    // On false the window's loop passes the event on to the compose window's own handler, so other
    // kinds of drop must be turned down here.
    if (gDragDokumentID == 0 || gui::EventDropFormat() != gui::DROP_PRIVATE || gui::EventDropPrivate() != DRAG_TYPE_DOKUMENT)
        return false;
    AddMailAttachmentDokument(gDragDokumentID);
    // One drag gives one attachment; a further drop is turned down until a document is dragged
    // again.
    gDragDokumentID = 0;
    return true;
}

// Runs at each change of tab. Addresses and own fields have no branch because the window fills
// those itself.
void ProjektPanes_ShowTab(int tabItem, int64_t projID) {
    if (tabItem == GAD_PROJEKT_TAB_DOKUMENTE) {
        ReloadDokumente(projID);
    } else if (tabItem == GAD_PROJEKT_TAB_AKTEN) {
        ReloadAkten(projID);
    } else if (tabItem == GAD_PROJEKT_TAB_RECHNUNGEN) {
        FillProjektRechnungTab(projID);
    } else if (tabItem == GAD_PROJEKT_TAB_AKTIVITAETEN && projID >= 1) {
        ReloadVerlauf(projID);
    }
}

void ProjektPanes_OnGadget(int gadget, int type, int64_t projID) {
    if (gadget == GAD_PROJEKT_ADRESSEN_LIST) OnAdressList(type, projID);
    else if (gadget == GAD_PROJEKT_RECHNUNGEN_LIST) OnRechnungList(type, projID);
    else if (projID < 1) return;
    else if (gadget == GAD_PROJEKT_DOKUMENTE_LIST) OnDokumentList(type, projID);
    else if (gadget == GAD_PROJEKT_AKTEN_LIST) OnAktenList(type, projID);
    else if (gadget == GAD_PROJEKT_VERLAUF_LIST) OnVerlaufList(type, projID);
}

void ProjektPanes_OnDrop(int gadget, int64_t projID) {
    if (gadget != GAD_PROJEKT_DOKUMENTE_LIST || projID < 1) return;
    if (gui::EventDropFormat() != gui::DROP_FILES) return;
    if (!FullRight()) return;
    ImportProjektDokumente(projID, gui::EventDropFiles());
}

void ProjektPanes_OnMenu(int item, int64_t projID) {
    if (projID < 1) return;
    // Set before anything runs, as the callbacks and the folder popup's action read it.
    tMenuProjID = projID;
    RecordPopupContext context;
    context.projID = projID;
    context.recht = RECHT_PROJEKTE;
    context.dokument = PopupDokument;
    context.fullRight = FullRight;
    context.dokumentChanged = DokumentChanged;
    context.verlaufEntry = SelectedVerlauf;
    context.reloadVerlauf = [] { ReloadVerlauf(tMenuProjID); };
    context.refillVerlauf = [] { FillVerlaufList(GAD_PROJEKT_VERLAUF_LIST); };
    // The shared document and history items are tried first; only an item that is not theirs goes
    // to the folder popup's table.
    if (RunRecordPopupItem(context, item)) return;
    bool has = false;
    const int64_t folder = SelectedData(GAD_PROJEKT_AKTEN_LIST, has);
    // A selected document row has negative data and does not count as a folder.
    RunPopupAction(ProjektAktePopup(), item, folder, has && folder > 0);
}

const PopupTable& ProjektAktePopup() {
    // Built at the first call and kept, so the returned reference stays valid.
    static const PopupTable table{
        POPUP_PROJEKT_AKTE,
        {
            PopupItem(MENU_PROJEKT_AKTE_BEARBEITEN, "Akte bearbeiten",
                      [](int64_t folder, int64_t) {
                          // The action is handed only the folder, so the project comes from
                          // tMenuProjID. The right is asked when the item runs, since the popup
                          // opens without testing it.
                          if (FullFolderRight() && EditProjektAkte(tMenuProjID, folder) == 1) ReloadAkten(tMenuProjID);
                      },
                      true),
        }};
    return table;
}
