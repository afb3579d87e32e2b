// The invoice window "Neue Rechnung" / "Rechnung: ..." with its positions, and the position dialog
// "Rechnungs-Position". Positions are edited in gRechnungPosList and reach the database on save.
#include "core/edit_window.h"
#include "invoicing/rechnung_window.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "invoicing/counters.h"
#include "invoicing/dialog_helpers.h"
#include "invoicing/kostenstellen.h"
#include "invoicing/rechnung_services.h"
#include "invoicing/waren.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

std::vector<RechnungPosData> gRechnungPosList;
// The snapshot is taken from the database before the window's rows are read, and is emptied when
// an invoice window opens and again when it has closed, so that it does not outlive the invoice it
// belongs to.
RowSnapshot gRechnungStored;

namespace {

constexpr int64_t kProposalColour = gui::RGB(235, 203, 42);
const char* const kNoDatei = "Datei auswählen ...";

// Keys of unsaved positions; a counter, so that two positions made in the same millisecond differ.
int64_t gLastTempKey = 0;

// The open invoice window's record and state.
struct RechnungWindowState {
    // 0 stands for an invoice that has no row yet; EditRechnung brings a negative ID to 0 as well.
    int64_t rechnungID = 0;
    RechnungData record;
    // Set when a paid invoice is shown. The position list itself stays enabled, so
    // OnPositionDoubleClick has to ask this flag.
    bool locked = false;
    // The flag the net field was last created with; SumRechnungPositions compares it to create the
    // field anew only on a change.
    bool nettoReadOnly = false;
    // 0 while the invoice has no window for its custom fields.
    int datenfeldWindow = 0;
    std::vector<RechnungPosData> stored;   // the positions as loaded, which the stock already counts
};
// There is one state for the whole module, so it serves one invoice window at a time; EditRechnung
// resets it before anything is loaded.
RechnungWindowState gWindow;

// Splits the number by its decimal places: 20240315 gives 20240315 / 10000 = 2024, 202403 % 100 =
// 3 and 20240315 % 100 = 15. A value too small to hold a four-digit year, such as 0 for no date,
// gives 0, which ShowRechnung takes as "leave the date field alone".
int64_t DateOfYyyymmdd(int64_t yyyymmdd) {
    if (yyyymmdd < 10000101) return 0;
    return clk::MakeDate(static_cast<int>(yyyymmdd / 10000), static_cast<int>(yyyymmdd / 100 % 100),
                         static_cast<int>(yyyymmdd % 100));
}

// Read-only is given as a creation flag, so a switch creates the gadget again under the same
// number. The text is read first, because the new gadget would otherwise start empty; on the first
// call there is no gadget yet and the text is "".
void CreateNettoField(bool readOnly) {
    const std::string text = gui::IsGadget(GAD_RECHNUNG_NETTO) ? gui::GetGadgetText(GAD_RECHNUNG_NETTO) : "";
    gui::StringGadget(GAD_RECHNUNG_NETTO, 160, 305, 100, 20, text, readOnly ? static_cast<int>(gui::STR_READONLY) : 0);
    gWindow.nettoReadOnly = readOnly;
}

void BuildRechnungWindow() {
    gui::TextGadget(gui::ANY, 10, 12, 150, 15, "Rechnungs-Nr.:");
    gui::StringGadget(GAD_RECHNUNG_NR, 160, 10, 100, 20, "");
    gui::TextGadget(gui::ANY, 280, 12, 150, 15, "Rechnungs-Datum:");
    gui::DateGadget(GAD_RECHNUNG_DATUM, 430, 10, 100, 20, "%dd.%mm.%yyyy", 0);
    gui::TextGadget(gui::ANY, 10, 40, 150, 15, "Positionen:");
    gui::ListIconGadget(GAD_RECHNUNG_POS_LIST, 10, 55, 580, 240, "", 26, gui::LI_FULL_ROW_SELECT);
    // Column 0 comes with the list gadget itself and takes the running number, so the added
    // columns count from 1. FillRechnungPosList must give its cells in this same order.
    int column = 1;
    for (const auto& [title, width] :
         {std::pair{"Bezeichnung", 260}, {"Menge", 60}, {"Netto", 70}, {"MwSt", 50}, {"Brutto", 70}})
        gui::AddGadgetColumn(GAD_RECHNUNG_POS_LIST, column++, title, width);
    gui::TextGadget(gui::ANY, 10, 307, 150, 15, "Netto (ohne Währung):");
    CreateNettoField(false);
    gui::TextGadget(gui::ANY, 280, 307, 80, 15, "MwSt (in %):");
    gui::StringGadget(GAD_RECHNUNG_MWST, 360, 305, 50, 20, "19", gui::STR_NUMERIC);
    gui::TextGadget(gui::ANY, 430, 307, 60, 15, "Brutto:");
    gui::StringGadget(GAD_RECHNUNG_BRUTTO, 490, 305, 100, 20, "", gui::STR_READONLY);
    CreateSeparator(gui::ANY, 10, 335, 580, 1, 0);
    gui::TextGadget(gui::ANY, 10, 347, 150, 15, "Adresse:");
    SelectGadget_Create(GAD_RECHNUNG_ADRESSE, 160, 345, 325, 20, "Adresse auswählen ...");
    gui::TextGadget(gui::ANY, 10, 377, 150, 15, "Projekt:");
    SelectGadget_Create(GAD_RECHNUNG_PROJEKT, 160, 375, 325, 20, "Projekt auswählen ...");
    gui::TextGadget(gui::ANY, 10, 407, 150, 15, "Dokument:");
    SelectGadget_Create(GAD_RECHNUNG_DOKUMENT, 160, 405, 325, 20, kNoDatei);
    gui::TextGadget(gui::ANY, 10, 437, 150, 15, "Kostenstelle:");
    gui::ComboBoxGadget(GAD_RECHNUNG_KST, 160, 435, 325, 20, gui::COMBO_EDITABLE);
    CreateSeparator(gui::ANY, 10, 465, 580, 1, 0);
    gui::TextGadget(gui::ANY, 10, 477, 150, 15, "Status:");
    gui::ComboBoxGadget(GAD_RECHNUNG_STATUS, 160, 475, 100, 20);
    int item = 0;
    for (const auto& [text, status] :
         {std::pair{"offen", RECHNUNG_OFFEN}, {"bezahlt", RECHNUNG_BEZAHLT}, {"gemahnt", RECHNUNG_GEMAHNT}}) {
        gui::AddGadgetItem(GAD_RECHNUNG_STATUS, -1, text);
        // The status value is kept as item data, so that ShowRechnung can select by status and
        // does not depend on the order of the entries.
        gui::SetGadgetItemData(GAD_RECHNUNG_STATUS, item++, status);
    }
    gui::SetGadgetState(GAD_RECHNUNG_STATUS, 0);
    gui::ButtonGadget(GAD_RECHNUNG_DATENFELDER, 430, 475, 160, 20, "Eigene Felder");
    CreateSeparator(gui::ANY, 10, 505, 580, 1, 0);
    gui::ButtonGadget(GAD_RECHNUNG_DELETE, 10, 515, 100, 25, "Löschen");
    // A new invoice has nothing to delete; ShowRechnung brings the button back for a stored one.
    gui::HideGadget(GAD_RECHNUNG_DELETE, true);
    gui::ButtonGadget(GAD_RECHNUNG_SAVE, 385, 515, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_RECHNUNG_CANCEL, 490, 515, 100, 25, "Abbrechen");
}

void SetSelectField(int gadget, int64_t value, const std::string& text) {
    SelectGadget_SetValue(gadget, value);
    SelectGadget_SetText(gadget, text);
}

// Fields whose ID is 0 or whose cost centre is empty are left as they are, so the caller must hand
// over a window with blank fields. The net and gross amounts are not set here:
// SumRechnungPositions has to follow, and it needs the VAT rate that is written here.
void ShowRechnung(const RechnungData& r) {
    gui::SetWindowTitle(WIN_RECHNUNG, "Rechnung: " + r.renr);
    gui::HideGadget(GAD_RECHNUNG_DELETE, false);
    gui::SetGadgetText(GAD_RECHNUNG_NR, r.renr);
    if (const int64_t date = DateOfYyyymmdd(r.re_datum); date != 0) gui::SetGadgetState(GAD_RECHNUNG_DATUM, date);
    gui::SetGadgetText(GAD_RECHNUNG_MWST, std::to_string(r.mwst));
    if (r.adrID > 0) SetSelectField(GAD_RECHNUNG_ADRESSE, r.adrID, GetAdresseText(r.adrID, 0));
    if (r.projID > 0) SetSelectField(GAD_RECHNUNG_PROJEKT, r.projID, GetProjektText(r.projID, 0));
    if (r.archivID > 0) SetSelectField(GAD_RECHNUNG_DOKUMENT, r.archivID, GetDokumentName(r.archivID));
    if (!r.kst.empty()) gui::SetGadgetText(GAD_RECHNUNG_KST, r.kst);
    SelectItemByData(GAD_RECHNUNG_STATUS, r.status);
    if (r.status == RECHNUNG_BEZAHLT) {
        gWindow.locked = true;
        for (int gadget : {GAD_RECHNUNG_MWST, GAD_RECHNUNG_NR, GAD_RECHNUNG_SAVE, GAD_RECHNUNG_DATUM,
                           GAD_RECHNUNG_ADRESSE, GAD_RECHNUNG_PROJEKT})
            gui::DisableGadget(gadget, true);
    }
}

// Without a counter for invoices the number field stays empty. The proposed text is also kept in
// the record, apart from the field that the user may overwrite, so the two can still be compared
// later.
void ProposeNumber(RechnungData& r) {
    const int64_t zaehlerID = FindZaehlerFor(ZAEHLER_RECHNUNG);
    if (zaehlerID <= 0) return;
    r.zaehlerID = zaehlerID;
    r.zaehlerVorschlag = GetZaehlerNextText(zaehlerID);
    gui::SetGadgetText(GAD_RECHNUNG_NR, r.zaehlerVorschlag);
    gui::SetGadgetColor(GAD_RECHNUNG_NR, gui::COLOR_BACK, kProposalColour);
    gui::GadgetToolTip(GAD_RECHNUNG_NR, "Die Rechnungsnummer wurde automatisch, auf Grund der Zählerdefinition, vergeben.");
}

// Positions of an invoice into gRechnungPosList; false (list empty, after "DB Fehler") on a failure.
bool LoadPositions(int64_t rechnungID) {
    gRechnungPosList.clear();
    // An invoice without a row has no positions, which counts as success and not as a failure.
    if (rechnungID <= 0) return true;
    bool failed = !DB_Query(gDB,
                            "SELECT ID, warenID, bezeichnung, menge, netto_cent, mwst FROM Rechnung_Pos "
                            "WHERE reID=? ORDER BY ID ASC;",
                            {rechnungID});
    if (!failed) {
        while (DB_NextRow(gDB)) {
            RechnungPosData p;
            p.ID = DB_GetInt(gDB, 0);
            p.warenID = DB_GetInt(gDB, 1);
            p.bezeichnung = DB_GetText(gDB, 2);
            p.menge = DB_GetDouble(gDB, 3);
            p.netto_cent = DB_GetInt(gDB, 4);
            p.mwst = DB_GetInt(gDB, 5);
            // Counts from 1 in the order of the IDs: the size is read before the push, so the
            // first row gets 0 + 1.
            p.posNr = static_cast<int64_t>(gRechnungPosList.size()) + 1;
            gRechnungPosList.push_back(std::move(p));
        }
        // The loop ends both after the last row and on an error in between, so the failure has to
        // be asked for separately, while the query is still open.
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        // Rows read before the error are dropped too, since a part of the positions would look
        // like the whole invoice.
        gRechnungPosList.clear();
        DB_ShowError("Die Rechnungs-Positionen konnten nicht geladen werden!");
    }
    return !failed;
}

// Serves both the button in the invoice window and the close box of the custom fields' window, so
// closing that window hides it and keeps what was entered there.
void ToggleDatenfeldWindow() {
    if (gWindow.datenfeldWindow == 0 || !gui::IsWindow(gWindow.datenfeldWindow)) return;
    gui::HideWindow(gWindow.datenfeldWindow, !gui::IsWindowHidden(gWindow.datenfeldWindow));
}

// The address or project field: a left click on the button chooses, a right click clears.
void OnRecordFieldClick(int gadget, int type, int64_t (*choose)(int64_t, int), std::string (*text)(int64_t, int)) {
    if (type == gui::ET_LEFT_CLICK) {
        // The chooser starts from the field's present ID, and its result sets ID and text
        // together, so that the shown name belongs to the ID that is saved.
        const int64_t id = choose(SelectGadget_GetValue(gadget), WIN_RECHNUNG);
        SetSelectField(gadget, id, text(id, 0));
    } else if (type == gui::ET_RIGHT_CLICK) {
        SetSelectField(gadget, 0, text(0, 0));
    }
}

// Once the invoice has an archived document, a left click opens it and a right click does nothing:
// it can be neither replaced nor cleared here. Before that, a click only notes a path in the
// record, and the field shows the bare file name.
void OnDokumentClick(int type) {
    RechnungData& r = gWindow.record;
    if (r.archivID > 0) {
        if (type == gui::ET_LEFT_CLICK) OpenDokument(r.archivID);
        return;
    }
    if (type == gui::ET_LEFT_CLICK) {
        const std::string path =
            gui::OpenFileRequester("Rechnungsdatei auswählen", "", "Alle Dateien|*.*|PDF Dateien|*.pdf", 0);
        // A cancelled file dialog keeps the file chosen before.
        if (path.empty()) return;
        // Only the last part is shown: "/tmp/scan/r1.pdf" becomes "r1.pdf", and a path without a
        // slash is shown whole.
        const size_t slash = path.find_last_of('/');
        SelectGadget_SetText(GAD_RECHNUNG_DOKUMENT, slash == std::string::npos ? path : path.substr(slash + 1));
        r.dokumentPfad = path;
    } else if (type == gui::ET_RIGHT_CLICK) {
        SetSelectField(GAD_RECHNUNG_DOKUMENT, 0, kNoDatei);
        r.dokumentPfad.clear();
    }
}

void OnPositionDoubleClick() {
    if (gWindow.locked) return;
    const int row = static_cast<int>(gui::GetGadgetState(GAD_RECHNUNG_POS_LIST));
    // A double click beside the rows gives row -1 and so key 0, with which EditRechnungPos opens
    // an empty dialog for a new position.
    const int64_t key = row >= 0 ? gui::GetGadgetItemData(GAD_RECHNUNG_POS_LIST, row) : 0;
    if (CheckRecht(RECHT_RECHNUNGEN, 1, 1) != RECHTSTUFE_VOLL) return;
    if (EditRechnungPos(key) == 1) {
        // The position was changed in another window and in memory, so the invoice window is told
        // by hand that it now has unsaved work.
        gui::NoteUserChange(WIN_RECHNUNG);
        FillRechnungPosList();
        SumRechnungPositions();
    }
}

// The select fields and the custom fields' panel are freed while their windows still stand. The
// window tests let it run through when one of the windows is already gone.
void CloseRechnungWindow() {
    for (int gadget : {GAD_RECHNUNG_ADRESSE, GAD_RECHNUNG_PROJEKT, GAD_RECHNUNG_DOKUMENT}) SelectGadget_Free(gadget);
    if (gWindow.datenfeldWindow != 0) {
        FreeDatenfeldPanel(gWindow.datenfeldWindow);
        if (gui::IsWindow(gWindow.datenfeldWindow)) gui::CloseWindow(gWindow.datenfeldWindow);
    }
    if (gui::IsWindow(WIN_RECHNUNG)) gui::CloseWindow(WIN_RECHNUNG);
}

}  // namespace

