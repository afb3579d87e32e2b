#include "windows/project_window.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "activities/history.h"
#include "addresses/addresses.h"
#include "addresses/project_addresses.h"
#include "addresses/projects.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/iso_date.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "core/row_guard.h"
#include "core/screenshot.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_requester.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"
#include "widgets/list_edit_sort.h"
#include "windows/project_panes.h"
#include "windows/windows.h"

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 600;
constexpr int kPaneTop = 216;
constexpr const char* kDateMask = "%dd.%mm.%yyyy";
constexpr const char* kNotSaved = "Der Eintrag konnte nicht gespeichert werden!";
constexpr const char* kNotDeleted = "Der Eintrag konnte nicht gelöscht werden!";
constexpr const char* kDeleteSavepoint = "delete_projekt";
constexpr const char* kSaveSavepoint = "projekt_speichern";


constexpr unsigned kListFlags = gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION;

struct Column {
    const char* title;
    int width;
};

// One tab: its item, the container it shows and the list inside (0: none).
struct Pane {
    int item;
    const char* text;
    int container;
    int list;
    std::vector<Column> columns;
};

const std::vector<Pane>& Panes() {
    static const std::vector<Pane> panes = {
        {GAD_PROJEKT_TAB_ADRESSEN, "Adressen", GAD_PROJEKT_ADRESSEN_PANEL, GAD_PROJEKT_ADRESSEN_LIST,
         {{"Name", 200}, {"Anschrift", 200}, {"Typ", 100}, {"E-Mail", 160}}},
        {GAD_PROJEKT_TAB_DOKUMENTE, "Dokumente", GAD_PROJEKT_DOKUMENTE_PANEL, GAD_PROJEKT_DOKUMENTE_LIST,
         {{"Name", 400}, {"Dokumententyp", 120}, {"Dok.Datum", 160}}},
        {GAD_PROJEKT_TAB_AKTEN, "Akten", GAD_PROJEKT_AKTEN_PANEL, GAD_PROJEKT_AKTEN_LIST,
         {{"Name", 300}, {"", 60}, {"Adresse", 250}}},
        {GAD_PROJEKT_TAB_RECHNUNGEN, "Rechnungen", GAD_PROJEKT_RECHNUNGEN_PANEL, GAD_PROJEKT_RECHNUNGEN_LIST,
         {{"Rechnungs-Nr.", 120}, {"Datum", 100}, {"Netto", 80}, {"MwSt", 60}, {"Brutto", 80}, {"Status", 80},
          {"Adresse", 200}}},
        {GAD_PROJEKT_TAB_AKTIVITAETEN, "Aktivitäten", GAD_PROJEKT_VERLAUF_PANEL, GAD_PROJEKT_VERLAUF_LIST,
         {{"Datum", 140}, {"Aktivität", 140}, {"Adresse", 140}, {"Bemerkung", 140}, {"Mitarbeiter", 140}}},
        {GAD_PROJEKT_TAB_FELDER, "Eigene Felder", GAD_PROJEKT_FELDER_PANEL, 0, {}},
    };
    return panes;
}

// What the window's save writes, and the row as the open window loaded or last saved it.
const std::vector<RecordColumn<ProjektData>> kSavedColumns = {
    {"name", &ProjektData::name},
    {"proj_typ", nullptr, &ProjektData::proj_typ},
    {"start_date", nullptr, &ProjektData::start_date},
    {"end_date", nullptr, &ProjektData::end_date},
    {"status", nullptr, &ProjektData::status},
    {"beschreibung", &ProjektData::beschreibung}};
const std::vector<GuardedRows> kSavedRows = {RecordRows("Projekte", kSavedColumns)};
RowSnapshot sStored;

bool DatenfelderUsed() { return gDatenfeldRefUsed[DFREF_PROJEKTE] == 1; }

bool HasFullRight() { return CheckRecht(RECHT_PROJEKTE, 1, 1) == RECHTSTUFE_VOLL; }

void Hint(const std::string& text) { gui::MessageRequester("Hinweis", text, gui::MB_OK | gui::MB_ICONINFORMATION); }

