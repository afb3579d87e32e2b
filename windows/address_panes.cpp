// The record panes of the address window: documents in their folders, projects, licences, invoices
// and history, with their clicks, drops and popup menus, and the refusal to delete a folder that
// still holds documents.
#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "addresses/address_folders.h"
#include "addresses/addresses.h"
#include "addresses/licences.h"
#include "archive/archive.h"
#include "core/core.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_requester.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "windows/address_panes.h"
#include "windows/popups.h"
#include "windows/windows.h"

namespace {

// Private drag of a document row out of the documents list.
constexpr int DRAG_TYPE_DOKUMENT = 52;

// Demands exactly the full level; whatever else CheckRecht returns counts as not enough.
bool FullRight() { return CheckRecht(RECHT_ADRESSEN, 1, 1) == RECHTSTUFE_VOLL; }

int64_t tMenuAdrID = 0;   // the address whose popup item runs

// Gives 0 when no row is selected, which callers take as "no record". In the documents list the
// sign tells the kinds of row apart: a document carries its ID, a folder its negated ID, so -7
// means folder 7.
int64_t SelectedItemData(int list) {
    const int row = static_cast<int>(gui::GetGadgetState(list));
    return row < 0 ? 0 : gui::GetGadgetItemData(list, row);
}

// For changes to documents; the folder list is not loaded again. RefreshAkten is the counterpart
// for changed folders. Both end in FillAdressDokumentTab, which builds its rows from both lists.
void RefreshDokumente(int64_t adrID) {
    LoadAdresseDokumente(adrID);
    FillAdressDokumentTab(adrID);
}

void RefreshAkten(int64_t adrID) {
    LoadAdressAkten();
    FillAdressDokumentTab(adrID);
}

void ReloadVerlauf(int64_t adrID) {
    LoadVerlauf(adrID, 0);
    FillVerlaufList(GAD_ADRESSE_VERLAUF_LIST);
}

// Only text is lowered, so end must be given in lower case. The size test comes first because the
// subtraction is unsigned and would wrap for a text shorter than end.
bool EndsWithNoCase(const std::string& text, const std::string& end) {
    const std::string lower = LowerText(text);
    return lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
}

void OnDokumentList(int64_t adrID, int type) {
    const int64_t id = SelectedItemData(GAD_ADRESSE_DOKUMENT_LIST);
    switch (type) {
    case gui::ET_LEFT_CLICK:
        if (gThumbnailPreview == 1 && id > 0) PreviewImage_ShowPopup(id);
        break;
    case gui::ET_LEFT_DOUBLE_CLICK:
        // A double click without a selected row offers to import a new file, outside any folder.
        // On a document row it opens the document, on a folder row it opens or closes the folder.
        if (id == 0) {
            if (!FullRight()) break;
            const std::string file = gui::OpenFileRequester("Datei auswählen", "", "Alle Dateien|*.*", 0);
            if (file.empty()) break;
            ImportDokument(file, adrID, 0, 0, 0, 0, 0);
            RefreshDokumente(adrID);
        } else if (id > 0) {
            OpenDokument(id);
        } else {
            // Folder rows hold the negated ID, so the sign is turned back here. Filling the list
            // again is enough, since its rows follow the folder's expanded mark.
            ToggleAdressAkte(-id);
            FillAdressDokumentTab(adrID);
        }
        break;
    case gui::ET_RIGHT_CLICK:
        // Folder rows and clicks without a selection share the folder popup, so a first folder can
        // be created from an empty list.
        if (id <= 0) {
            gui::DisplayPopupMenu(POPUP_ADRESS_AKTE, WIN_ADRESSE);
        } else {
            if (const DokumentData* dokument = FindRecordDokument(id)) {
                // The PDF item is enabled for Word files alone, judged by the file name's ending
                // in either case.
                const bool word = EndsWithNoCase(dokument->datei_name, ".doc") ||
                                  EndsWithNoCase(dokument->datei_name, ".docx");
                gui::DisableMenuItem(POPUP_RECORD_DMS, MENU_RECORD_DMS_PDF, !word);
            }
            gui::DisplayPopupMenu(POPUP_RECORD_DMS, WIN_ADRESSE);
        }
        break;
    case gui::ET_DRAG_START:
        if (gui::GetGadgetState(GAD_ADRESSE_DOKUMENT_LIST) < 0) break;
        // A dragged folder row leaves a negative value here, which TakeDraggedAdresseDokument
        // turns into 0 for the receiver.
        gDragDokumentID = id;
        gui::DragPrivate(DRAG_TYPE_DOKUMENT, gui::DRAG_COPY);
        break;
    default: break;
    }
}

void OnVerlaufList(int64_t adrID, int type) {
    const int64_t entryID = SelectedItemData(GAD_ADRESSE_VERLAUF_LIST);
    if (type == gui::ET_RIGHT_CLICK) {
        const bool none = entryID == 0;
        gui::DisableMenuItem(POPUP_VERLAUF, MENU_VERLAUF_NEU, false);
        EnablePopupActions(VerlaufPopup(), !none);
        const VerlaufData* entry = none ? nullptr : FindVerlauf(entryID);
        // The item toggles the mark, so its text must be set from the selected entry before the
        // popup is shown.
        gui::SetMenuItemText(POPUP_VERLAUF, MENU_VERLAUF_MARKIEREN,
                             entry && entry->isMarked == 1 ? "Markierung aufheben" : "Eintrag markieren");
        gui::DisplayPopupMenu(POPUP_VERLAUF, WIN_ADRESSE);
    } else if (type == gui::ET_LEFT_DOUBLE_CLICK) {
        // A new entry is passed as ID 0 together with the address; an existing one is passed by
        // its own ID, with 0 for the address.
        const int result = entryID == 0 ? EditVerlauf(0, adrID, 0, RECHT_ADRESSEN)
                                        : EditVerlauf(entryID, 0, 0, RECHT_ADRESSEN);
        if (result == 1) ReloadVerlauf(adrID);
    }
}

// The tint of the documents inside an open folder row.
const int64_t kFolderDocumentColour = gui::RGB(225, 225, 255);

int ImageIfLoaded(int image) { return image > 0 && gui::IsImage(image) ? image : 0; }

// Takes what follows the last dot, without the dot: "a.tar.gz" gives "gz", and a name without a
// dot gives an empty text.
std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// A type that is unset or not in gDokumentTypMap leaves its column empty. The row holds the
// positive document ID, which the handlers rely on to tell it from a folder row.
void AddDokumentRow(const DokumentData& dokument, bool inFolder) {
    std::string typeName;
    if (dokument.docTypID > 0) {
        const auto found = gDokumentTypMap.find(std::to_string(dokument.docTypID));
        if (found != gDokumentTypMap.end()) typeName = found->second;
    }
    const int row = gui::AddGadgetRow(GAD_ADRESSE_DOKUMENT_LIST, -1,
                                       {"", dokument.datei_name, typeName, dokument.datei_datum},
                                       ImageIfLoaded(GetExtensionImage(Extension(dokument.datei_name))));
    gui::SetGadgetItemData(GAD_ADRESSE_DOKUMENT_LIST, row, dokument.ID);
    if (inFolder) gui::SetGadgetItemColor(GAD_ADRESSE_DOKUMENT_LIST, row, gui::COLOR_BACK, kFolderDocumentColour);
}

}  // namespace

