/*
 * Keeps the goods list in memory and shows it on the goods page, in the chooser and in combos, and
 * runs the dialog that edits one goods item. Data flows from the table Waren through LoadWareList
 * into gWareList; sorting and searching change that vector's order and hidden marks, and
 * FillWareList then redraws from it. Saving and deleting go to the database first and then reload
 * the vector, so FindWare pointers do not outlive such a step. The dialog's functions share
 * sStored, the row as last loaded or saved, which must be taken before SaveWare can compare with
 * it. GetWareMenge and SetWareMenge work on the stored stock directly and leave gWareList as it
 * is.
 */
#include "core/edit_window.h"
#include "invoicing/waren.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/money.h"
#include "core/row_guard.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "invoicing/invoicing.h"
#include "invoicing/rechnung_services.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"

std::vector<WareData> gWareList;

namespace {

// Background of the group heading rows, which sets them apart from the alternating gRowColors of
// the goods rows.
constexpr int64_t kGroupRowColour = gui::RGB(220, 220, 250);

// Fills the fields that are not read from the table. The gross has to be computed first, as
// bruttoText is made from it. Call it again when netto_cent or mwst of an element changes, or
// list, search and sort work with old amounts.
void SetWareTexts(WareData& w) {
    w.brutto_cent = GrossFromNet(w.netto_cent, w.mwst);
    w.nettoText = FormatMoney(w.netto_cent) + " €";
    w.bruttoText = FormatMoney(w.brutto_cent) + " €";
    w.hidden = 0;
}

// The cell order has to match AddWareColumns: index 1 is the name, 6 the description. SortWareList
// and GroupKey use the same column numbers.
gui::ListCells WareRowCells(const WareData& w) {
    return {"", w.bezeichnung, std::to_string(w.menge), w.nettoText, std::to_string(w.mwst) + " %", w.bruttoText,
            w.beschreibung};
}

// Goods with the same key stand under one heading. For the stock the key is the first character of
// the number, so 12 and 150 both give "1" and -1 gives "-". The default branch serves column 6,
// the only other column FillWareList groups by.
std::string GroupKey(const WareData& w, int column) {
    switch (column) {
    case 1: return FirstCharUpper(w.bezeichnung);
    case 2: return FirstCharUpper(std::to_string(w.menge));
    default: return FirstCharUpper(w.beschreibung);
    }
}

bool Contains(const std::string& field, const std::string& text) { return field.find(text) != std::string::npos; }

// The text is compared as passed with lower-cased fields, so it has to arrive in lower case.
// Numbers match by part: "19" finds a rate of 19 as well as a stock of 1190.
bool MatchesSearch(const WareData& w, const std::string& text) {
    for (const std::string* field : {&w.beschreibung, &w.bezeichnung, &w.bruttoText})
        if (Contains(LowerText(*field), text)) return true;
    if (Contains(std::to_string(w.menge), text) || Contains(std::to_string(w.mwst), text)) return true;
    if (Contains(LowerText(w.nettoText), text)) return true;
    // The user's own data fields are searched last, and only when goods have such fields and no
    // built-in column matched.
    return gDatenfeldRefUsed[DFREF_WAREN] == 1 && SearchDatenfelder(DFREF_WAREN, w.ID, text) == 1;
}

// A whole number in the signed 32-bit range of the stored columns.
bool ReadWholeNumber(const std::string& text, int64_t& value) {
    // The limit of ten digits keeps std::stoll from overflowing, and the range check does the
    // rest: 2147483647 passes, 2147483648 is refused. Empty text, "+5" and "1,5" fail the pattern.
    // After a range refusal value already holds the number, so use it only on true.
    static const std::regex kWhole(R"(-?\d{1,10})");
    if (!std::regex_match(text, kWhole)) return false;
    value = std::stoll(text);
    return value >= INT32_MIN && value <= INT32_MAX;
}

// Brings the page back to the stored state: rows return in name order and every hidden mark is
// cleared, so an active search no longer filters. Pointers from FindWare are invalid afterwards.
void ReloadWareList() {
    LoadWareList();
    FillWareList(GAD_WARE_LIST);
}

int ParentWindow() {
    return DialogOwnerWindow();
}

// Adds columns 1 to 6; column 0 comes from the creation of the list itself. The widths are given
// in title order.
void AddWareColumns(int list, const int (&widths)[6]) {
    const char* titles[] = {"Bezeichnung", "Menge", "Netto", "MwSt", "Brutto", "Beschreibung"};
    for (int column = 1; column <= 6; ++column) gui::AddGadgetColumn(list, column, titles[column - 1], widths[column - 1]);
}

// What the dialog's save writes, and the row as the open dialog loaded it.
const std::vector<RecordColumn<WareData>> kSavedColumns = {
    {"bezeichnung", &WareData::bezeichnung},
    {"netto_cent", nullptr, &WareData::netto_cent},
    {"mwst", nullptr, &WareData::mwst},
    {"menge", nullptr, &WareData::menge},
    {"beschreibung", &WareData::beschreibung},
    {"ImgArchivID", nullptr, &WareData::ImgArchivID}};
// Built from kSavedColumns, so it must stay below it: objects of one file are initialised in the
// order they are written.
const std::vector<GuardedRows> kSavedRows = {RecordRows("Waren", kSavedColumns)};
// Set by ShowStored and by a successful SaveWare, compared in SaveWare, and emptied by EditWare
// before and after each dialog.
RowSnapshot sStored;

// The gross is filled last because UpdateBruttoField works from the net and rate fields set just
// above.
void ShowWare(const WareData& w) {
    gui::SetWindowTitle(WIN_WARE, "Ware: " + w.bezeichnung);
    gui::SetGadgetText(GAD_WARE_BEZEICHNUNG, w.bezeichnung);
    gui::SetGadgetText(GAD_WARE_MENGE, std::to_string(w.menge));
    gui::SetGadgetText(GAD_WARE_NETTO, FormatMoney(w.netto_cent));
    gui::SetGadgetText(GAD_WARE_MWST, std::to_string(w.mwst));
    gui::SetGadgetText(GAD_WARE_BESCHREIBUNG, w.beschreibung);
    UpdateBruttoField(GAD_WARE_NETTO, GAD_WARE_MWST, GAD_WARE_BRUTTO);
}

// Reads the stored goods afresh over the listed ones (which may be older than the row, the stock
// above all) and shows them: at opening, and when the user takes the state saved at another
// workplace. false when the list does not hold them.
bool ShowStored(int64_t wareID) {
    // Taken before the list is asked, so that the values shown and the values the save compares
    // with come from the same read.
    RowGuard_Take(gDB, wareID, kSavedRows, sStored);
    const WareData* listed = FindWare(wareID);
    if (!listed) {
        sStored.taken = false;   // nothing shown: a save must not take the row as seen
        return false;
    }
    // A copy, so the listed element stays untouched until a save reloads the list. Its gross and
    // texts may be older than the loaded columns, which does no harm here because ShowWare does
    // not read them.
    WareData w = *listed;
    RowSnapshot_Load(sStored, kSavedColumns, w);
    ShowWare(w);
    // Has to follow ShowWare: the fields now hold the stored row and nothing the user typed.
    gui::ClearUserChanges(WIN_WARE);
    return true;
}

// Creates the gadgets with the values for new goods, a stock of -1 and a rate of 19; for stored
// goods ShowWare overwrites them. The ID is needed only for the panel of data fields.
void BuildWareDialog(int64_t wareID) {
    auto label = [](int y, const char* text) { gui::TextGadget(gui::ANY, 10, y, 150, 15, text); };
    label(12, "Bezeichnung:");
    gui::StringGadget(GAD_WARE_BEZEICHNUNG, 160, 10, 200, 20, "");
    label(37, "Menge:");
    gui::StringGadget(GAD_WARE_MENGE, 160, 35, 200, 20, "-1");
    gui::TextGadget(gui::ANY, 10, 55, 350, 45,
                    "Setzen Sie eine Menge von -1, wenn für diese Ware kein Bestand berücksichtigt werden soll. Zum "
                    "Beispiel bei digitalen Gütern oder Dienstleistungen.",
                    gui::TXT_RIGHT);
    CreateSeparator(gui::ANY, 10, 105, 350, 1, 0);
    label(117, "Netto (ohne Währung):");
    gui::StringGadget(GAD_WARE_NETTO, 160, 115, 200, 20, "");
    label(142, "MwSt (in %):");
    gui::StringGadget(GAD_WARE_MWST, 160, 140, 200, 20, "19", gui::STR_NUMERIC);
    label(167, "Brutto:");
    gui::StringGadget(GAD_WARE_BRUTTO, 160, 165, 200, 20, "", gui::STR_READONLY);
    CreateSeparator(gui::ANY, 10, 195, 350, 1, 0);
    BlockToolbar_Create(GAD_WARE_TABS, 0, 205, 370, 26);
    BlockToolbar_AddItem(GAD_WARE_TABS, GAD_WARE_TAB_BESCHREIBUNG, "Beschreibung", 0);
    BlockToolbar_AddItem(GAD_WARE_TABS, GAD_WARE_TAB_FELDER, "Eigene Felder", 0);
    gui::ContainerGadget(GAD_WARE_PANEL_BESCHREIBUNG, 0, 231, 370, 95);
    gui::SetGadgetColor(GAD_WARE_PANEL_BESCHREIBUNG, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    gui::OpenGadgetList(GAD_WARE_PANEL_BESCHREIBUNG);
    gui::EditorGadget(GAD_WARE_BESCHREIBUNG, 10, 5, 350, 85, gui::ED_WORDWRAP);
    gui::CloseGadgetList();
    gui::ContainerGadget(GAD_WARE_PANEL_FELDER, 0, 231, 370, 95);
    gui::SetGadgetColor(GAD_WARE_PANEL_FELDER, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    gui::OpenGadgetList(GAD_WARE_PANEL_FELDER);
    // EditWare frees this panel under the same condition, so both tests must change together.
    if (gDatenfeldRefUsed[DFREF_WAREN] == 1) CreateDatenfeldPanel(DFREF_WAREN, wareID, 10, 10, 350, 80);
    gui::CloseGadgetList();
    // Both panels lie at the same place, so one of them has to be hidden; the dialog opens with
    // the description.
    gui::HideGadget(GAD_WARE_PANEL_FELDER, true);
    CreateSeparator(gui::ANY, 10, 330, 350, 1, 0);
    gui::ButtonGadget(GAD_WARE_SAVE, 155, 340, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_WARE_CANCEL, 260, 340, 100, 25, "Abbrechen");
}

}  // namespace

// Returns 0 on success and on failure alike. The list is emptied first and replaced only after a
// complete read, so a failed query leaves it empty and never half filled.
int LoadWareList() {
    gWareList.clear();
    std::vector<WareData> list;
    DbRows rows(gDB, "SELECT * FROM Waren ORDER BY bezeichnung ASC;");
    while (rows.Next()) {
        WareData w;
        w.ID = rows.Int("ID");
        w.bezeichnung = rows.Text("bezeichnung");
        w.netto_cent = rows.Int("netto_cent");
        w.mwst = rows.Int("mwst");
        w.menge = rows.Int("menge");
        w.beschreibung = rows.Text("beschreibung");
        w.ImgArchivID = rows.Int("ImgArchivID");
        SetWareTexts(w);
        list.push_back(std::move(w));
    }
    // Next ends the loop both at the last row and on an error, so only this check tells a short
    // read from a complete one.
    if (rows.Failed()) {
        DB_ShowError("Die Waren konnten nicht geladen werden!");
        return 0;
    }
    gWareList = std::move(list);
    return 0;
}

// The page's list leaves out hidden goods and may show group headings; the chooser's list shows
// all goods without headings. Another gadget is only cleared. Redrawing is off while rows are
// added, so a new early return in between would have to switch it on again.
int FillWareList(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::SetGadgetRedraw(gadget, false);
    gui::ClearGadgetItems(gadget);
    const bool page = gadget == GAD_WARE_LIST;
    if (page || gadget == GAD_WARE_CHOOSER_LIST) {
        // Headings appear only when gMarkListWCapital is 1 and the list was last sorted by name,
        // stock or description.
        const bool groups = page && gMarkListWCapital == 1 &&
                            (gWareSortColumn == 1 || gWareSortColumn == 2 || gWareSortColumn == 6);
        std::string groupKey;
        int colour = 0;
        for (const WareData& w : gWareList) {
            if (page && w.hidden != 0) continue;
            if (groups) {
                const std::string key = GroupKey(w, gWareSortColumn);
                // A heading starts whenever the key differs from that of the row before. Goods at
                // the top whose key is empty equal the initial groupKey and so get no heading.
                if (key != groupKey) {
                    groupKey = key;
                    // Just enough cells to reach the sorted column: for column 2 there are three,
                    // and the last one holds the key.
                    gui::ListCells cells(size_t(gWareSortColumn) + 1);
                    cells.back() = key;
                    const int row = gui::AddGadgetRow(gadget, -1, cells);
                    // Item data 0 marks the row as no goods item; DeleteWare refuses that ID.
                    gui::SetGadgetItemData(gadget, row, 0);
                    gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, kGroupRowColour);
                }
            }
            const int row = gui::AddGadgetRow(gadget, -1, WareRowCells(w));
            gui::SetGadgetItemData(gadget, row, w.ID);
            gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[colour]);
            // Only goods rows switch the colour, so the alternation continues across headings.
            colour = 1 - colour;
        }
        if (page) FillDatenfeldColumns(gadget);
    }
    gui::SetGadgetRedraw(gadget, true);
    return 0;
}