// Item data of the selected combo item, 0 when none is selected.
int64_t SelectedData(int combo) {
    const int64_t item = gui::GetGadgetState(combo);
    return item < 0 ? 0 : gui::GetGadgetItemData(combo, static_cast<int>(item));
}

// The day shown in a ticked date field as yyyymmdd, 0 when it is unticked.
int64_t DateField(int gadget) { return mISODate_FromDate(gui::GetGadgetState(gadget)); }

// A date field with a check box, unticked and showing the given day.
void UntickedDate(int gadget, int x, int y, int64_t shownDay) {
    gui::DateGadget(gadget, x, y, 200, 20, kDateMask, shownDay, gui::DATE_CHECKBOX);
    gui::SetGadgetState(gadget, 0);
}

void BuildWindow(int64_t projID) {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_PROJEKT, gui::IGNORE, gui::IGNORE, kWidth, kHeight, "Neues Projekt",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    gui::TextGadget(gui::ANY, 10, 12, 150, 15, "Name:");
    gui::StringGadget(GAD_PROJEKT_NAME, 160, 10, 200, 20, "");
    gui::TextGadget(gui::ANY, 10, 37, 150, 15, "Status:");
    gui::ComboBoxGadget(GAD_PROJEKT_STATUS, 160, 35, 200, 20);
    FillItemsFromIdText(GAD_PROJEKT_STATUS, gProjektStatusList);
    SelectItemByData(GAD_PROJEKT_STATUS, PROJEKT_STATUS_IN_BEARBEITUNG);
    gui::TextGadget(gui::ANY, 10, 62, 150, 15, "Beschreibung:");
    gui::EditorGadget(GAD_PROJEKT_BESCHREIBUNG, 10, 85, 740, 60, gui::ED_WORDWRAP);
    gui::TextGadget(gui::ANY, 400, 12, 150, 15, "Projekt-Typ:");
    gui::ComboBoxGadget(GAD_PROJEKT_TYP, 550, 10, 200, 20);
    // Unticked, the fields show the dates a tick takes: today and the same day a year on.
    const int64_t today = clk::Now();
    gui::TextGadget(gui::ANY, 400, 37, 150, 15, "Projekt-Start:");
    UntickedDate(GAD_PROJEKT_START, 550, 35, today);
    gui::TextGadget(gui::ANY, 400, 62, 150, 15, "Projekt-Ende:");
    UntickedDate(GAD_PROJEKT_ENDE, 550, 60,
                 mIntDate_ToDate(mIntDate_Add(mISODate_FromDate(today), INTDATE_UNIT_YEAR, 1)));
    gui::ButtonGadget(GAD_PROJEKT_SPEICHERN, 540, 155, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_PROJEKT_ABBRECHEN, 650, 155, 100, 25, "Abbrechen");

    BlockToolbar_Create(GAD_PROJEKT_TABS, 0, 190, kWidth, 26);
    for (const Pane& pane : Panes()) BlockToolbar_AddItem(GAD_PROJEKT_TABS, pane.item, pane.text, 0);

    const int paneHeight = kHeight - kPaneTop;
    for (const Pane& pane : Panes()) {
        gui::ContainerGadget(pane.container, 0, kPaneTop, kWidth, paneHeight, gui::CONT_BORDERLESS);
        gui::SetGadgetColor(pane.container, gui::COLOR_BACK, gui::RGB(255, 255, 255));
        gui::OpenGadgetList(pane.container);
        if (pane.list != 0) {
            gui::ListIconGadget(pane.list, 5, 5, kWidth - 10, paneHeight - 10, "", 26, kListFlags);
            int column = 1;
            for (const Column& c : pane.columns) gui::AddGadgetColumn(pane.list, column++, c.title, c.width);
        } else if (DatenfelderUsed()) {
            CreateDatenfeldPanel(DFREF_PROJEKTE, projID, 5, 10, 400, paneHeight - 20);
        }
        gui::CloseGadgetList();
        if (pane.container != GAD_PROJEKT_ADRESSEN_PANEL) gui::HideGadget(pane.container, true);
    }
    gui::EnableGadgetDrop(GAD_PROJEKT_DOKUMENTE_LIST, gui::DROP_FILES, gui::DRAG_COPY);
    for (int column : {3, 4, 5}) ListEdit_SetColumnAlign(GAD_PROJEKT_RECHNUNGEN_LIST, column, gui::ALIGN_RIGHT);
    ListEdit_SetColumnAlign(GAD_PROJEKT_RECHNUNGEN_LIST, 6, gui::ALIGN_CENTER);

    FillProjektTypCombo(GAD_PROJEKT_TYP);
    gui::SetGadgetState(GAD_PROJEKT_TYP, 0);
}

