/*
 * Maintains the dunning levels stored in the table mahnstufen and lets the user pick one. A
 * level's rank gives its place: a new level gets the highest rank plus one, while deleting and
 * moving renumber all levels from 1. Operations that need several statements run inside a
 * savepoint, so a failure takes all of them back. The maintenance window keeps a vector in the
 * same order as its list rows, because a drag is handled by row numbers, and it reloads both after
 * a change. Writing and the maintenance window need the settings right; loading and choosing do
 * not ask for it.
 */
#include "core/edit_window.h"
#include "invoicing/mahnstufen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "invoicing/invoicing.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "widgets/db2list.h"
#include "widgets/select_gadget.h"

namespace {

const char* const kNoTemplate = "Vorlage auswählen ...";
const char* const kSaveFailed = "Der Eintrag konnte nicht gespeichert werden!\r";
constexpr int64_t kChooserBinding = 1;

// Saving, deleting, moving and opening the maintenance window each ask this themselves, so the
// right holds whichever of them is called first.
bool MaySetUpLevels() { return CheckRecht(RECHT_EINSTELLUNGEN, 1, 1) == 1; }

// Needs rows to stand on a row, after Next() returned true. Columns are read by name, so their
// order in the table does not matter. The template's name is not set here; LoadMahnstufeList adds
// it.
MahnstufeData ReadMahnstufeRow(DbRows& rows) {
    MahnstufeData m;
    m.ID = rows.Int("ID");
    m.bezeichnung = rows.Text("bezeichnung");
    m.gebuehr = rows.Text("gebuehr");
    m.vorlageID = rows.Int("vorlageID");
    m.rank = rows.Int("rank");
    return m;
}

// Ranks 1..n in list order; false at the first failing statement.
bool WriteRanks(std::vector<MahnstufeData>& list) {
    int64_t rank = 1;
    for (MahnstufeData& m : list) {
        // A failure leaves the vector partly renumbered. Callers therefore pass a working copy
        // that they drop when they roll back.
        if (!DB_Update(gDB, "UPDATE mahnstufen SET rank=? WHERE ID=?;", {rank, m.ID})) return false;
        m.rank = rank++;
    }
    return true;
}

// The ID attached to the selected row, or 0 when no row is selected, which EditMahnstufe takes as
// a request for a new level.
int SelectedRowData(int gadget) {
    const int row = static_cast<int>(gui::GetGadgetState(gadget));
    return row < 0 ? 0 : static_cast<int>(gui::GetGadgetItemData(gadget, row));
}

void ReloadLevels(std::vector<MahnstufeData>& list) {
    // LoadMahnstufeList appends, so without this every reload would show the levels twice. If
    // loading fails, the list on screen ends up empty.
    list.clear();
    LoadMahnstufeList(list);
    FillMahnstufeList(GAD_MAHNSTUFEN_LIST, list);
}

// The row under the drop point, else the list's current row.
int DropTargetRow(int gadget) {
    int row = -1, column = -1;
    // The x position is fixed, so only the height of the drop decides which row is hit.
    if (gui::ListIconCellAt(gadget, 30, gui::EventDropY(), row, column) && row >= 0) return row;
    // If the current row is still the dragged one, MoveMahnstufe finds from equal to to and
    // changes nothing.
    return static_cast<int>(gui::GetGadgetState(gadget));
}

}  // namespace

int DunningDialogParent() {
    return DialogOwnerWindow();
}

// The caller gets a record in every case and has to test its ID: 0 means that no row was found or
// that reading failed. Only the failure shows a message.
std::unique_ptr<MahnstufeData> LoadMahnstufe(int64_t mahnstufeID) {
    auto record = std::make_unique<MahnstufeData>();
    DbRows rows(gDB, "SELECT * FROM mahnstufen WHERE ID=?;", {mahnstufeID});
    if (rows.Next()) *record = ReadMahnstufeRow(rows);
    // Even a row that was already read is dropped on failure, so a record with an ID is one that
    // was read without error.
    if (rows.Failed()) {
        *record = MahnstufeData{};
        DB_ShowError("Die Mahnstufe [" + std::to_string(mahnstufeID) + "] konnte nicht geladen werden!\r");
    }
    return record;
}

