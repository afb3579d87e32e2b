// The address window (WIN_ADRESSE): the fields of one address, its mark line, the tab bar over the
// record panes, its own event loop; saving, the mark write-back and deleting an address.
#include "windows/address_window.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/licences.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "core/row_guard.h"
#include "core/screenshot.h"
#include "mail/mail.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_requester.h"
#include "users/datenfelder.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"
#include "widgets/list_edit_sort.h"
#include "windows/address_panes.h"
#include "windows/windows.h"

namespace {

constexpr int WINDOW_WIDTH = 760;
constexpr int WINDOW_HEIGHT = 600;
constexpr int PANE_TOP = 216;

const char* const kSaveFailed = "Der Datensatz konnte nicht gespeichert werden!";
const char* const kRecordGone = "Der Datensatz ist nicht mehr vorhanden.";
const char* const kDeleteFailed = "Beim Löschen der Daten ist ein Fehler aufgetreten!";


// A tab item and the container it shows, in the order of the tab bar.
struct Pane {
    int item;
    const char* text;
    int container;
};
constexpr std::array<Pane, 8> kPanes = {{
    {GAD_ADRESSE_TAB_BEMERKUNGEN, "Bemerkungen", GAD_ADRESSE_PANE_BEMERKUNGEN},
    {GAD_ADRESSE_TAB_DOKUMENTE, "Dokumente", GAD_ADRESSE_PANE_DOKUMENTE},
    {GAD_ADRESSE_TAB_PROJEKTE, "Projekte", GAD_ADRESSE_PANE_PROJEKTE},
    {GAD_ADRESSE_TAB_LIZENZEN, "Lizenzen", GAD_ADRESSE_PANE_LIZENZEN},
    {GAD_ADRESSE_TAB_RECHNUNGEN, "Rechnungen", GAD_ADRESSE_PANE_RECHNUNGEN},
    {GAD_ADRESSE_TAB_LINKS, "Adress-Verknüpfungen", GAD_ADRESSE_PANE_LINKS},
    {GAD_ADRESSE_TAB_VERLAUF, "Aktivitäten", GAD_ADRESSE_PANE_VERLAUF},
    {GAD_ADRESSE_TAB_FELDER, "Eigene Felder", GAD_ADRESSE_PANE_FELDER},
}};

// The text fields and the columns of Kunden they hold, in the column order of the table.
struct Field {
    int gadget;
    const char* column;
};
constexpr std::array<Field, 12> kFields = {{
    {GAD_ADRESSE_ANREDE, "anrede"},
    {GAD_ADRESSE_VORNAME, "vorname"},
    {GAD_ADRESSE_NAME, "name"},
    {GAD_ADRESSE_ANSCHRIFT, "anschrift"},
    {GAD_ADRESSE_PLZ, "plz"},
    {GAD_ADRESSE_ORT, "ort"},
    {GAD_ADRESSE_LAND, "land"},
    {GAD_ADRESSE_KUNDENNR, "kundennr"},
    {GAD_ADRESSE_EMAIL, "email"},
    {GAD_ADRESSE_WEB, "web"},
    {GAD_ADRESSE_TELEFON, "telefon"},
    {GAD_ADRESSE_FAX, "fax"},
}};

// What the window's save writes: the row and the remark it shows.
const std::vector<GuardedRows>& SavedRows() {
    static const std::vector<GuardedRows> rows = [] {
        GuardedRows kunden{"Kunden", "ID", {}};
        for (const Field& field : kFields) kunden.columns.push_back(field.column);
        kunden.columns.push_back("kundentypID");
        return std::vector<GuardedRows>{kunden, {"Kunden_Bemerkung", "kundenID", {"bemerkung"}}};
    }();
    return rows;
}

// The rows as the open window loaded or last saved them.
RowSnapshot sStored;

struct WindowState {
    int64_t adrID = 0;
    bool readOnly = false;
    bool changed = false;   // something was saved: the address list is reloaded on closing
};

// Images are loaded at start-up; without them (tests) the mark line goes without an icon.
int ImageIfLoaded(int image) { return image > 0 && gui::IsImage(image) ? image : 0; }

bool HasDatenfelder() { return gDatenfeldRefUsed[DFREF_ADRESSEN] == 1; }

bool FullRight() { return CheckRecht(RECHT_ADRESSEN, 1, 1) == RECHTSTUFE_VOLL; }

void RecordGoneMessage(const char* sentence) {
    gui::MessageRequester("DB Fehler", std::string(sentence) + "\r" + kRecordGone, gui::MB_ICONERROR);
}

// ---------------------------------------------------------------- building the window

void Label(int x, int y, const char* text) { gui::TextGadget(gui::ANY, x, y, 150, 15, text); }

int List(int gadget, int width, int height, const std::vector<std::pair<const char*, int>>& columns) {
    gui::ListIconGadget(gadget, 5, 5, width - 10, height - 10, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    int position = 1;
    for (const auto& [title, columnWidth] : columns) gui::AddGadgetColumn(gadget, position++, title, columnWidth);
    return gadget;
}

void BuildPanes(int64_t adrID) {
    const int width = gui::WindowWidth(WIN_ADRESSE);
    const int height = gui::WindowHeight(WIN_ADRESSE) - PANE_TOP;
    for (int container : {GAD_ADRESSE_PANE_LIZENZEN, GAD_ADRESSE_PANE_DOKUMENTE, GAD_ADRESSE_PANE_BEMERKUNGEN,
                          GAD_ADRESSE_PANE_PROJEKTE, GAD_ADRESSE_PANE_LINKS, GAD_ADRESSE_PANE_RECHNUNGEN,
                          GAD_ADRESSE_PANE_VERLAUF, GAD_ADRESSE_PANE_FELDER}) {
        gui::ContainerGadget(container, 0, PANE_TOP, width, height, gui::CONT_BORDERLESS);
        gui::SetGadgetColor(container, gui::COLOR_BACK, gui::RGB(255, 255, 255));
        gui::OpenGadgetList(container);
        switch (container) {
        case GAD_ADRESSE_PANE_LIZENZEN:
            List(GAD_ADRESSE_LIZENZ_LIST, width, height,
                 {{"Produkt", 100}, {"Lizenz", 160}, {"gültig bis", 100}, {"TL", 40}, {"Bemerkung", 240}});
            break;
        case GAD_ADRESSE_PANE_DOKUMENTE:
            List(GAD_ADRESSE_DOKUMENT_LIST, width, height, {{"Name", 400}, {"Dokumententyp", 120}, {"Dok.Datum", 160}});
            gui::EnableGadgetDrop(GAD_ADRESSE_DOKUMENT_LIST, gui::DROP_FILES, gui::DRAG_COPY);
            break;
        case GAD_ADRESSE_PANE_BEMERKUNGEN:
            gui::EditorGadget(GAD_ADRESSE_BEMERKUNG, 5, 5, width - 10, height - 10, gui::ED_WORDWRAP);
            break;
        case GAD_ADRESSE_PANE_PROJEKTE:
            List(GAD_ADRESSE_PROJEKT_LIST, width, height,
                 {{"Projekt", 300}, {"Typ", 100}, {"Status", 140}, {"Projekt-Beginn", 120}});
            break;
        case GAD_ADRESSE_PANE_LINKS:
            List(GAD_ADRESSE_LINK_LIST, width, height,
                 {{"Verknüpfung", 100}, {"Name", 200}, {"Anschrift", 200}, {"Typ", 100}, {"E-Mail", 160}});
            break;
        case GAD_ADRESSE_PANE_RECHNUNGEN:
            List(GAD_ADRESSE_RECHNUNG_LIST, width, height,
                 {{"Rechnungs-Nr.", 120}, {"Datum", 100}, {"Netto", 80}, {"MwSt", 60}, {"Brutto", 80},
                  {"Status", 80}, {"Projekt", 200}});
            for (int column : {3, 4, 5}) ListEdit_SetColumnAlign(GAD_ADRESSE_RECHNUNG_LIST, column, LISTEDIT_ALIGN_RIGHT);
            ListEdit_SetColumnAlign(GAD_ADRESSE_RECHNUNG_LIST, 6, LISTEDIT_ALIGN_CENTER);
            break;
        case GAD_ADRESSE_PANE_VERLAUF:
            List(GAD_ADRESSE_VERLAUF_LIST, width, height,
                 {{"Datum", 140}, {"Aktivität", 140}, {"Projekt", 140}, {"Bemerkung", 140}, {"Mitarbeiter", 140}});
            break;
        case GAD_ADRESSE_PANE_FELDER:
            if (HasDatenfelder()) CreateDatenfeldPanel(DFREF_ADRESSEN, adrID, 5, 10, 400, height - 20);
            break;
        }
        gui::CloseGadgetList();
        gui::HideGadget(container, container != GAD_ADRESSE_PANE_BEMERKUNGEN);
    }
}

void OpenAdresseWindow(int64_t adrID) {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_ADRESSE, gui::IGNORE, gui::IGNORE, WINDOW_WIDTH, WINDOW_HEIGHT, "Neue Adresse",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    Label(10, 12, "Anrede:");
    gui::StringGadget(GAD_ADRESSE_ANREDE, 160, 10, 200, 20, "");
    Label(10, 37, "Name:");
    gui::StringGadget(GAD_ADRESSE_NAME, 160, 35, 200, 20, "");
    Label(10, 62, "Vorname:");
    gui::StringGadget(GAD_ADRESSE_VORNAME, 160, 60, 200, 20, "");
    Label(10, 87, "Anschrift:");
    gui::StringGadget(GAD_ADRESSE_ANSCHRIFT, 160, 85, 200, 20, "");
    Label(10, 112, "PLZ / Ort:");
    gui::StringGadget(GAD_ADRESSE_PLZ, 160, 110, 60, 20, "");
    gui::StringGadget(GAD_ADRESSE_ORT, 220, 110, 140, 20, "");
    Label(10, 137, "Land:");
    gui::StringGadget(GAD_ADRESSE_LAND, 160, 135, 200, 20, "");
    gui::ImageGadget(GAD_ADRESSE_MARK_ICON, 10, 165, 20, 20, 0, gui::IMGG_BUTTON);
    gui::TextGadget(GAD_ADRESSE_MARK_TEXT, 30, 167, 500, 20, "");
    Label(400, 12, "Kundentyp:");
    gui::ComboBoxGadget(GAD_ADRESSE_TYP, 550, 10, 200, 20);
    Label(400, 37, "Kundennummer:");
    gui::StringGadget(GAD_ADRESSE_KUNDENNR, 550, 35, 200, 20, "");
    Label(400, 62, "E-Mail:");
    gui::StringGadget(GAD_ADRESSE_EMAIL, 550, 60, 200, 20, "");
    Label(400, 87, "Website:");
    gui::StringGadget(GAD_ADRESSE_WEB, 550, 85, 200, 20, "");
    Label(400, 112, "Telefon:");
    gui::StringGadget(GAD_ADRESSE_TELEFON, 550, 110, 200, 20, "");
    Label(400, 137, "Fax:");
    gui::StringGadget(GAD_ADRESSE_FAX, 550, 135, 200, 20, "");
    gui::ButtonGadget(GAD_ADRESSE_SPEICHERN, 545, 160, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_ADRESSE_ABBRECHEN, 650, 160, 100, 25, "Abbrechen");
    BlockToolbar_Create(GAD_ADRESSE_TABS, 0, 190, gui::WindowWidth(WIN_ADRESSE), 26);
    for (const Pane& pane : kPanes) BlockToolbar_AddItem(GAD_ADRESSE_TABS, pane.item, pane.text, 0);
    BuildPanes(adrID);
}

// A mark unknown to the loaded marks (deleted since the last load) shows as no mark.
void ShowMark(int64_t markID, const std::string& remark) {
    const auto found = markID > 0 ? gMarkierungen.find(std::to_string(markID)) : gMarkierungen.end();
    if (found == gMarkierungen.end()) {
        gui::SetGadgetState(GAD_ADRESSE_MARK_ICON, ImageIfLoaded(IMG_FLAG));
        gui::SetGadgetText(GAD_ADRESSE_MARK_TEXT, "Diese Adresse markieren");
        return;
    }
    gui::SetGadgetState(GAD_ADRESSE_MARK_ICON, ImageIfLoaded(found->second.image));
    gui::SetGadgetText(GAD_ADRESSE_MARK_TEXT, found->second.name + (remark.empty() ? "" : " [" + remark + "]"));
}

// The fields as stored (the list's copy may be older than the row), the mark as listed.
void FillFields(int64_t adrID) {
    const AdresseData* listed = FindAdresse(adrID);
    const bool stored = RowSnapshot_HasRow(sStored);
    if (!listed && !stored) return;   // the panes work with the ID all the same
    const AdresseData address = listed ? *listed : AdresseData{};
    const std::string* texts[] = {&address.anrede, &address.vorname, &address.name, &address.anschrift,
                                  &address.plz,    &address.ort,     &address.land, &address.kundennr,
                                  &address.email,  &address.web,     &address.telefon, &address.fax};
    for (size_t i = 0; i < kFields.size(); ++i)
        gui::SetGadgetText(kFields[i].gadget, stored ? RowSnapshot_Text(sStored, kFields[i].column) : *texts[i]);
    gui::SetWindowTitle(WIN_ADRESSE, "Adresse: " + gui::GetGadgetText(GAD_ADRESSE_NAME));
    SelectItemByData(GAD_ADRESSE_TYP, stored ? RowSnapshot_Int(sStored, "kundentypID") : address.kundentypID);
    ShowMark(address.kundentagID, address.kundentagBemerkung);
}

// Reads the stored address afresh into the window: at opening, and when the user takes the state
// saved at another workplace.
void ShowStored(int64_t adrID) {
    RowGuard_Take(gDB, adrID, SavedRows(), sStored);
    FillFields(adrID);
    LoadAdresseBemerkung(adrID, GAD_ADRESSE_BEMERKUNG);
    gui::ClearUserChanges(WIN_ADRESSE);
}

// ---------------------------------------------------------------- the loop

void ShowPane(const WindowState& state, int item) {
    for (const Pane& pane : kPanes) gui::HideGadget(pane.container, pane.item != item);
    switch (item) {
    case GAD_ADRESSE_TAB_LINKS: FillAdrLinkTab(state.adrID); break;
    case GAD_ADRESSE_TAB_VERLAUF:
        LoadVerlauf(state.adrID, 0);
        FillVerlaufList(GAD_ADRESSE_VERLAUF_LIST);
        break;
    case GAD_ADRESSE_TAB_DOKUMENTE: ShowAdresseDokumentPane(state.adrID); break;
    case GAD_ADRESSE_TAB_PROJEKTE: FillAdresseProjektTab(state.adrID); break;
    case GAD_ADRESSE_TAB_RECHNUNGEN: FillAdresseRechnungTab(state.adrID); break;
    default: break;
    }
}

int64_t SelectedItemData(int list) {
    const int row = static_cast<int>(gui::GetGadgetState(list));
    return row < 0 ? 0 : gui::GetGadgetItemData(list, row);
}

void OnMark(WindowState& state) {
    if (state.adrID < 1) return;   // a new address has nothing to mark yet
    const int64_t mark = ChooseMarkierung(state.adrID, 1);
    if (mark < 0) return;
    ShowMark(mark, "");
    state.changed = true;
}

// The save of the button and of the close box's question; true when stored.
bool SaveFromWindow(WindowState& state) {
    if (SaveAdresse(state.adrID) != 1) return false;
    state.changed = true;
    return true;
}

// The close box and Escape: typed work is saved, thrown away or kept open as the user answers.
bool MayClose(WindowState& state) {
    return MayCloseEditWindow(WIN_ADRESSE, {GAD_ADRESSE_SPEICHERN, "Die Adresse", [&] { return SaveFromWindow(state); }});
}

void OnGadget(WindowState& state, bool& close) {
    const int gadget = gui::EventGadget();
    const int type = gui::EventType();
    for (const Pane& pane : kPanes)
        if (gadget == pane.item) {
            ShowPane(state, gadget);
            return;
        }
    switch (gadget) {
    case GAD_ADRESSE_ABBRECHEN: close = true; break;
    case GAD_ADRESSE_SPEICHERN:
        if (type != gui::ET_LEFT_CLICK || state.readOnly) break;
        close = SaveFromWindow(state);
        break;
    case GAD_ADRESSE_MARK_ICON:
        if (type == gui::ET_LEFT_CLICK || type == gui::ET_RIGHT_CLICK) OnMark(state);
        break;
    case GAD_ADRESSE_LINK_LIST:
        if (state.adrID < 1 || type != gui::ET_LEFT_DOUBLE_CLICK || !FullRight()) break;
        if (EditAdrLink(state.adrID, SelectedItemData(GAD_ADRESSE_LINK_LIST)) == 1) FillAdrLinkTab(state.adrID);
        break;
    default: AdressePanes_HandleGadget(state.adrID, gadget, type); break;
    }
}

// A window opened from this one (a project, an appointment) sets the context to its record and resets
// it when it closes: the address's own context is put back before the next field action.
void RestoreActionContext(const WindowState& state) {
    ActionAssignment_ResetContext();
    gActionAdrID = state.adrID;
}

void RunLoop(WindowState& state) {
    gui::ModalLoop modal(WIN_ADRESSE);
    gui::FlushWindowEvents();
    gui::ClearUserChanges(WIN_ADRESSE);   // filled: what the user changes from now on is work
    bool close = false;
    while (!close) {
        const int event = gui::WaitWindowEvent(10);
        if (event == gui::EVENT_NONE) continue;
        if (gMailComposeWindow != 0 && gui::EventWindow() == gMailComposeWindow) HandleMailComposeEvent(event);
        if (event == gui::EVENT_HOTKEY) {
            if (gui::EventHotKey() == HOTKEY_SCREENSHOT) SaveScreenshot();   // the whole screen at its real size
        } else if (gui::EventWindow() == WIN_ADRESSE && !gui::IsInputToHiddenGadget()) {
            if (event == gui::EVENT_CLOSE_WINDOW) close = MayClose(state);
            else if (event == gui::EVENT_GADGET) OnGadget(state, close);
            else if (event == gui::EVENT_MENU) AdressePanes_HandleMenu(state.adrID, gui::EventMenu());
            else if (event == gui::EVENT_DROP) AdressePanes_HandleDrop(state.adrID, gui::EventGadget());
        }
        if (close) break;
        RestoreActionContext(state);
        // F4 runs the field action of the field that had the focus.
        if (gui::IsKeyPress(event, WIN_ADRESSE, gui::VK_F4)) ActionAssignment_RunFieldAction(gui::EventGadget());
    }
}

void CloseAdresseWindow(const WindowState& state) {
    if (gui::IsWindow(WIN_PREVIEW)) PreviewImage_ClosePopup();
    FreeDatenfeldPanel(WIN_ADRESSE);
    gui::CloseWindow(WIN_ADRESSE);
    BlockToolbar_Free(GAD_ADRESSE_TABS);
    ActionAssignment_ResetContext();
    if (!state.changed) return;
    if (HasDatenfelder()) LoadDatenfelder(2);
    LoadAdressen();
    FillAdressList();
}

// ---------------------------------------------------------------- writing

// The remark row of the address that is shown and updated: the last one. 0 when none, -1 on failure.
int64_t BemerkungRowID(int64_t adrID) {
    if (!DB_Query(gDB, "SELECT ID FROM Kunden_Bemerkung WHERE kundenID=? ORDER BY ID DESC LIMIT 1;", {adrID}))
        return -1;
    int64_t id = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : 0;
    if (DB_QueryFailed(gDB)) id = -1;
    DB_Finish(gDB);
    return id;
}

bool WriteBemerkung(int64_t adrID, const std::string& bemerkung) {
    const int64_t rowID = BemerkungRowID(adrID);
    if (rowID < 0) return false;
    if (rowID > 0) return DB_Update(gDB, "UPDATE Kunden_Bemerkung SET bemerkung=? WHERE ID=?;", {bemerkung, rowID});
    return DB_Update(gDB, "INSERT INTO Kunden_Bemerkung (kundenID, bemerkung) VALUES (?, ?);", {adrID, bemerkung});
}

// Outgoing invoices that name the address; -1 when the query failed.
int64_t RechnungCount(int64_t adrID) {
    if (!DB_Query(gDB, "SELECT COUNT(*) FROM Rechnungen WHERE adrID=?;", {adrID})) return -1;
    int64_t count = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
    if (DB_QueryFailed(gDB)) count = -1;
    DB_Finish(gDB);
    return count;
}

// false after a message: the address keeps invoices, or they could not be counted.
bool RechnungenAllowDelete(int64_t adrID) {
    const int64_t count = RechnungCount(adrID);
    if (count < 0) {
        DB_ShowError(kDeleteFailed);
        return false;
    }
    if (count > 0) {
        gui::MessageRequester("Adresse löschen",
                              "Die Adresse kann nicht gelöscht werden, da ihr noch Rechnungen zugeordnet sind.",
                              gui::MB_ICONWARNING);
        return false;
    }
    return true;
}

// What goes with an address, in this order; each statement takes the address ID once. Documents in
// the address's own folders lose the folder before the folders go, whoever owns them; project
// folders that name the address stay without it.
constexpr std::array<const char*, 10> kDeleteStatements = {
    "DELETE FROM Kunden WHERE ID=?;",
    "DELETE FROM Lizenzen WHERE kundenID=?;",
    "UPDATE Dok_Archiv SET kundenAktenID=0 WHERE kundenAktenID IN (SELECT ID FROM Kunden_Akten WHERE kundenID=?);",
    "UPDATE Dok_Archiv SET kundenID=0, kundenAktenID=0 WHERE kundenID=?;",
    "DELETE FROM Kunden_Bemerkung WHERE kundenID=?;",
    "DELETE FROM LinkTbl_ProjKunden WHERE kundenID=?;",
    "UPDATE Projekt_Akten SET kundenID=0 WHERE kundenID=?;",
    "DELETE FROM Kunden_Akten WHERE kundenID=?;",
    "DELETE FROM LinkTbl_AdrLink WHERE childAdrID=?1 OR parentAdrID=?1;",
    "DELETE FROM Termine WHERE kundenID=?;",
};

}  // namespace


int EditAdresse(int64_t adrID) {
    const int64_t recht = CheckRecht(RECHT_ADRESSEN, 1, 0);
    if (recht == RECHTSTUFE_KEINE) return 0;
    if (gui::IsWindow(WIN_ADRESSE)) return 0;
    ActionAssignment_ResetContext();
    gActionAdrID = adrID;
    sStored = RowSnapshot{};

    WindowState state;
    state.adrID = adrID;
    state.readOnly = recht == RECHTSTUFE_LESEN;
    OpenAdresseWindow(adrID);
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_ADRESSE);
    FillAdressTypCombo(GAD_ADRESSE_TYP);
    gui::SetGadgetState(GAD_ADRESSE_TYP, 0);
    ShowMark(0, "");
    if (adrID < 1) {
        gui::SetGadgetText(GAD_ADRESSE_LAND, "Deutschland");
        gui::DisableGadget(GAD_ADRESSE_TABS, true);
        gui::DisableGadget(GAD_ADRESSE_LIZENZ_LIST, true);
    } else {
        ShowStored(adrID);
        LoadKundenLizenzen(adrID);
        FillKundenLizenzList();
    }
    if (state.readOnly) gui::DisableGadget(GAD_ADRESSE_SPEICHERN, true);