void ShowProject(const ProjektData& p) {
    gui::SetWindowTitle(WIN_PROJEKT, "Projekt: " + p.name);
    gui::SetGadgetText(GAD_PROJEKT_NAME, p.name);
    // A state or type the combo lacks keeps the preselected item.
    SelectItemByData(GAD_PROJEKT_STATUS, p.status);
    SelectItemByData(GAD_PROJEKT_TYP, p.proj_typ);
    gui::SetGadgetState(GAD_PROJEKT_START, p.start_date > 0 ? mISODate_ToDate(p.start_date) : 0);
    gui::SetGadgetState(GAD_PROJEKT_ENDE, p.end_date > 0 ? mISODate_ToDate(p.end_date) : 0);
    gui::SetGadgetText(GAD_PROJEKT_BESCHREIBUNG, p.beschreibung);
    LoadProjektAdressen(p.ID);
    FillProjektAdressTab();
}

// Reads the stored project afresh into the window (the list's copy may be older than the row): at
// opening, and when the user takes the state saved at another workplace.
void ShowStored(int64_t projID) {
    RowGuard_Take(gDB, projID, kSavedRows, sStored);
    const ProjektData* listed = FindProjekt(projID);
    if (!listed && !RowSnapshot_HasRow(sStored)) return;
    ProjektData p = listed ? *listed : ProjektData{};
    p.ID = projID;
    RowSnapshot_Load(sStored, kSavedColumns, p);
    ShowProject(p);
}

void SwitchTab(int item, int64_t projID) {
    for (const Pane& pane : Panes()) gui::HideGadget(pane.container, pane.item != item);
    ProjektPanes_ShowTab(item, projID);
    // The filling's own events end here; the user's input to the pane left meanwhile stays queued,
    // and the loop passes over it, as its gadget is no longer shown.
    gui::FlushWindowEvents();
}

bool IsTabItem(int gadget) {
    for (const Pane& pane : Panes())
        if (pane.item == gadget) return true;
    return false;
}

// Runs the window's loop; true when the project was saved.
bool RunWindowLoop(int64_t projID) {
    gui::ModalLoop modal(WIN_PROJEKT);
    gui::ClearUserChanges(WIN_PROJEKT);   // filled: what the user changes from now on is work
    bool saved = false;
    const CloseQuestion question{GAD_PROJEKT_SPEICHERN, "Das Projekt", [&] { return saved = SaveProjekt(projID) == 1; }};
    for (;;) {
        const int event = gui::WaitWindowEvent(10);
        if (event == gui::EVENT_NONE) continue;
        if (gMailComposeWindow != 0 && gui::EventWindow() == gMailComposeWindow) {
            if (event == gui::EVENT_DROP && ProjektPanes_OnComposeDrop()) continue;
            HandleMailComposeEvent(event);
            continue;
        }
        if (event == gui::EVENT_HOTKEY) {
            if (gui::EventHotKey() == HOTKEY_SCREENSHOT) SaveScreenshot();
            continue;
        }
        if (gui::EventWindow() != WIN_PROJEKT) continue;
        if (gui::IsInputToHiddenGadget()) continue;   // given to a tab that was left meanwhile
        if (event == gui::EVENT_CLOSE_WINDOW) {
            if (MayCloseEditWindow(WIN_PROJEKT, question)) return saved;
            continue;
        }
        if (event == gui::EVENT_MENU) {
            ProjektPanes_OnMenu(gui::EventMenu(), projID);
            continue;
        }
        if (event == gui::EVENT_DROP) {
            ProjektPanes_OnDrop(gui::EventGadget(), projID);
            continue;
        }
        if (event != gui::EVENT_GADGET) continue;
        const int gadget = gui::EventGadget();
        const int type = gui::EventType();
        if (gadget == GAD_PROJEKT_ABBRECHEN && type == gui::ET_LEFT_CLICK) return false;
        if (gadget == GAD_PROJEKT_SPEICHERN && type == gui::ET_LEFT_CLICK) {
            if (question.save()) return true;
        } else if (IsTabItem(gadget)) {
            SwitchTab(gadget, projID);
        } else {
            ProjektPanes_OnGadget(gadget, type, projID);
        }
    }
}