// Names, for each table, the column that holds the invoice's ID and the columns to be compared.
// Both snapshots in this file are taken with this list, so they have the same shape. A column that
// the save writes must be added here as well, or a change made to it elsewhere would go unnoticed.
// The list is built on the first call, and the reference stays valid.
const std::vector<GuardedRows>& RechnungSavedRows() {
    static const std::vector<GuardedRows> rows = {
        {"Rechnungen", "ID",
         {"renr", "re_datum", "adrID", "netto_cent", "mwst", "positionen", "projID", "status", "archivID", "kst"}},
        {"Rechnung_Pos", "reID", {"warenID", "bezeichnung", "menge", "netto_cent", "mwst"}}};
    return rows;
}

// Puts the stored invoice into the open window in place of what was typed. The snapshot is taken
// before the rows are read: a change that falls between the two then shows as a difference at the
// next save, while the other order would hide it.
void ShowStoredRechnung() {
    const int64_t id = gWindow.rechnungID;
    RowGuard_Take(gDB, id, RechnungSavedRows(), gRechnungStored);
    const std::unique_ptr<RechnungData> found = LoadRechnung(id);
    // Copied before LoadPositions runs, because that empties the list even when its query then
    // fails.
    const std::vector<RechnungPosData> typed = gRechnungPosList;
    if (found->ID != id || !LoadPositions(id)) {
        // The window keeps what was typed; its next save offers the stored state again.
        gRechnungPosList = typed;
        gRechnungStored.taken = false;
        return;
    }
    gWindow.record = *found;
    // The path stands for a file picked in this window and not yet saved, so a freshly loaded
    // record starts without one.
    gWindow.record.dokumentPfad.clear();
    gWindow.stored = gRechnungPosList;
    // ShowRechnung skips empty references, so without this reset an address, project, document or
    // cost centre that the stored row no longer has would stay on screen and be saved again.
    SetSelectField(GAD_RECHNUNG_ADRESSE, 0, GetAdresseText(0, 0));
    SetSelectField(GAD_RECHNUNG_PROJEKT, 0, GetProjektText(0, 0));
    SetSelectField(GAD_RECHNUNG_DOKUMENT, 0, kNoDatei);
    gui::SetGadgetText(GAD_RECHNUNG_KST, "");
    ShowRechnung(gWindow.record);
    FillRechnungPosList();
    SumRechnungPositions();
    // Comes last, so that filling the fields above does not count as the user's change.
    gui::ClearUserChanges(WIN_RECHNUNG);
}