// Reorders gWareList itself, so chooser and combo take over the order, and a FindWare pointer kept
// across the call may point to other goods. Direction 1 sorts descending, other values ascending.
void SortWareList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget != GAD_WARE_LIST) return;
    const bool descending = direction == 1;
    auto byText = [descending](std::string WareData::*field) {
        // The stable sort keeps the earlier order among equals: after a sort by name, one by rate
        // leaves the names ordered within each rate. Descending swaps the operands instead of
        // negating the result, because equal elements must not compare as less.
        std::stable_sort(gWareList.begin(), gWareList.end(), [field, descending](const WareData& a, const WareData& b) {
            return descending ? LessText(b.*field, a.*field, true) : LessText(a.*field, b.*field, true);
        });
    };
    auto byNumber = [descending](int64_t WareData::*field) {
        std::stable_sort(gWareList.begin(), gWareList.end(), [field, descending](const WareData& a, const WareData& b) {
            return descending ? b.*field < a.*field : a.*field < b.*field;
        });
    };
    switch (column) {
    case 1: byText(&WareData::bezeichnung); break;
    case 2: byNumber(&WareData::menge); break;
    case 3: byNumber(&WareData::netto_cent); break;
    case 4: byNumber(&WareData::mwst); break;
    case 5: byNumber(&WareData::brutto_cent); break;   // by amount: 20,00 € before 100,00 €
    case 6: byText(&WareData::beschreibung); break;
    // An unknown column leaves order, gWareSortColumn and display as they were.
    default: return;
    }
    // Set before the refill, which decides by it whether and how to group.
    gWareSortColumn = static_cast<int>(column);
    FillWareList(GAD_WARE_LIST);
}