// Rolls the delete back and says which step failed.
int FailDelete(const std::string& message) {
    DB_RollbackSavepoint(gDB, kDeleteSavepoint);
    DB_ShowError(message);
    return 0;
}

}  // namespace


int EditProjekt(int64_t projID) {
    const int64_t recht = CheckRecht(RECHT_PROJEKTE, 1, 0);
    if (recht == RECHTSTUFE_KEINE) return 0;
    if (gui::IsWindow(WIN_PROJEKT)) return 0;
    ActionAssignment_ResetContext();
    gActionProjID = projID;

    ProjektPanes_Reset();
    BuildWindow(projID);
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_PROJEKT);
    sStored = RowSnapshot{};
    if (projID >= 1) ShowStored(projID);
    if (recht == RECHTSTUFE_LESEN) gui::DisableGadget(GAD_PROJEKT_SPEICHERN, true);
    gui::FlushWindowEvents();

    const bool saved = RunWindowLoop(projID);
    sStored = RowSnapshot{};

    if (gui::IsWindow(WIN_PREVIEW)) PreviewImage_ClosePopup();
    if (DatenfelderUsed()) FreeDatenfeldPanel(WIN_PROJEKT);
    gui::CloseWindow(WIN_PROJEKT);
    BlockToolbar_Free(GAD_PROJEKT_TABS);
    ActionAssignment_ResetContext();
    if (!saved) return 0;
    if (DatenfelderUsed()) LoadDatenfelder(2);
    LoadProjekte();
    FillProjektList();
    return 1;
}