// One number that names a position whether it is stored or not: the row with ID 57 has key 57, an
// unsaved position with temporary key 3 has key -3. That leaves 0 free for "new position". The
// list rows carry this key, and PositionOfKey turns it back.
int64_t RechnungPosKey(const RechnungPosData& position) {
    return position.ID > 0 ? position.ID : -position.tempKey;
}

// The result does not tell a failure: it is 0 either way, and a failed load shows in the message
// and the empty list.
int LoadRechnungPositions(int64_t rechnungID) {
    LoadPositions(rechnungID);
    return 0;
}

// The pointer leads into gRechnungPosList and holds until a position is added or removed or the
// list is loaded again; keep the key instead for longer use.
RechnungPosData* FindRechnungPos(int64_t positionID) {
    for (RechnungPosData& p : gRechnungPosList)
        if (p.ID == positionID) return &p;
    return nullptr;
}

// Takes the temporary key as stored, which is positive; a caller holding a list key has to turn
// the sign first.
RechnungPosData* FindRechnungPosByKey(int64_t tempKey) {
    for (RechnungPosData& p : gRechnungPosList)
        if (p.tempKey == tempKey) return &p;
    return nullptr;
}

int FillRechnungPosList() {
    const int list = GAD_RECHNUNG_POS_LIST;
    if (!gui::IsGadget(list)) return 0;
    gui::SetGadgetRedraw(list, false);
    gui::ClearGadgetItems(list);
    int place = 0;
    for (const RechnungPosData& p : gRechnungPosList) {
        // The quantity is rounded to a whole number for display only, so 2.75 appears as 3 while
        // the position keeps 2.75. The net is the amount of the whole line, not of one unit, and
        // is therefore not multiplied here.
        const gui::ListCells cells = {std::to_string(place + 1), p.bezeichnung,
                                      std::to_string(static_cast<int64_t>(std::nearbyint(p.menge))),
                                      FormatMoney(p.netto_cent) + " €", std::to_string(p.mwst),
                                      FormatMoney(GrossFromNet(p.netto_cent, p.mwst)) + " €"};
        const int row = gui::AddGadgetRow(list, -1, cells);
        gui::SetGadgetItemData(list, row, RechnungPosKey(p));
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[place % 2]);
        ++place;
    }
    gui::SetGadgetRedraw(list, true);
    return 0;
}