// Lists the folders first, with the documents of the open ones below them, and then the documents
// that belong to no listed folder. Folders with kundenID 0 are global and appear for every
// address.
int FillAdressDokumentTab(int64_t adrID) {
    gui::ClearGadgetItems(GAD_ADRESSE_DOKUMENT_LIST);
    std::set<int64_t> listed;
    for (const AdressAkteData& folder : gAdressAkten) {
        if (folder.kundenID != 0 && folder.kundenID != adrID) continue;
        // Must come before the test for an open folder: a closed folder counts as listed too,
        // otherwise its documents would turn up at the end of the list as if they had no folder.
        listed.insert(folder.ID);
        const bool open = folder.expanded == 1;
        const int row = gui::AddGadgetRow(GAD_ADRESSE_DOKUMENT_LIST, -1,
                                           {"", folder.name, (folder.kundenID == 0 ? "global" : ""), ""},
                                           ImageIfLoaded(open ? IMG_FOLDER_OPEN : IMG_FOLDER_CLOSED));
        gui::SetGadgetItemData(GAD_ADRESSE_DOKUMENT_LIST, row, -folder.ID);
        if (!open) continue;
        // The address is compared as well as the folder, because a global folder can hold
        // documents of other addresses.
        for (const DokumentData& dokument : gRecordDokumentList)
            if (dokument.kundenAktenID == folder.ID && dokument.kundenID == adrID) AddDokumentRow(dokument, true);
    }
    // A document in a folder the address does not list (another address's, or gone) would vanish.
    for (const DokumentData& dokument : gRecordDokumentList)
        if (dokument.kundenID == adrID && !listed.contains(dokument.kundenAktenID)) AddDokumentRow(dokument, false);
    return 0;
}