    RunLoop(state);
    CloseAdresseWindow(state);
    sStored = RowSnapshot{};
    return 0;
}

int SaveAdresse(int64_t& adrID) {
    DbParams values;
    for (const Field& field : kFields) values.emplace_back(gui::GetGadgetText(field.gadget));
    if (gui::GetGadgetText(GAD_ADRESSE_NAME).empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie einen gültigen Namen ein!", gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_ADRESSE_NAME);
        return 0;
    }
    const int typeRow = static_cast<int>(gui::GetGadgetState(GAD_ADRESSE_TYP));
    values.emplace_back(typeRow < 0 ? int64_t{0} : gui::GetGadgetItemData(GAD_ADRESSE_TYP, typeRow));
    const std::string bemerkung = TrimSpaces(gui::GetGadgetText(GAD_ADRESSE_BEMERKUNG));

    std::string columns, placeholders, assignments;
    for (const Field& field : kFields) {
        columns += std::string(field.column) + ", ";
        placeholders += "?, ";
        assignments += std::string(field.column) + "=?, ";
    }

    if (!DB_BeginSavepoint(gDB, "adresse_speichern")) {
        DB_ShowError(kSaveFailed);
        return 0;
    }
    auto fail = [](const char* sentence) {
        DB_RollbackSavepoint(gDB, "adresse_speichern");
        DB_ShowError(sentence);
        return 0;
    };
    int64_t id = adrID;
    // Changed or deleted at another workplace since the window loaded it: nothing is written.
    bool loadStored = false;
    if (!RowGuard_SaveMayWrite(gDB, sStored, id, "adresse_speichern", kSaveFailed, kRecordGone, loadStored)) {
        if (loadStored) ShowStored(id);
        return 0;
    }
    if (id != 0) {
        values.emplace_back(id);
        if (!DB_Update(gDB, "UPDATE Kunden SET " + assignments + "kundentypID=? WHERE ID=?;", values))
            return fail(kSaveFailed);
        if (DB_ChangedRows(gDB) == 0) {
            DB_RollbackSavepoint(gDB, "adresse_speichern");
            RecordGoneMessage(kSaveFailed);
            return 0;
        }
    } else {
        if (!DB_Update(gDB, "INSERT INTO Kunden (" + columns + "kundentypID) VALUES (" + placeholders + "?);", values))
            return fail(kSaveFailed);
        id = DB_LastInsertID(gDB);
    }
    if (!WriteBemerkung(id, bemerkung)) return fail("Fehler beim Speichern der Bemerkung!");
    // Read before the transaction ends, so that the window's next save compares with its own.
    RowSnapshot saved;
    if (RowGuard_Take(gDB, id, SavedRows(), saved) != ROW_UNCHANGED) return fail(kSaveFailed);
    // Last in the transaction: the panel remembers the value rows it wrote. A failed field takes the
    // address with it, so that the window stays open with what was typed.
    if (!FinishSaveWithDatenfelder(DFREF_ADRESSEN, id, "adresse_speichern", kSaveFailed)) return 0;
    sStored = std::move(saved);

    const bool isNew = adrID == 0;
    adrID = id;
    if (isNew && gui::IsWindow(WIN_ADRESSE))
        gui::SetWindowTitle(WIN_ADRESSE, "Adresse: " + gui::GetGadgetText(GAD_ADRESSE_NAME));
    // Another window opened from this one may have reset the context meanwhile.
    gActionAdrID = id;
    ActionAssignment_Fire(isNew ? ACTION_EVENT_NEU : ACTION_EVENT_UPDATE);
    return 1;
}