// Returns 1 when the search was cleared and 0 when a text was applied. Each item is tested afresh,
// so goods hidden by an earlier text can reappear.
int FilterWareList(const std::string& text) {
    if (text.empty()) {
        for (WareData& w : gWareList) w.hidden = 0;
        FillWareList(GAD_WARE_LIST);
        return 1;
    }
    for (WareData& w : gWareList) w.hidden = MatchesSearch(w, text) ? 0 : 1;
    FillWareList(GAD_WARE_LIST);
    return 0;
}

// The pointer is good only until gWareList is sorted or reloaded.
WareData* FindWare(int64_t wareID) {
    for (WareData& w : gWareList)
        if (w.ID == wareID) return &w;
    return nullptr;
}

void FillWareCombo(int gadget) {
    if (!gui::IsGadget(gadget)) return;
    gui::ClearGadgetItems(gadget);
    int item = 0;
    for (const WareData& w : gWareList) {
        gui::AddGadgetItem(gadget, item, w.bezeichnung);
        gui::SetGadgetItemData(gadget, item++, w.ID);
    }
}

void UpdateWareBrutto() { UpdateBruttoField(GAD_WARE_NETTO, GAD_WARE_MWST, GAD_WARE_BRUTTO); }

// Nothing is written until rights and fields are accepted. From the savepoint on, each step either
// succeeds or the save ends with 0, and sStored moves on only at the very end. ID 0 inserts,
// another ID updates.
int SaveWare(int64_t wareID) {
    if (CheckRecht(RECHT_WAREN, 1, 1) != 1) return 0;
    // Trimmed before the test, so a name of blanks only counts as empty. The description is stored
    // as typed.
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_WARE_BEZEICHNUNG));
    const std::string mengeText = TrimSpaces(gui::GetGadgetText(GAD_WARE_MENGE));
    const std::string beschreibung = gui::GetGadgetText(GAD_WARE_BESCHREIBUNG);
    if (name.empty()) {
        RefuseInput("Bitte geben Sie eine gültige Bezeichnung ein!", GAD_WARE_BEZEICHNUNG);
        return 0;
    }
    // Every field is checked before anything is written.
    int64_t netto = 0, menge = 0, mwst = 0;
    if (!ReadBetragGadget(GAD_WARE_NETTO, netto)) return 0;
    if (!ReadWholeNumber(mengeText, menge)) {
        RefuseInput("Bitte geben Sie als Menge eine ganze Zahl ein (-1 = ohne Bestand)!", GAD_WARE_MENGE);
        return 0;
    }
    if (!ReadMwstGadget(GAD_WARE_MWST, mwst)) return 0;
    // The goods row and its data-field values are kept together or not at all.
    if (!DB_BeginSavepoint(gDB, "ware_speichern")) {
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    // Changed or deleted at another workplace since the dialog loaded it: nothing is written.
    bool loadStored = false;
    // The guard gets the savepoint's name, as this branch returns without a rollback of its own.
    // When it sets loadStored, the stored row replaces what was typed and the dialog stays open.
    if (!RowGuard_SaveMayWrite(gDB, sStored, wareID, "ware_speichern",
                               "Der Eintrag konnte nicht gespeichert werden!",
                               "Der Datensatz ist nicht mehr vorhanden.", loadStored)) {
        if (loadStored) ShowStored(wareID);
        return 0;
    }
    // Both statements set ImgArchivID to 0, so that column belongs to the guarded ones in
    // kSavedColumns too.
    const bool written =
        wareID == 0
            ? DB_Update(gDB, "INSERT INTO Waren (bezeichnung, netto_cent, mwst, menge, beschreibung, ImgArchivID) "
                             "VALUES (?, ?, ?, ?, ?, 0);",
                        {name, netto, mwst, menge, beschreibung})
            : DB_Update(gDB, "UPDATE Waren SET bezeichnung=?, netto_cent=?, mwst=?, menge=?, beschreibung=?, "
                             "ImgArchivID=0 WHERE ID=?;",
                        {name, netto, mwst, menge, beschreibung, wareID});
    if (!written) {
        DB_RollbackSavepoint(gDB, "ware_speichern");
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    // Deleted elsewhere while the dialog was open: no data-field values for goods that are gone.
    if (wareID != 0 && DB_ChangedRows(gDB) == 0) {
        DB_RollbackSavepoint(gDB, "ware_speichern");
        gui::MessageRequester("DB Fehler",
                              "Der Eintrag konnte nicht gespeichert werden!\rDer Datensatz ist nicht mehr vorhanden.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // Snapshot and data-field values both need the key, which for new goods exists only after the
    // INSERT.
    const int64_t id = wareID == 0 ? DB_LastInsertID(gDB) : wareID;
    // Read before the transaction ends, so that the dialog's next save compares with its own.
    RowSnapshot saved;
    if (RowGuard_Take(gDB, id, kSavedRows, saved) != ROW_UNCHANGED) {
        DB_RollbackSavepoint(gDB, "ware_speichern");
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!");
        return 0;
    }
    // Takes over the savepoint along with the message for a failure, so no rollback follows here.
    if (!FinishSaveWithDatenfelder(DFREF_WAREN, id, "ware_speichern", "Der Eintrag konnte nicht gespeichert werden!"))
        return 0;
    // Replaced only now: after a failed finish the dialog must go on comparing with the row it had
    // loaded.
    sStored = std::move(saved);
    return 1;
}

// Right 0 opens nothing, 1 allows saving, and other values show the dialog with the save button
// disabled. The result is 0 on every path, so it does not tell a caller whether something was
// saved.
int EditWare(int64_t wareID) {
    const int64_t right = CheckRecht(RECHT_WAREN, 1, 0);
    if (right == 0) return 0;
    const int window = WIN_WARE;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 370, 375, "Neue Ware anlegen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_SCREEN_CENTERED, ParentWindow()))
        return 0;
    BuildWareDialog(wareID);
    // Modal from its first showing, which the message of a record gone meanwhile brings before its loop.
    const gui::ModalLoop modal(window);
    if (right != 1) gui::DisableGadget(GAD_WARE_SAVE, true);
    bool close = false;
    sStored = RowSnapshot{};
    if (wareID >= 1) {
        if (!ShowStored(wareID)) {
            gui::MessageRequester("Fehler", "Die Instanz der Ware konnte nicht erstellt werden!",
                                  gui::MB_OK | gui::MB_ICONERROR);
            // Skips the event loop but still runs the cleanup below, which a return here would
            // miss.
            close = true;
        }
    }
    bool saved = false;
    if (close) {
        gui::FlushWindowEvents();
    } else {
        // The save button and the close question share this function. It also notes the success in
        // saved, so the reload below happens whichever of them saved.
        const CloseQuestion question{GAD_WARE_SAVE, "Die Ware", [&] { return saved = SaveWare(wareID) == 1; }};
        RunEditWindow(window, question, [&](int) {
            switch (gui::EventGadget()) {
            case GAD_WARE_NETTO:
            case GAD_WARE_MWST:
                if (gui::EventType() == gui::ET_CHANGE) UpdateWareBrutto();
                break;
            case GAD_WARE_TAB_BESCHREIBUNG:
                gui::HideGadget(GAD_WARE_PANEL_BESCHREIBUNG, false);
                gui::HideGadget(GAD_WARE_PANEL_FELDER, true);
                break;
            case GAD_WARE_TAB_FELDER:
                gui::HideGadget(GAD_WARE_PANEL_BESCHREIBUNG, true);
                gui::HideGadget(GAD_WARE_PANEL_FELDER, false);
                break;
            // A refused save returns false, so the dialog stays open with the input.
            case GAD_WARE_SAVE: close = question.save(); break;
            case GAD_WARE_CANCEL: close = true; break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    }
    if (gDatenfeldRefUsed[DFREF_WAREN] == 1) FreeDatenfeldPanel(window);
    BlockToolbar_Free(GAD_WARE_TABS);
    // The window may already be gone when the loop ends, hence the test.
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    sStored = RowSnapshot{};
    if (saved) {
        // Data fields come first, because the reload ends by filling their columns in the list.
        if (gDatenfeldRefUsed[DFREF_WAREN] == 1) LoadDatenfelder(2);
        ReloadWareList();
    }
    return 0;
}

// Goods used in invoice positions are kept. The order is usage check, question, DELETE, so the
// user is asked only about goods that can go.
int DeleteWare(int64_t wareID) {
    if (wareID <= 0) return 0;
    if (CheckRecht(RECHT_WAREN, 1, 1) != 1) return 0;
    // A count that cannot be read must not look like "unused".
    int64_t count = 0;
    DbRows rows(gDB, "SELECT COUNT(*) FROM Rechnung_Pos WHERE warenID=?;", {wareID});
    if (rows.Next()) count = rows.Int("COUNT(*)");
    if (rows.Failed()) {
        DB_ShowError("Die Verwendung der Ware in Rechnungspositionen konnte nicht geprüft werden!");
        return 0;
    }
    if (count > 0) {
        gui::MessageRequester("Löschen nicht möglich",
                              "Die gewählte Ware kann nicht gelöscht werden, da diese in [" + std::to_string(count) +
                                  "] Rechnungsposition(en) gelistet ist.",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    // No and Cancel, or closing the question, all leave the goods in place.
    if (gui::MessageRequester("Löschen bestätigen", "Soll die gewählte Ware gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!DB_Update(gDB, "DELETE FROM Waren WHERE ID=?;", {wareID}))
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
    // Runs after a failed DELETE too, so the page shows what is stored.
    ReloadWareList();
    return 1;
}

// The passed ID is also the answer when the window cannot be opened, so a caller can assign the
// result without checking it.
int64_t ChooseWare(int64_t preselectedID) {
    const int window = WIN_CHOOSER;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 600, 350, "Ware auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, ParentWindow()))
        return preselectedID;
    const int list = GAD_WARE_CHOOSER_LIST;
    gui::ListIconGadget(list, 5, 5, 590, 300, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    AddWareColumns(list, {140, 50, 80, 60, 80, 120});
    gui::ButtonGadget(GAD_WARE_CHOOSER_OK, 390, 315, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_WARE_CHOOSER_CANCEL, 495, 315, 100, 25, "Abbrechen");
    FillWareList(list);
    // Possible only after the list is filled, since the row is found by its item data. An ID of 0
    // or below selects nothing.
    if (preselectedID > 0) SelectItemByData(list, preselectedID);
    const int64_t result = gui::RunListChooser(
        {.window = window, .list = list, .takeButton = GAD_WARE_CHOOSER_OK, .cancelButton = GAD_WARE_CHOOSER_CANCEL},
        preselectedID);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}

// Asks the database because the stock in gWareList may be older. The -1 for a failure equals the
// value for goods without stock keeping, so a caller cannot tell them apart.
double GetWareMenge(int64_t wareID) {
    double menge = -1;
    if (wareID < 1) return menge;
    DbRows rows(gDB, "SELECT menge FROM Waren WHERE ID=?;", {wareID});
    while (rows.Next()) menge = rows.Double("menge");
    return rows.Failed() ? -1 : menge;
}

int SetWareMenge(int64_t wareID, double menge) {
    if (wareID <= 0) return 0;
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4. The list on the page shows
    // the new stock only after a reload.
    const int64_t rounded = static_cast<int64_t>(std::nearbyint(menge));   // half to even
    if (!DB_Update(gDB, "UPDATE Waren SET menge=? WHERE ID=?;", {rounded, wareID})) {
        DB_ShowError("Die Menge der Ware konnte nicht geändert werden!");
        return 0;
    }
    return 1;
}