// Asks first, then counts the documents, and reaches the DELETE only with a count of 0. An answer
// other than Yes, a failed count and a folder still in use each return 0, and the menu action then
// skips its refresh.
int DeleteAdressAkte(int64_t folderID) {
    if (gui::MessageRequester("Akte löschen?", "Soll die gewählte Dokumenten-Akte gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    const int64_t count = CountAdressAkteDokumente(folderID);
    // A count that failed must not pass for an empty folder.
    if (count < 0) {
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
        return 0;
    }
    if (count >= 1) {
        gui::MessageRequester("Akte löschen",
                              "Die Dokumenten-Akte kann nicht gelöscht werden, da sich noch " + std::to_string(count) +
                                  " Dokument(e) in dieser befinden!",
                              gui::MB_ICONERROR);
        return 0;
    }
    if (!DB_Update(gDB, "DELETE FROM Kunden_Akten WHERE ID=?;", {folderID}))
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
    return 1;
}

int FillAdresseProjektTab(int64_t adrID) {
    // Cleared before the address is checked, so an address without an ID shows an empty list
    // instead of the previous address's projects.
    gui::ClearGadgetItems(GAD_ADRESSE_PROJEKT_LIST);
    if (adrID <= 0) return 0;
    std::list<int64_t> ids;
    if (!DB_QueryIdList(gDB, "SELECT * FROM LinkTbl_ProjKunden WHERE kundenID=?;", "projID", ids, {adrID}) || ids.empty())
        return 0;
    // The outer loop runs over gProjektList, so rows appear in that list's order and not in the
    // order of the links. A link to a project that is not in the list gives no row.
    for (const ProjektData& projekt : gProjektList)
        for (int64_t id : ids) {
            if (id != projekt.ID) continue;
            const auto type = gProjektTypen.find(std::to_string(projekt.proj_typ));
            const std::string typeName = projekt.proj_typ > 0 && type != gProjektTypen.end() ? type->second : "";
            std::string start;
            // The date is a number of the form yyyymmdd: 20240315 splits into 2024, 3 and 15 and
            // is shown as 15.03.2024. A value of 0 leaves the column empty.
            if (projekt.start_date > 0)
                start = clk::FormatDate("%dd.%mm.%yyyy",
                                        clk::MakeDate(static_cast<int>(projekt.start_date / 10000),
                                                      static_cast<int>(projekt.start_date / 100 % 100),
                                                      static_cast<int>(projekt.start_date % 100)));
            const int row = gui::AddGadgetRow(
                GAD_ADRESSE_PROJEKT_LIST, -1,
                {"", projekt.name, typeName, GetTextById(gProjektStatusList, projekt.status), start});
            gui::SetGadgetItemData(GAD_ADRESSE_PROJEKT_LIST, row, projekt.ID);
        }
    return 0;
}

int FillAdresseRechnungTab(int64_t adrID) {
    if (adrID < 1) return 0;
    gui::ClearGadgetItems(GAD_ADRESSE_RECHNUNG_LIST);
    int shown = 0;
    for (const RechnungData& rechnung : gRechnungList) {
        if (rechnung.adrID != adrID) continue;
        // An invoice without a project, or with one that is not found, still gets its row, with an
        // empty last column.
        const ProjektData* projekt = rechnung.projID > 0 ? FindProjekt(rechnung.projID) : nullptr;
        const int row = gui::AddGadgetRow(
            GAD_ADRESSE_RECHNUNG_LIST, -1,
            {"", rechnung.renr, rechnung.datumText, rechnung.nettoText, std::to_string(rechnung.mwst) + " %",
             rechnung.bruttoText, rechnung.statusText, (projekt ? projekt->name : "")});
        gui::SetGadgetItemData(GAD_ADRESSE_RECHNUNG_LIST, row, rechnung.ID);
        // The colour follows the count of rows shown and not the position in gRechnungList, so
        // stripes keep alternating when invoices of other addresses are skipped.
        gui::SetGadgetItemColor(GAD_ADRESSE_RECHNUNG_LIST, row, gui::COLOR_BACK, gRowColors[shown++ % 2]);
    }
    return 0;
}

int ImportAdresseDokumente(int64_t adrID, const std::string& files, int64_t folderID) {
    // Names are separated by line feeds; an empty field (a trailing line feed) names no file.
    std::vector<std::string> names;
    // "a.doc", an empty line and "b.pdf" give fields at 0 to 5, 6 to 6 and 7 to 12. The middle one
    // is skipped, and start = 13 then passes the size of 12 and ends the loop.
    const std::string text = TrimSpaces(files);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (names.empty()) return 0;
    // The list is loaded and filled once after the whole batch, not after each file.
    for (const std::string& name : names) ImportDokument(name, adrID, 0, 0, folderID, 0, 0);
    RefreshDokumente(adrID);
    return 0;
}

// The folders must be loaded before RefreshDokumente, which fills the list from them but does not
// load them itself.
void ShowAdresseDokumentPane(int64_t adrID) {
    if (adrID < 1) return;
    LoadAdressAkten();
    RefreshDokumente(adrID);
}

// The result tells whether the gadget belongs to these panes, not whether something was done: an
// event that is ignored, or one without a valid address, still returns true for them.
bool AdressePanes_HandleGadget(int64_t adrID, int gadget, int type) {
    switch (gadget) {
    case GAD_ADRESSE_DOKUMENT_LIST:
        if (adrID >= 1) OnDokumentList(adrID, type);
        return true;
    case GAD_ADRESSE_PROJEKT_LIST:
        if (adrID < 1 || type != gui::ET_LEFT_DOUBLE_CLICK) return true;
        if (const int64_t id = SelectedItemData(GAD_ADRESSE_PROJEKT_LIST); id > 0 && EditProjekt(id) > 0)
            FillAdresseProjektTab(adrID);
        return true;
    case GAD_ADRESSE_LIZENZ_LIST: {
        if (adrID < 1) return true;
        const int64_t id = SelectedItemData(GAD_ADRESSE_LIZENZ_LIST);
        if (type == gui::ET_LEFT_DOUBLE_CLICK) EditKundenLizenz(id, adrID);
        else if (type == gui::ET_RIGHT_CLICK && id != 0) gui::DisplayPopupMenu(POPUP_LIZENZ_LIST, WIN_ADRESSE);
        return true;
    }
    case GAD_ADRESSE_RECHNUNG_LIST: {
        if (adrID < 1 || type != gui::ET_LEFT_DOUBLE_CLICK) return true;
        const int64_t id = SelectedItemData(GAD_ADRESSE_RECHNUNG_LIST);
        // Without a selected row a double click creates an invoice, which needs the full right
        // checked here. The new invoice gets the address, an existing one is named by its ID
        // alone.
        if (id == 0 && !FullRight()) return true;
        const int saved = id == 0 ? EditRechnung(0, adrID, 0) : EditRechnung(id, 0, 0);
        if (saved == 1) FillAdresseRechnungTab(adrID);
        return true;
    }
    case GAD_ADRESSE_VERLAUF_LIST:
        if (adrID >= 1) OnVerlaufList(adrID, type);
        return true;
    default: return false;
    }
}

// Offers the item to the popups in turn: the shared record popup, then folders, then licences. The
// first that takes it ends the search, and false means that none of them did.
bool AdressePanes_HandleMenu(int64_t adrID, int item) {
    if (adrID < 1) return false;
    // Must be set before an action runs. The popup tables are built once and their actions receive
    // no address, so they read it from here.
    tMenuAdrID = adrID;
    RecordPopupContext context;
    context.adrID = adrID;
    context.recht = RECHT_ADRESSEN;
    context.dokument = [] { return SelectedItemData(GAD_ADRESSE_DOKUMENT_LIST); };
    context.fullRight = FullRight;
    context.dokumentChanged = [](bool) { RefreshDokumente(tMenuAdrID); };
    context.verlaufEntry = [] { return SelectedItemData(GAD_ADRESSE_VERLAUF_LIST); };
    // This one loads the history again before filling the list; refillVerlauf just fills it from
    // what is already loaded.
    context.reloadVerlauf = [] { ReloadVerlauf(tMenuAdrID); };
    context.refillVerlauf = [] { FillVerlaufList(GAD_ADRESSE_VERLAUF_LIST); };
    if (RunRecordPopupItem(context, item)) return true;
    const int64_t dokID = SelectedItemData(GAD_ADRESSE_DOKUMENT_LIST);
    // Turns a folder row back into its ID, for example -12 into 12. A document row or no selection
    // gives 0, and the folder actions are then told that nothing is selected.
    const int64_t folderID = dokID < 0 ? -dokID : 0;
    if (RunPopupAction(AdressAktePopup(), item, folderID, folderID > 0)) return true;
    const int64_t licID = SelectedItemData(GAD_ADRESSE_LIZENZ_LIST);
    return RunPopupAction(LizenzListPopup(), item, licID, licID != 0);
}

// The table is static and built on the first call. The final true is given to the items that work
// on a selected folder; the item for a new folder goes without it.
const PopupTable& AdressAktePopup() {
    static const PopupTable table{
        POPUP_ADRESS_AKTE,
        {
            PopupItem(MENU_ADRESS_AKTE_NEU, "Neue Dokumenten-Akte",
                      [](int64_t, int64_t) {
                          // Folder ID 0 asks for a new folder. The right is checked before the
                          // dialogue opens, and the list is refreshed only if the dialogue returns
                          // 1.
                          if (FullRight() && EditAdressAkte(tMenuAdrID, 0) == 1) RefreshAkten(tMenuAdrID);
                      }),
            PopupItem(MENU_ADRESS_AKTE_BEARBEITEN, "Dokumenten-Akte bearbeiten",
                      [](int64_t folderID, int64_t) {
                          if (FullRight() && EditAdressAkte(tMenuAdrID, folderID) == 1) RefreshAkten(tMenuAdrID);
                      },
                      true),
            PopupSeparator(),
            PopupItem(MENU_ADRESS_AKTE_LOESCHEN, "Dokumenten-Akte löschen",
                      [](int64_t folderID, int64_t) {
                          if (FullRight() && DeleteAdressAkte(folderID) == 1) RefreshAkten(tMenuAdrID);
                      },
                      true),
        }};
    return table;
}

// Built like AdressAktePopup, but each item here works on a selected licence, so true is passed
// throughout. The licence ID comes from the selected row and the address from tMenuAdrID.
const PopupTable& LizenzListPopup() {
    static const PopupTable table{
        POPUP_LIZENZ_LIST,
        {
            PopupItem(MENU_LIZENZ_BEARBEITEN, "Lizenz bearbeiten", [](int64_t licID, int64_t) { EditKundenLizenz(licID, tMenuAdrID); }, true),
            PopupItem(MENU_LIZENZ_VERSCHIEBEN, "Lizenz an andere Adresse verschieben",
                      [](int64_t licID, int64_t) { MoveKundenLizenz(licID, tMenuAdrID, 0); }, true),
            PopupSeparator(),
            PopupItem(MENU_LIZENZ_LOESCHEN, "Lizenz löschen", [](int64_t licID, int64_t) { DeleteKundenLizenz(licID, tMenuAdrID); }, true),
        }};
    return table;
}

// Returns false for other gadgets and true for a drop on the documents list, even one that is
// turned down for its format, a missing address or a missing right.
bool AdressePanes_HandleDrop(int64_t adrID, int gadget) {
    if (gadget != GAD_ADRESSE_DOKUMENT_LIST) return false;
    if (adrID < 1 || gui::EventDropFormat() != gui::DROP_FILES || !FullRight()) return true;
    const int64_t id = SelectedItemData(GAD_ADRESSE_DOKUMENT_LIST);
    // Dropped files go into the folder whose row is selected.
    ImportAdresseDokumente(adrID, gui::EventDropFiles(), id < 0 ? -id : 0);
    return true;
}

// Clears the dragged ID as it is read, so one drag delivers its document once. A dragged folder,
// such as -5, gives 0 like no drag at all.
int64_t TakeDraggedAdresseDokument() {
    const int64_t id = gDragDokumentID;
    gDragDokumentID = 0;
    return id > 0 ? id : 0;
}