int SaveProjekt(int64_t projID) {
    if (!HasFullRight()) return 0;
    if (gui::RefuseTypedDate(GAD_PROJEKT_START, "Projekt-Start") ||
        gui::RefuseTypedDate(GAD_PROJEKT_ENDE, "Projekt-Ende"))
        return 0;
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_PROJEKT_NAME));
    const int64_t status = SelectedData(GAD_PROJEKT_STATUS);
    const int64_t typ = SelectedData(GAD_PROJEKT_TYP);
    const int64_t start = DateField(GAD_PROJEKT_START);
    const int64_t ende = DateField(GAD_PROJEKT_ENDE);
    const std::string beschreibung = TrimSpaces(gui::GetGadgetText(GAD_PROJEKT_BESCHREIBUNG));
    if (name.empty()) {
        Hint("Bitte geben Sie mindestens einen Projekt-Namen ein!");
        gui::SetActiveGadget(GAD_PROJEKT_NAME);
        return 0;
    }

    // The project row and its data-field values are kept together or not at all.
    if (!DB_BeginSavepoint(gDB, kSaveSavepoint)) {
        DB_ShowError(kNotSaved);
        return 0;
    }
    // Changed or deleted at another workplace since the window loaded it: nothing is written.
    bool loadStored = false;
    if (!RowGuard_SaveMayWrite(gDB, sStored, projID, kSaveSavepoint,
                               kNotSaved, "Der Datensatz ist nicht mehr vorhanden.", loadStored)) {
        if (loadStored) ShowStored(projID);
        return 0;
    }
    const bool stored =
        projID != 0
            ? DB_Update(gDB,
                        "UPDATE Projekte SET name=?, proj_typ=?, start_date=?, end_date=?, status=?, beschreibung=? "
                        "WHERE ID=?;",
                        {name, typ, start, ende, status, beschreibung, projID})
            : DB_Update(gDB,
                        "INSERT INTO Projekte (name, proj_typ, start_date, end_date, status, beschreibung) "
                        "VALUES (?, ?, ?, ?, ?, ?);",
                        {name, typ, start, ende, status, beschreibung});
    if (!stored) {
        DB_RollbackSavepoint(gDB, kSaveSavepoint);
        DB_ShowError(kNotSaved);
        return 0;
    }
    // A project deleted while its window was open must not be reported as saved.
    if (projID != 0 && DB_ChangedRows(gDB) == 0) {
        DB_RollbackSavepoint(gDB, kSaveSavepoint);
        gui::MessageRequester("DB Fehler", std::string(kNotSaved) + "\rDer Datensatz ist nicht mehr vorhanden.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    const int64_t recordID = projID != 0 ? projID : DB_LastInsertID(gDB);
    // Read before the transaction ends, so that the window's next save compares with its own.
    RowSnapshot saved;
    if (RowGuard_Take(gDB, recordID, kSavedRows, saved) != ROW_UNCHANGED) {
        DB_RollbackSavepoint(gDB, kSaveSavepoint);
        DB_ShowError(kNotSaved);
        return 0;
    }
    // A failed field undoes the save; the window stays open with what was typed.
    if (!FinishSaveWithDatenfelder(DFREF_PROJEKTE, recordID, kSaveSavepoint, kNotSaved)) return 0;
    sStored = std::move(saved);

    // A window opened from this one (an address, say) resets the context when it closes, so the
    // project is put back before the event.
    ActionAssignment_ResetContext();
    gActionProjID = recordID;
    ActionAssignment_Fire(projID != 0 ? ACTION_EVENT_UPDATE : ACTION_EVENT_NEU);
    return 1;
}

int DeleteProjekt(int64_t projID) {
    if (projID < 1) return 0;
    if (!HasFullRight()) return 0;
    if (gui::MessageRequester("Löschen bestätigen",
                              "Soll das gewählte Projekt gelöscht werden?\r\rHinweis:\rAlle Verknüpfungen dieses "
                              "Projektes werden zurückgesetzt!",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;

    // The history entry of the delete and every statement stand or fall together.
    if (!DB_BeginSavepoint(gDB, kDeleteSavepoint)) {
        DB_ShowError(kNotDeleted);
        return 0;
    }
    gActionAdrID = 0;
    gActionProjID = projID;
    gActionTerminID = 0;
    ActionAssignment_Fire(ACTION_EVENT_LOESCHEN);

    struct Step {
        const char* sql;
        const char* failure;
    };
    static const Step steps[] = {
        {"DELETE FROM Projekte WHERE ID=?;", kNotDeleted},
        {"UPDATE Termine SET projID=0 WHERE projID=?;",
         "Bei einem oder mehreren Terminen konnte der Projekt-Verknüpfung nicht gelöscht werden!"},
        {"UPDATE Rechnungen SET projID=0 WHERE projID=?;",
         "Bei einer oder mehreren Rechnungen konnte der Projekt-Verknüpfung nicht gelöscht werden!"},
        {"UPDATE Dok_Archiv SET projID=0 WHERE projID=?;",
         "Bei einem oder mehreren Archiv-Dokumenten konnte der Projekt-Verknüpfung nicht gelöscht werden!"},
        // Documents filed in the folders that go with the project, whichever project they belong to.
        {"UPDATE Dok_Archiv SET projAktenID=0 WHERE projAktenID IN (SELECT ID FROM Projekt_Akten WHERE projID=?);",
         "Bei einem oder mehreren Archiv-Dokumenten konnte der Projekt-Verknüpfung nicht gelöscht werden!"},
        {"DELETE FROM LinkTbl_ProjKunden WHERE projID=?;", kNotDeleted},
        {"DELETE FROM Projekt_Akten WHERE projID=?;", kNotDeleted},
    };
    for (const Step& step : steps)
        if (!DB_Update(gDB, step.sql, {projID})) return FailDelete(step.failure);
    if (!DB_ReleaseSavepoint(gDB, kDeleteSavepoint)) return FailDelete(kNotDeleted);

    RunReloadAllData();
    return 1;
}