int SumRechnungPositions() {
    int64_t sum = 0;
    for (const RechnungPosData& p : gRechnungPosList) sum += p.netto_cent;
    // The stored net is the positions' sum, so the field only shows it while positions exist.
    const bool readOnly = !gRechnungPosList.empty();
    // The field is created again only when the first position appears or the last one goes.
    // Another window may have been opened since, so the gadget list is set back to the invoice
    // window first, or the field would land in the wrong one.
    if (gui::IsWindow(WIN_RECHNUNG) && readOnly != gWindow.nettoReadOnly) {
        gui::UseGadgetList(WIN_RECHNUNG);
        CreateNettoField(readOnly);
    }
    gui::SetGadgetText(GAD_RECHNUNG_NETTO, FormatMoney(sum));
    // Works from the field texts, so it has to follow the writing of the net.
    UpdateBruttoField(GAD_RECHNUNG_NETTO, GAD_RECHNUNG_MWST, GAD_RECHNUNG_BRUTTO);
    return 0;
}

// Gives 1 when the invoice was saved or deleted, and 0 when it was cancelled or could not be
// opened. The address and project passed in are used only for a new invoice. Until the window is
// open each early return simply leaves, since there is nothing to close yet.
int EditRechnung(int64_t rechnungID, int64_t adrID, int64_t projID) {
    const int64_t right = CheckRecht(RECHT_RECHNUNGEN, 1, 0);
    if (right == RECHTSTUFE_KEINE) return 0;
    // Clears what the last window left, above all the lock of a paid invoice and the number of its
    // custom fields' window.
    gWindow = RechnungWindowState{};
    gWindow.rechnungID = rechnungID > 0 ? rechnungID : 0;
    gRechnungStored = RowSnapshot{};
    if (rechnungID > 0) {
        // The rows as the save will compare them, read before what the window shows.
        RowGuard_Take(gDB, rechnungID, RechnungSavedRows(), gRechnungStored);
        // Read afresh: the list's record may be older than the row.
        const std::unique_ptr<RechnungData> found = LoadRechnung(rechnungID);
        // A load that found nothing is recognised by a record whose ID is not the one asked for.
        if (found->ID != rechnungID) {
            gui::MessageRequester("Fehler", "Die Instanz der Rechnung konnte nicht geöffnet werden!",
                                  gui::MB_OK | gui::MB_ICONERROR);
            return 0;
        }
        gWindow.record = *found;
        gWindow.record.dokumentPfad.clear();
        // A window without its stored positions would delete them on save.
        if (!LoadPositions(rechnungID)) return 0;
        gWindow.stored = gRechnungPosList;
    } else {
        gRechnungPosList.clear();
    }

    const int window = WIN_RECHNUNG;
    // Opened from a dialog (an address's invoices), it stands over that dialog, else over the main window.
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 600, 550, "Neue Rechnung",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_SCREEN_CENTERED, DialogParentWindow()))
        return 0;
    BuildRechnungWindow();
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(window);
    std::vector<KostenstelleData> kostenstellen;
    LoadKostenstelleList(kostenstellen);
    FillKostenstelleGadget(GAD_RECHNUNG_KST, kostenstellen);

    // A reference into the module's state, not a copy: when ShowStoredRechnung assigns a new
    // record, the save below works with that one.
    RechnungData& record = gWindow.record;
    if (gWindow.rechnungID == 0) {
        if (adrID > 0) SetSelectField(GAD_RECHNUNG_ADRESSE, adrID, GetAdresseText(adrID, 0));
        if (projID > 0) SetSelectField(GAD_RECHNUNG_PROJEKT, projID, GetProjektText(projID, 0));
        ProposeNumber(record);
    } else {
        ShowRechnung(record);
    }
    // Positions and sum come after the record, because the gross is computed with the VAT rate in
    // the field.
    FillRechnungPosList();
    SumRechnungPositions();
    // With less than the full right the invoice can be opened and read, but neither saved nor
    // deleted.
    if (right != RECHTSTUFE_VOLL) {
        gui::DisableGadget(GAD_RECHNUNG_DELETE, true);
        gui::DisableGadget(GAD_RECHNUNG_SAVE, true);
    }
    if (CheckRecht(RECHT_ADRESSEN, 0, 0) == RECHTSTUFE_KEINE) gui::DisableGadget(GAD_RECHNUNG_ADRESSE, true);
    if (CheckRecht(RECHT_PROJEKTE, 0, 0) == RECHTSTUFE_KEINE) gui::DisableGadget(GAD_RECHNUNG_PROJEKT, true);
    if (gDatenfeldRefUsed[DFREF_RECHNUNGEN] == 1) {
        gWindow.datenfeldWindow = ShowDatenfeldWindow(DFREF_RECHNUNGEN, gWindow.rechnungID);
        // Its close box only hides it; it goes with the invoice window.
        if (gWindow.datenfeldWindow != 0)
            gui::BindEvent(gui::EVENT_CLOSE_WINDOW, ToggleDatenfeldWindow, gWindow.datenfeldWindow);
        // The custom fields' window has just been opened, so later gadgets are directed back to
        // the invoice window.
        gui::UseGadgetList(window);
    } else {
        gui::DisableGadget(GAD_RECHNUNG_DATENFELDER, true);
    }

    int result = 0;
    {
        bool close = false;
        // The custom fields' window is part of the invoice's work.
        const CloseQuestion question{GAD_RECHNUNG_SAVE, "Die Rechnung", [&] {
            // The save button runs this too, through question.save(). A refused save gives false,
            // so the window stays open with everything typed.
            if (SaveRechnung(gWindow.rechnungID, record) == 1) result = 1;
            return result == 1;
        }, gWindow.datenfeldWindow != 0 ? gWindow.datenfeldWindow : -1};
        RunEditWindow(window, question, [&](int) {
            const int gadget = gui::EventGadget();
            const int type = gui::EventType();
            switch (gadget) {
            case GAD_RECHNUNG_CANCEL: close = true; break;
            case GAD_RECHNUNG_DATENFELDER: ToggleDatenfeldWindow(); break;
            case GAD_RECHNUNG_SAVE: close = question.save(); break;
            case GAD_RECHNUNG_DELETE:
                // A deletion also sets the result, so that the invoice list is loaded again below.
                // If it is refused, the window stays open.
                if (gWindow.rechnungID > 0 && DeleteRechnung(gWindow.rechnungID) == 1) close = true, result = 1;
                break;
            case GAD_RECHNUNG_NETTO:
            case GAD_RECHNUNG_MWST:
                if (type == gui::ET_CHANGE) UpdateBruttoField(GAD_RECHNUNG_NETTO, GAD_RECHNUNG_MWST, GAD_RECHNUNG_BRUTTO);
                break;
            case GAD_RECHNUNG_POS_LIST:
                if (type == gui::ET_LEFT_DOUBLE_CLICK) OnPositionDoubleClick();
                break;
            case GAD_RECHNUNG_ADRESSE:
                // Clicks on the field outside its button are ignored.
                if (SelectGadget_IsButtonHit(gadget) == 1)
                    OnRecordFieldClick(gadget, type, ChooseAdresse, GetAdresseText);
                break;
            case GAD_RECHNUNG_PROJEKT:
                if (SelectGadget_IsButtonHit(gadget) == 1)
                    OnRecordFieldClick(gadget, type, ChooseProjekt, GetProjektText);
                break;
            case GAD_RECHNUNG_DOKUMENT:
                if (SelectGadget_IsButtonHit(gadget) == 1) OnDokumentClick(type);
                break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    }
    CloseRechnungWindow();
    gRechnungStored = RowSnapshot{};
    // The list is read again only after a save or deletion, and with the custom fields loaded
    // before the invoices are listed.
    if (result == 1) {
        if (gDatenfeldRefUsed[DFREF_RECHNUNGEN] == 1) LoadDatenfelder(2);
        LoadRechnungList();
        FillRechnungList();
    }
    return result;
}

// ---------------------------------------------------------------- position dialog

namespace {

// The goods of the combo's entry while the combo shows its name; -1 for free text.
int64_t SelectedWareID() {
    const int item = static_cast<int>(gui::GetGadgetState(GAD_RECHNUNG_POS_WARE));
    if (item < 0) return -1;
    // An entry can still count as selected after the user has typed over its name. Comparing the
    // texts makes such a line free text, so that no stock is booked for goods that the line no
    // longer names.
    if (gui::GetGadgetText(GAD_RECHNUNG_POS_WARE) != gui::GetGadgetItemText(GAD_RECHNUNG_POS_WARE, item)) return -1;
    return gui::GetGadgetItemData(GAD_RECHNUNG_POS_WARE, item);
}

void UpdatePosBrutto() { UpdateBruttoField(GAD_RECHNUNG_POS_NETTO, GAD_RECHNUNG_POS_MWST, GAD_RECHNUNG_POS_BRUTTO); }

// The sign tells which of the two keys is meant. Key 0, a new position, gives no pointer, and so
// does a key that is no longer in the list.
RechnungPosData* PositionOfKey(int64_t key) {
    if (key > 0) return FindRechnungPos(key);
    if (key < 0) return FindRechnungPosByKey(-key);
    return nullptr;
}

// Warns when the invoice, with this position at the typed quantity, needs more whole units of the goods
// than the stock has; every position of the goods counts, and what the stored ones hold is theirs. The
// quantity field then takes the most this position can have.
void WarnOfShortStock(int64_t key, int64_t wareID) {
    // Example: the stock is 5, this position was stored with 3, another one was stored with 2 and
    // now has 4. The others take 4 - 2 = 2 more, so 5 - 2 = 3 are left. Typing 8 needs 8 - 3 = 5
    // more, which is over 3: the message names 3, and the field is set to 3 + 3 = 6.
    const int64_t available = static_cast<int64_t>(std::nearbyint(GetWareMenge(wareID)));
    // For a new position this is null, and then each listed position of the goods counts among the
    // others.
    const RechnungPosData* self = PositionOfKey(key);
    int64_t others = 0;   // units the other positions take beyond what they took when stored
    for (const RechnungPosData& p : gRechnungPosList)
        if (&p != self && p.warenID == wareID) others += WholeUnits(p.menge);
    int64_t own = 0;      // units this position took when it was stored
    // A stored position that was since deleted or given other goods has no counterpart in the loop
    // above, so its units are subtracted here as given back.
    for (const RechnungPosData& p : gWindow.stored) {
        if (p.warenID != wareID) continue;
        if (key > 0 && p.ID == key)
            own = WholeUnits(p.menge);
        else
            others -= WholeUnits(p.menge);
    }
    const int64_t left = std::max<int64_t>(available - others, 0);
    const int64_t needed = TextToInt(gui::GetGadgetText(GAD_RECHNUNG_POS_MENGE)) - own;
    // A position that needs no more than it took when stored is not warned about, even when
    // nothing is left.
    if (needed <= 0 || left >= needed) return;
    gui::MessageRequester("Hinweis",
                          "Für diese Ware sind nicht mehr genügend Einheiten vorhanden!\r\rAktuell noch verfügbar: " +
                              std::to_string(left),
                          gui::MB_OK | gui::MB_ICONINFORMATION);
    gui::SetGadgetText(GAD_RECHNUNG_POS_MENGE, std::to_string(own + left));
}

// After a change of goods or quantity: warns when the stock is short and prices the line.
void ApplyWarePrice(int64_t key) {
    const int64_t wareID = SelectedWareID();
    const WareData* ware = wareID > 0 ? FindWare(wareID) : nullptr;
    // Free text has no price to take over, so the typed net stays.
    if (ware == nullptr) return;
    // Goods with a stock below 0 keep none and are not tested. The test comes before the quantity
    // is read, because it may lower the field, and the price must follow the lowered value.
    if (ware->menge >= 0) WarnOfShortStock(key, wareID);
    double menge = 0;
    // While the quantity is empty or half typed the net stays as it is, without a message; the
    // refusal comes only on accepting the position.
    if (!ParseMengeChecked(gui::GetGadgetText(GAD_RECHNUNG_POS_MENGE), menge, RECHNUNG_MENGE_STELLEN)) return;
    // Unit price times quantity, rounded to the nearest cent: 1.25 at 1999 cents is 2498.75 and
    // gives 2499.
    gui::SetGadgetText(GAD_RECHNUNG_POS_NETTO,
                       FormatMoney(static_cast<int64_t>(std::nearbyint(menge * static_cast<double>(ware->netto_cent)))));
    UpdatePosBrutto();
}

void BuildPositionDialog() {
    gui::TextGadget(gui::ANY, 10, 10, 300, 15, "Ware auswählen oder freie Eingabe:");
    gui::ComboBoxGadget(GAD_RECHNUNG_POS_WARE, 10, 25, 300, 20, gui::COMBO_EDITABLE);
    FillWareCombo(GAD_RECHNUNG_POS_WARE);
    gui::TextGadget(gui::ANY, 320, 10, 60, 15, "Menge:");
    gui::StringGadget(GAD_RECHNUNG_POS_MENGE, 320, 25, 70, 20, "1");
    CreateSeparator(gui::ANY, 10, 55, 380, 1, 0);
    gui::TextGadget(gui::ANY, 10, 67, 50, 15, "Netto:");
    gui::StringGadget(GAD_RECHNUNG_POS_NETTO, 60, 65, 70, 20, "");
    gui::TextGadget(gui::ANY, 145, 67, 45, 15, "MwSt:");
    gui::StringGadget(GAD_RECHNUNG_POS_MWST, 190, 65, 60, 20, "19", gui::STR_NUMERIC);
    gui::TextGadget(gui::ANY, 270, 67, 60, 20, "Brutto:");
    gui::StringGadget(GAD_RECHNUNG_POS_BRUTTO, 320, 65, 70, 20, "", gui::STR_READONLY);
    CreateSeparator(gui::ANY, 10, 95, 380, 1, 0);
    gui::ButtonGadget(GAD_RECHNUNG_POS_DELETE, 10, 105, 100, 25, "Löschen");
    gui::HideGadget(GAD_RECHNUNG_POS_DELETE, true);
    gui::ButtonGadget(GAD_RECHNUNG_POS_OK, 185, 105, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_RECHNUNG_POS_CANCEL, 290, 105, 100, 25, "Abbrechen");
}

std::string MengeText(double menge) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, menge, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : "0.00";
}

}  // namespace

// The key is 0 for a new position, an ID for a stored one and a negated temporary key for an
// unsaved one. The result 1 means that the list in memory was changed or the position deleted from
// it, and the caller then has to refill the shown list and the sum.
int EditRechnungPos(int64_t key) {
    // An invoice has one rate, so a new position starts with it.
    const std::string invoiceRate =
        gui::IsGadget(GAD_RECHNUNG_MWST) ? TrimSpaces(gui::GetGadgetText(GAD_RECHNUNG_MWST)) : "";
    const int window = WIN_RECHNUNG_POS;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 400, 140, "Rechnungs-Position",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED,
                         gui::GetActiveWindow()))
        return 0;
    BuildPositionDialog();
    if (key == 0 && !invoiceRate.empty()) gui::SetGadgetText(GAD_RECHNUNG_POS_MWST, invoiceRate);
    if (key != 0) {
        gui::HideGadget(GAD_RECHNUNG_POS_DELETE, false);
        if (const RechnungPosData* p = PositionOfKey(key)) {
            // Free text is put back as text, while goods are selected as an entry, so that
            // SelectedWareID finds their ID again when the position is accepted.
            if (p->warenID < 1)
                gui::SetGadgetText(GAD_RECHNUNG_POS_WARE, p->bezeichnung);
            else
                SelectItemByData(GAD_RECHNUNG_POS_WARE, p->warenID);
            gui::SetGadgetText(GAD_RECHNUNG_POS_MENGE, MengeText(p->menge));
            gui::SetGadgetText(GAD_RECHNUNG_POS_NETTO, FormatMoney(p->netto_cent));
            gui::SetGadgetText(GAD_RECHNUNG_POS_MWST, std::to_string(p->mwst));
            UpdatePosBrutto();
        }
    }
    // Filling the fields is no change: the stored amount stays until goods or quantity change.
    int result = 0;
    {
        bool close = false;
        const CloseQuestion question{GAD_RECHNUNG_POS_OK, "Die Position", [&] {
            if (ApplyRechnungPos(key) == 1) result = 1;
            return result == 1;
        }};
        RunEditWindow(window, question, [&](int) {
            const int type = gui::EventType();
            switch (gui::EventGadget()) {
            case GAD_RECHNUNG_POS_CANCEL: close = true; break;
            case GAD_RECHNUNG_POS_OK: close = question.save(); break;
            case GAD_RECHNUNG_POS_DELETE:
                if (key != 0 && DeleteRechnungPos(key) == 1) close = true, result = 1;
                break;
            case GAD_RECHNUNG_POS_WARE:
            case GAD_RECHNUNG_POS_MENGE:
                // A change of goods or quantity prices the line afresh and so replaces a net typed
                // by hand; a change of the net below touches only the gross.
                if (type == gui::ET_CHANGE) ApplyWarePrice(key);
                break;
            case GAD_RECHNUNG_POS_NETTO:
            case GAD_RECHNUNG_POS_MWST:
                if (type == gui::ET_CHANGE) UpdatePosBrutto();
                break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS);
    }
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}

int ApplyRechnungPos(int64_t key) {
    int64_t netto = 0, mwst = 0;
    double menge = 0;
    // The three fields are read before the list is touched, so a refused input leaves the position
    // as it was and the dialog open.
    if (!ReadMengeGadget(GAD_RECHNUNG_POS_MENGE, menge)) return 0;
    if (!ReadBetragGadget(GAD_RECHNUNG_POS_NETTO, netto)) return 0;
    if (!ReadMwstGadget(GAD_RECHNUNG_POS_MWST, mwst)) return 0;
    RechnungPosData* p = nullptr;
    if (key == 0) {
        RechnungPosData fresh;
        // Counted up before use, so the first key is 1: a 0 would give the list key 0, which means
        // a new position.
        fresh.tempKey = ++gLastTempKey;
        gRechnungPosList.push_back(fresh);
        // Taken after the push, because a growing vector may move its elements.
        p = &gRechnungPosList.back();
    } else {
        p = PositionOfKey(key);
    }
    if (p == nullptr) return 1;
    // Free text is stored as -1, which is below 1 and therefore ignored by the stock booking.
    p->warenID = SelectedWareID();
    // The name is kept for goods as well, so the line holds its own wording beside the goods' ID.
    p->bezeichnung = TrimSpaces(gui::GetGadgetText(GAD_RECHNUNG_POS_WARE));
    p->netto_cent = netto;
    p->menge = menge;
    p->mwst = mwst;
    return 1;
}

// Takes the position out of the list in memory only. The copy in gWindow.stored remains, which is
// how WarnOfShortStock still knows the units that the deletion frees.
int DeleteRechnungPos(int64_t key) {
    if (key == 0) return 0;
    std::erase_if(gRechnungPosList, [key](const RechnungPosData& p) {
        // The sign tests keep the two kinds of key apart: key 5 removes the row with ID 5 and
        // leaves an unsaved position with temporary key 5, whose list key is -5.
        return (key > 0 && p.ID == key) || (key < 0 && p.tempKey == -key);
    });
    return 1;
}