// Appends to the list and leaves it untouched on failure, so a caller wanting a fresh list has to
// empty it first.
bool LoadMahnstufeList(std::vector<MahnstufeData>& list) {
    std::vector<MahnstufeData> loaded;
    // The ID settles equal ranks, so the order is the same on every load and WriteRanks numbers
    // the levels predictably.
    DbRows rows(gDB, "SELECT * FROM mahnstufen ORDER BY rank ASC, ID ASC;");
    while (rows.Next()) loaded.push_back(ReadMahnstufeRow(rows));
    if (rows.Failed()) {
        DB_ShowError("Die Mahnstufen konnten nicht geladen werden!\r");
        return false;
    }
    for (MahnstufeData& m : loaded)
        if (m.vorlageID > 0) m.vorlageName = GetDokumentName(m.vorlageID);
    list.insert(list.end(), loaded.begin(), loaded.end());
    return true;
}

int FillMahnstufeList(int gadget, const std::vector<MahnstufeData>& list) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    int colour = 0;
    for (const MahnstufeData& m : list) {
        // Rows are added in vector order, so row i shows list[i]. MoveMahnstufe depends on this
        // when it gets row numbers from a drag.
        const int row =
            gui::AddGadgetRow(gadget, -1, {"", m.bezeichnung, std::to_string(m.rank), m.gebuehr, m.vorlageName});
        gui::SetGadgetItemData(gadget, row, m.ID);
        gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[colour]);
        colour = 1 - colour;
    }
    return 0;
}

int64_t GetMahnstufeMaxRank() {
    int64_t rank = 0;
    // SQLite sorts text above every integer, so a single rank stored as text would win the MAX.
    // With ranks 1, 2 and 'x' the filter makes the result 2.
    DbRows rows(gDB, "SELECT MAX(rank) FROM mahnstufen WHERE typeof(rank)='integer';");
    if (rows.Next()) rank = rows.Int("MAX(rank)");
    return rank;
}

// Takes its values from the gadgets of the open EditMahnstufe window. ID 0 inserts a level, any
// other ID updates that one. Returns 1 only when the level was stored, and 0 lets the window stay
// open for another try.
int SaveMahnstufe(int64_t mahnstufeID) {
    if (!MaySetUpLevels()) return 0;
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_MAHNSTUFE_BEZEICHNUNG));
    // The fee is kept as the text that was typed, with its € or % sign, and is not checked here.
    const std::string fee = TrimSpaces(gui::GetGadgetText(GAD_MAHNSTUFE_GEBUEHR));
    const int64_t vorlageID = SelectGadget_GetValue(GAD_MAHNSTUFE_VORLAGE);
    if (name.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie eine Bezeichnung für diese Mahnstufe ein!",
                              gui::MB_OK | gui::MB_ICONERROR);
        gui::SetActiveGadget(GAD_MAHNSTUFE_BEZEICHNUNG);
        return 0;
    }
    if (mahnstufeID != 0) {
        // The rank is left out on purpose of this statement: editing a level does not change its
        // place in the order.
        if (!DB_Update(gDB, "UPDATE mahnstufen SET bezeichnung=?, gebuehr=?, vorlageID=? WHERE ID=?;",
                       {name, fee, vorlageID, mahnstufeID})) {
            DB_ShowError(kSaveFailed);
            return 0;
        }
        // An UPDATE that matches no row is not an error, so the count reveals a level that was
        // deleted meanwhile. Saving unchanged values still counts the matched row.
        if (DB_ChangedRows(gDB) == 0) {
            gui::MessageRequester("DB Fehler",
                                  "Der Eintrag konnte nicht gespeichert werden!\r\rDie Mahnstufe existiert nicht mehr.",
                                  gui::MB_OK | gui::MB_ICONERROR);
            return 0;
        }
        return 1;
    }
    // The level and its rank together: a level without rank would sort before all others.
    if (!DB_BeginSavepoint(gDB, "mahnstufe_neu")) {
        DB_ShowError(kSaveFailed);
        return 0;
    }
    if (!DB_Update(gDB, "INSERT INTO mahnstufen (bezeichnung, gebuehr, vorlageID) VALUES (?, ?, ?);",
                   {name, fee, vorlageID})) {
        DB_RollbackSavepoint(gDB, "mahnstufe_neu");
        DB_ShowError(kSaveFailed);
        return 0;
    }
    // Fetched right after the INSERT, because a later insert on the same connection would replace
    // it.
    const int64_t newID = DB_LastInsertID(gDB);
    // With levels ranked 1 to 3 the new one gets 4 and comes last. In an empty table it gets 1.
    const int64_t rank = GetMahnstufeMaxRank() + 1;
    // A failed release counts as a failed save too, so the inserted row is rolled back with its
    // rank.
    if (!DB_Update(gDB, "UPDATE mahnstufen SET rank=? WHERE ID=?;", {rank, newID}) ||
        !DB_ReleaseSavepoint(gDB, "mahnstufe_neu")) {
        DB_RollbackSavepoint(gDB, "mahnstufe_neu");
        DB_ShowError(kSaveFailed);
        return 0;
    }
    return 1;
}