int UpdateAdresse(const AdresseData* record) {
    if (!record) return 0;
    if (CheckRecht(RECHT_ADRESSEN, 0, 0) != RECHTSTUFE_VOLL) return 0;
    // Only the mark: the other columns of a copy kept in memory may be stale.
    if (!DB_Update(gDB, "UPDATE Kunden SET kundentagID=? WHERE ID=?;", {record->kundentagID, record->ID})) {
        DB_ShowError(kSaveFailed);
        return 0;
    }
    if (DB_ChangedRows(gDB) == 0) {
        RecordGoneMessage(kSaveFailed);
        return 0;
    }
    return 1;
}

int LoadAdresseBemerkung(int64_t adrID, int gadget) {
    std::string bemerkung;
    bool failed = !DB_Query(gDB, "SELECT bemerkung FROM Kunden_Bemerkung WHERE kundenID=? ORDER BY ID DESC LIMIT 1;",
                            {adrID});
    if (!failed) {
        if (DB_NextRow(gDB)) bemerkung = DB_GetText(gDB, 0);
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        bemerkung.clear();
        DB_ShowError("Die Bemerkungen konnten nicht geladen werden!");
    }
    gui::SetGadgetText(gadget, bemerkung);
    return 0;
}

int DeleteAdresse(int64_t adrID) {
    if (adrID < 1) return 0;
    if (!FullRight()) return 0;
    if (!RechnungenAllowDelete(adrID)) return 0;
    if (gui::MessageRequester("Löschen bestätigen", "Soll die gewählte Adresse gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;

    if (!DB_BeginSavepoint(gDB, "adresse_loeschen")) {
        DB_ShowError(kDeleteFailed);
        return 0;
    }
    // An invoice written while the question was open still refuses.
    if (!RechnungenAllowDelete(adrID)) {
        DB_RollbackSavepoint(gDB, "adresse_loeschen");
        return 0;
    }
    gActionAdrID = adrID;
    gActionProjID = 0;
    gActionTerminID = 0;
    ActionAssignment_Fire(ACTION_EVENT_LOESCHEN);
    for (const char* sql : kDeleteStatements)
        if (!DB_Update(gDB, sql, {adrID})) {
            DB_RollbackSavepoint(gDB, "adresse_loeschen");
            DB_ShowError(kDeleteFailed);
            return 0;
        }
    if (!DB_ReleaseSavepoint(gDB, "adresse_loeschen")) {
        DB_RollbackSavepoint(gDB, "adresse_loeschen");
        DB_ShowError(kDeleteFailed);
        return 0;
    }
    // Its appointments and tasks are gone too, so every list is reloaded.
    RunReloadAllData();
    return 0;
}