int DeleteMahnstufe(int64_t mahnstufeID) {
    if (!MaySetUpLevels() || mahnstufeID == 0) return 0;
    // No, Cancel and closing the box all leave the level alone; only Yes goes on.
    if (gui::MessageRequester("Löschen bestätigen", "Soll die gewählte Mahnstufe endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // The deletion and the new ranks together, so that the ranks stay 1..n whatever fails.
    if (!DB_BeginSavepoint(gDB, "mahnstufe_loeschen")) {
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
        return 0;
    }
    std::vector<MahnstufeData> rest;
    // The chain stops at the first step that fails. Deleting rank 2 of 1, 2, 3 leaves 1 and 3,
    // which are loaded in that order and written back as 1 and 2. If the loading fails, its own
    // message appears before the one below.
    const bool done = DB_Update(gDB, "DELETE FROM mahnstufen WHERE ID=?;", {mahnstufeID}) &&
                      LoadMahnstufeList(rest) && WriteRanks(rest) && DB_ReleaseSavepoint(gDB, "mahnstufe_loeschen");
    if (!done) {
        DB_RollbackSavepoint(gDB, "mahnstufe_loeschen");
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
        return 0;
    }
    return 1;
}

int MoveMahnstufe(std::vector<MahnstufeData>& list, int from, int to) {
    const int count = static_cast<int>(list.size());
    // Both positions are indexes into list as it is now. Dropping a level on itself ends here
    // without a write.
    if (from < 0 || to < 0 || from == to || from >= count || to >= count) return 0;
    if (!MaySetUpLevels()) return 0;
    // The new order is built in a copy, so list still matches the table when saving fails.
    std::vector<MahnstufeData> moved = list;
    // to is the place in the finished list and needs no correction after the erase. Moving A from
    // 0 to 2 in A B C D gives B C D, then B C A D. Moving D from 3 to 1 gives A B C, then A D B C.
    const MahnstufeData dragged = moved[from];
    moved.erase(moved.begin() + from);
    // The dragged level takes the target's place; the ones between shift by one.
    moved.insert(moved.begin() + to, dragged);
    if (!DB_BeginSavepoint(gDB, "mahnstufe_verschieben")) {
        DB_ShowError("Die Reihenfolge der Mahnstufen konnte nicht gespeichert werden!\r");
        return 0;
    }
    // All levels are renumbered, not just those between the two places, which also closes gaps or
    // double ranks left in the table.
    if (!WriteRanks(moved) || !DB_ReleaseSavepoint(gDB, "mahnstufe_verschieben")) {
        DB_RollbackSavepoint(gDB, "mahnstufe_verschieben");
        DB_ShowError("Die Reihenfolge der Mahnstufen konnte nicht gespeichert werden!\r");
        return 0;
    }
    list = std::move(moved);
    return 1;
}

// Returns 1 when the level was saved or deleted, which tells the caller to reload its list. ID 0
// opens an empty window for a new level.
int EditMahnstufe(int64_t mahnstufeID) {
    const int window = WIN_MAHNSTUFE;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 370, 185, "Neue Mahnstufe",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DunningDialogParent()))
        return 0;
    gui::TextGadget(gui::ANY, 10, 12, 150, 15, "Bezeichnung");
    gui::StringGadget(GAD_MAHNSTUFE_BEZEICHNUNG, 160, 10, 200, 20, "");
    gui::TextGadget(gui::ANY, 10, 42, 150, 15, "Gebühr");
    gui::StringGadget(GAD_MAHNSTUFE_GEBUEHR, 160, 40, 200, 20, "");
    const int hint = gui::TextGadget(gui::ANY, 10, 65, 350, 45,
                                     "Lassen Sie das Feld 'Gebühr' leer, falls keine Gebühr erhoben werden soll. "
                                     "Ansonsten können Sie einen festen Betrag (mit €) eingeben, oder mit % einen "
                                     "Prozentsatz der Rechnungssumme.",
                                     gui::TXT_RIGHT);
    if (gui::IsFont(FONT_7_ALT)) gui::SetGadgetFont(hint, FONT_7_ALT);
    gui::TextGadget(gui::ANY, 10, 117, 150, 15, "Vorlage");
    SelectGadget_Create(GAD_MAHNSTUFE_VORLAGE, 160, 115, 200, 20, kNoTemplate);
    CreateSeparator(gui::ANY, 10, 145, 350, 1, 0);
    gui::ButtonGadget(GAD_MAHNSTUFE_LOESCHEN, 10, 152, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_MAHNSTUFE_SPEICHERN, 150, 152, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_MAHNSTUFE_ABBRECHEN, 260, 152, 100, 25, "Abbrechen");
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(window);
    if (mahnstufeID != 0) {
        std::unique_ptr<MahnstufeData> level = LoadMahnstufe(mahnstufeID);
        // If the level could not be loaded, the fields stay empty. Should its row be gone, a later
        // save is refused by the changed-row check in SaveMahnstufe.
        if (level->ID > 0) {
            gui::SetWindowTitle(window, "Mahnstufe: " + level->bezeichnung);
            gui::SetGadgetText(GAD_MAHNSTUFE_BEZEICHNUNG, level->bezeichnung);
            gui::SetGadgetText(GAD_MAHNSTUFE_GEBUEHR, level->gebuehr);
            if (level->vorlageID > 0) {
                SelectGadget_SetValue(GAD_MAHNSTUFE_VORLAGE, level->vorlageID);
                SelectGadget_SetText(GAD_MAHNSTUFE_VORLAGE, GetDokumentName(level->vorlageID));
            }
        }
    } else {
        gui::DisableGadget(GAD_MAHNSTUFE_LOESCHEN, true);
    }
    gui::SetActiveGadget(GAD_MAHNSTUFE_BEZEICHNUNG);

    int result = 0;
    {
        bool close = false;
        // The button "Speichern" and the question given to RunEditWindow share this save step. It
        // yields true only after a successful save, so a missing name or a database error does not
        // count as saved.
        const CloseQuestion question{GAD_MAHNSTUFE_SPEICHERN, "Die Mahnstufe", [&] {
            if (SaveMahnstufe(mahnstufeID) == 1) result = 1;
            return result == 1;
        }};
        RunEditWindow(window, question, [&](int) {
            switch (gui::EventGadget()) {
            case GAD_MAHNSTUFE_ABBRECHEN: close = true; break;
            case GAD_MAHNSTUFE_SPEICHERN: close = question.save(); break;
            case GAD_MAHNSTUFE_LOESCHEN:
                // A declined or failed deletion keeps the window open. A completed one reports 1,
                // like a save.
                if (mahnstufeID >= 1 && DeleteMahnstufe(mahnstufeID) == 1) close = true, result = 1;
                break;
            case GAD_MAHNSTUFE_VORLAGE:
                // Other events of this gadget are ignored. On its button a left click picks a
                // template and a right click removes it.
                if (!SelectGadget_IsButtonHit(GAD_MAHNSTUFE_VORLAGE)) break;
                if (gui::EventType() == gui::ET_LEFT_CLICK) {
                    const int64_t chosen = ChooseVorlageAbove();
                    // Without a choice the template already set stays in place.
                    if (chosen > 0) {
                        SelectGadget_SetValue(GAD_MAHNSTUFE_VORLAGE, chosen);
                        SelectGadget_SetText(GAD_MAHNSTUFE_VORLAGE, GetDokumentName(chosen));
                    }
                } else if (gui::EventType() == gui::ET_RIGHT_CLICK) {
                    // 0 stands for no template: names are looked up only for IDs above 0. The
                    // change reaches the table only when the level is saved.
                    SelectGadget_SetValue(GAD_MAHNSTUFE_VORLAGE, 0);
                    SelectGadget_SetText(GAD_MAHNSTUFE_VORLAGE, kNoTemplate);
                }
                break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    }
    // Counterpart of SelectGadget_Create above, reached however the loop ended.
    SelectGadget_Free(GAD_MAHNSTUFE_VORLAGE);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}

int OpenMahnstufenWindow() {
    if (!MaySetUpLevels()) return 0;
    const int window = WIN_SETTINGS_DIALOG;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 600, 400, "Mahnstufen bearbeiten",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DunningDialogParent()))
        return 0;
    const int list = GAD_MAHNSTUFEN_LIST;
    gui::ListIconGadget(list, 5, 5, 590, 390, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Bezeichnung", 200);
    gui::AddGadgetColumn(list, 2, "Stufe", 60);
    gui::AddGadgetColumn(list, 3, "Gebühr", 82);
    gui::AddGadgetColumn(list, 4, "Vorlage", 180);
    // The list accepts only private drags of this type, so DragPrivate below has to use the same
    // constant.
    gui::EnableGadgetDrop(list, gui::DROP_PRIVATE, gui::DRAG_MOVE, DRAG_MAHNSTUFE);
    std::vector<MahnstufeData> levels;
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(window);
    ReloadLevels(levels);
    {
        // Row where the running drag began, or -1 when there is none. It lives outside the handler
        // because start and drop arrive as separate events.
        int source = -1;
        gui::RunModalWindow(window, [&](int event) {
            if (event == gui::EVENT_DROP && gui::EventGadget() == list &&
                gui::EventDropFormat() == gui::DROP_PRIVATE && gui::EventDropPrivate() == DRAG_MAHNSTUFE) {
                const int target = DropTargetRow(list);
                if (source >= 0 && target >= 0) {
                    MoveMahnstufe(levels, source, target);
                    ReloadLevels(levels);   // also after a failure: the list shows what is stored
                }
                // Reset even when nothing was moved, so a later drop cannot reuse an old start
                // row.
                source = -1;
                return true;
            }
            if (event != gui::EVENT_GADGET || gui::EventGadget() != list) return true;
            if (gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK) {
                // A double click while no row is selected passes 0 and so opens the window for a
                // new level.
                if (EditMahnstufe(SelectedRowData(list)) == 1) ReloadLevels(levels);
            } else if (gui::EventType() == gui::ET_DRAG_START) {
                const int row = static_cast<int>(gui::GetGadgetState(list));
                if (row >= 0) {
                    source = row;
                    gui::DragPrivate(DRAG_MAHNSTUFE, gui::DRAG_MOVE);
                }
            }
            return true;
        }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS);
    }
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return 0;
}

// Returns preselectedID also when the window cannot be opened, so the caller keeps its present
// level.
int64_t ChooseMahnstufe(int64_t preselectedID) {
    const int window = WIN_CHOOSER;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 600, 400, "Mahnstufe auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DunningDialogParent()))
        return preselectedID;
    const int list = GAD_CHOOSER_NUTZER_LIST;
    gui::ListIconGadget(list, 5, 5, 590, 350, "Bezeichnung", 200,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Stufe", 60);
    gui::AddGadgetColumn(list, 2, "Gebühr", 82);
    gui::AddGadgetColumn(list, 3, "Vorlage", 180);
    gui::StringGadget(GAD_MAHN_CHOOSER_SUCHE, 5, 365, 200, 20, "");
    SetCueBanner(GAD_MAHN_CHOOSER_SUCHE, "Suchen ...");
    gui::ButtonGadget(GAD_CHOOSER_UEBERNEHMEN, 385, 365, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CHOOSER_ABBRECHEN, 495, 365, 100, 25, "Abbrechen");
    // The LEFT JOIN keeps levels that have no template, which an inner join would drop. After the
    // ID the columns follow the order of the list's columns, so both have to be changed together.
    // The highest rank comes first here, the reverse of the maintenance window.
    Db2List_Register(kChooserBinding,
                     "SELECT mahnstufen.ID, mahnstufen.bezeichnung, mahnstufen.rank, mahnstufen.gebuehr, "
                     "Dok_Archiv.datei_name FROM mahnstufen LEFT JOIN Dok_Archiv ON mahnstufen.vorlageID = "
                     "Dok_Archiv.ID ORDER BY mahnstufen.rank DESC, mahnstufen.ID DESC;",
                     list);
    // Runs on the query registered just above under the same binding, so the registration has to
    // come first.
    const int64_t result =
        Db2List_RunChooser(kChooserBinding, gDB, window, list, GAD_MAHN_CHOOSER_SUCHE, preselectedID, true);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}
