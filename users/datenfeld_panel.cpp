// The "Eigene Felder" panel of the edit windows: one label and editor per definition of the kind.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "users/datenfelder.h"

// Builds a scrollable panel of user-defined fields inside an edit window and writes its contents
// to the database with the record. gDatenfeldPanelList holds at most one panel per window;
// building replaces a window's entry and freeing removes it. Each field remembers the content it
// first showed, the record that content came from and the value row it belongs to, and saving uses
// these to skip untouched fields and to choose between update and insert. Saving needs the
// record's ID, so a new record has to be inserted first.
std::vector<DatenfeldPanelData> gDatenfeldPanelList;

namespace {

// Used for building and for scrolling alike; both have to agree, or rows would jump at the first
// scroll.
constexpr int ROW_HEIGHT = 20;
constexpr int LABEL_WIDTH = 160;
constexpr int SCROLL_BAR_WIDTH = 15;

// The window being built holds the gadget list: one opened just now is not active yet, and taking
// the active one would drop the panel of the window it was opened from.
int PanelWindow() {
    const int building = gui::CurrentGadgetListWindow();
    return building >= 0 ? building : gui::GetActiveWindow();
}

// Gives the value in its stored form: a number goes through TextToInt, a date becomes its ISO
// number or "0" when none is set, and text loses its outer spaces.
std::string EditorValue(const DatenfeldPanelFieldData& field) {
    if (field.dfTyp == DFTYP_ZAHL) return std::to_string(TextToInt(gui::GetGadgetText(field.editor)));
    if (field.dfTyp == DFTYP_DATUM) {
        const int64_t date = gui::GetGadgetState(field.editor);
        return date == 0 ? "0" : std::to_string(mISODate_FromDate(date));
    }
    return TrimSpaces(gui::GetGadgetText(field.editor));
}

// What the editor shows, as it shows it: the text, or the date with its check box.
std::string EditorContent(const DatenfeldPanelFieldData& field) {
    if (field.dfTyp == DFTYP_DATUM) return std::to_string(gui::GetGadgetState(field.editor));
    return gui::GetGadgetText(field.editor);
}

std::string FieldName(const DatenfeldPanelFieldData& field) {
    for (const DatenfeldDefData& def : gDatenfeldDefList)
        if (def.ID == field.dfID) return def.dfName;
    return "";
}

// The ID of the record's value row of that field, 0 when it has none; -1 when the query failed.
int64_t StoredValueID(int64_t dfID, int64_t recordID) {
    // Should several rows exist for the same field and record, the one with the lowest ID is
    // taken.
    if (!DB_Query(gDB, "SELECT ID FROM datenfelder_data WHERE dfID=? AND fID=? ORDER BY ID LIMIT 1;", {dfID, recordID}))
        return -1;
    int64_t id = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : 0;
    // A failure while fetching looks like a missing row and would otherwise lead to a second
    // insert.
    if (DB_QueryFailed(gDB)) id = -1;
    DB_Finish(gDB);
    return id;
}

// Returns false only for database errors; a field that needs no write counts as success.
bool WriteField(DatenfeldPanelFieldData& field, int64_t recordID) {
    const bool untouched = EditorContent(field) == field.shownContent;
    // The editor still shows what was loaded for this very record, so its row already holds the
    // value.
    if (untouched && field.shownRecordID == recordID) return true;
    // A field nobody typed into gets no row; one written by an earlier save of this window is updated.
    if (untouched && field.shownRecordID == 0) {
        const int64_t stored = StoredValueID(field.dfID, recordID);
        // No row means nothing to write and counts as success; -1 is passed on as failure. For a
        // new record saved as ID 12 with the field left empty, the lookup gives 0 and no row is
        // created.
        if (stored <= 0) return stored == 0;
        field.valueID = stored;
        field.valueRecordID = recordID;
    }
    // The remembered row ID is valid for one record only. When the panel is saved under another
    // record, the row is looked up again.
    if (field.valueRecordID != recordID) {
        const int64_t stored = StoredValueID(field.dfID, recordID);
        if (stored < 0) return false;
        field.valueID = stored;
        field.valueRecordID = recordID;
    }
    const std::string value = EditorValue(field);
    if (field.valueID != 0) {
        // Addresses the row by field and record, not by its ID, so duplicate rows all receive the
        // same value.
        if (!DB_Update(gDB, "UPDATE datenfelder_data SET dfValue=? WHERE dfID=? AND fID=?;",
                       {value, field.dfID, recordID}))
            return false;
        // The remembered row may have gone with a rolled-back save of the record: then it is written anew.
        if (DB_ChangedRows(gDB) > 0) return true;
    }
    if (!DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (?, ?, ?);",
                   {field.dfID, recordID, value}))
        return false;
    // Remembered so that the next save from this window updates the row instead of inserting
    // another.
    field.valueID = DB_LastInsertID(gDB);
    return true;
}

}  // namespace

int CreateDatenfeldPanel(int kind, int64_t recordID, int x, int y, int width, int height) {
    BuildDatenfeldPanel(kind, recordID, x, y, width, height);
    return 1;
}

// Adds one row per definition of the given kind, in the order of gDatenfeldDefList. A recordID of
// 0 or less gives empty editors. The window is determined first, since it identifies the panel
// when it is replaced or freed.
int BuildDatenfeldPanel(int kind, int64_t recordID, int x, int y, int width, int height) {
    const int window = PanelWindow();
    FreeDatenfeldPanel(window);
    DatenfeldPanelData panel;
    panel.window = window;
    panel.kind = kind;
    panel.container = gui::ContainerGadget(gui::ANY, x, y, width, height, gui::CONT_BORDERLESS);
    gui::SetGadgetColor(panel.container, gui::COLOR_BACK, gui::RGB(255, 255, 255));
    // Labels and editors go into the container until CloseGadgetList. The scroll bar is created
    // after that, because it stands beside the container and must not move with its contents.
    gui::OpenGadgetList(panel.container);
    int top = 0;
    for (const DatenfeldDefData& def : gDatenfeldDefList) {
        if (def.dfRef != kind) continue;
        DatenfeldPanelFieldData field;
        field.dfTyp = def.dfTyp;
        field.dfID = def.ID;
        field.label = gui::TextGadget(gui::ANY, 0, top + 2, LABEL_WIDTH, 15, " " + def.dfName + ":");
        gui::SetGadgetColor(field.label, gui::COLOR_BACK, gui::RGB(255, 255, 255));
        if (def.dfTyp == DFTYP_DATUM) {
            field.editor = gui::DateGadget(gui::ANY, LABEL_WIDTH, top, width - LABEL_WIDTH, ROW_HEIGHT, "%dd.%mm.%yyyy",
                                           clk::Now(), gui::DATE_CHECKBOX);
            // The gadget is created with the current time; state 0 clears the box, so an untouched
            // field does not count as today's date.
            gui::SetGadgetState(field.editor, 0);
        } else {
            field.editor = gui::StringGadget(gui::ANY, LABEL_WIDTH, top, width - LABEL_WIDTH, ROW_HEIGHT, "",
                                             def.dfTyp == DFTYP_ZAHL ? gui::STR_NUMERIC : 0u);
        }
        // Kept for fields without a stored value. It is read from the gadget, so a later
        // comparison sees the same form.
        field.shownContent = EditorContent(field);
        if (recordID > 0)
            if (const DatenfeldWertData* wert = FindDatenfeldWert(def.ID, recordID)) {
                field.valueID = wert->ID;
                field.valueRecordID = recordID;
                if (def.dfTyp == DFTYP_DATUM) {
                    const int64_t date = TextToInt(wert->dfValue);
                    // A stored "0" leaves the box unticked.
                    if (date > 0) gui::SetGadgetState(field.editor, mISODate_ToDate(date));
                } else {
                    gui::SetGadgetText(field.editor, wert->dfValue);
                }
                field.shownRecordID = recordID;
                // Taken again after filling, so a loaded value does not count as a change by the
                // user.
                field.shownContent = EditorContent(field);
            }
        panel.fields.push_back(field);
        top += ROW_HEIGHT;
    }
    gui::CloseGadgetList();
    panel.totalHeight = top;
    // With rows of 20, 16 fields fill a height of 320 exactly and get no bar; 20 fields give a
    // range of 400 with a page of 320.
    if (top > height) {
        panel.scrollBar = gui::ScrollBarGadget(gui::ANY, x + width, y, SCROLL_BAR_WIDTH, height, 0, top, height,
                                               gui::SB_VERTICAL);
        gui::BindGadgetEvent(panel.scrollBar, ScrollDatenfeldPanel);
    }
    gDatenfeldPanelList.push_back(std::move(panel));
    return 0;
}

// Bound to the scroll bar of each panel that has one; the gadget number of the event tells which
// panel to move.
void ScrollDatenfeldPanel() {
    const int bar = gui::EventGadget();
    for (DatenfeldPanelData& panel : gDatenfeldPanelList) {
        if (panel.scrollBar == 0 || panel.scrollBar != bar) continue;
        panel.scrollPos = static_cast<int>(gui::GetGadgetState(bar));
        // At position 40 the first row moves to -40 and the third to 0.
        int y = -panel.scrollPos;
        for (const DatenfeldPanelFieldData& field : panel.fields) {
            gui::ResizeGadget(field.label, gui::IGNORE, y, gui::IGNORE, gui::IGNORE);
            gui::ResizeGadget(field.editor, gui::IGNORE, y, gui::IGNORE, gui::IGNORE);
            y += ROW_HEIGHT;
        }
    }
}

// Returns 1 when the fields are stored and also when no panel of this kind is open. Only the first
// panel of the kind is saved. It returns 0 for a record without an ID, a refused date or a
// database error.
int SaveDatenfeldPanel(int kind, int64_t recordID) {
    if (recordID < 1) return 0;
    for (DatenfeldPanelData& panel : gDatenfeldPanelList) {
        if (panel.kind != kind) continue;
        // Checks the dates before the savepoint opens, so a refused one leaves no field written.
        for (const DatenfeldPanelFieldData& field : panel.fields)
            if (field.dfTyp == DFTYP_DATUM && gui::RefuseTypedDate(field.editor, FieldName(field))) return 0;
        // Nested in the caller's transaction when one runs, so that its save can be undone as a whole.
        bool written = DB_BeginSavepoint(gDB, "datenfelder_speichern");
        for (DatenfeldPanelFieldData& field : panel.fields) {
            if (!written) break;
            written = WriteField(field, recordID);
        }
        // Releases only when each field succeeded; a failed release is treated like a failed write
        // and rolled back.
        if (written) written = DB_ReleaseSavepoint(gDB, "datenfelder_speichern");
        if (!written) {
            DB_RollbackSavepoint(gDB, "datenfelder_speichern");
            gui::MessageRequester("DB Fehler",
                                  "Der Eintrag für das Datenfeld konnte nicht gespeichert werden!\r\r" + DB_ErrorText(),
                                  gui::MB_ICONERROR);
            return 0;
        }
        break;
    }
    return 1;
}

// Completes a save whose savepoint the caller has opened under the given name, and ends that
// savepoint on every path. On false the record is rolled back together with its fields. The text
// in failText is used only when the release fails, as SaveDatenfeldPanel shows its own database
// errors.
bool FinishSaveWithDatenfelder(int kind, int64_t recordID, const char* savepoint, const std::string& failText) {
    if (gDatenfeldRefUsed[kind] == 1 && !SaveDatenfeldPanel(kind, recordID)) {
        DB_RollbackSavepoint(gDB, savepoint);
        return false;
    }
    if (!DB_ReleaseSavepoint(gDB, savepoint)) {
        DB_RollbackSavepoint(gDB, savepoint);
        DB_ShowError(failText);
        return false;
    }
    return true;
}

int FreeDatenfeldPanel(int window) {
    // Unbinds before the entries are erased, because the scroll bar's number is lost with them.
    // The bar may already be gone with its window, hence the IsGadget check.
    for (const DatenfeldPanelData& panel : gDatenfeldPanelList)
        if (panel.window == window && panel.scrollBar != 0 && gui::IsGadget(panel.scrollBar))
            gui::UnbindGadgetEvent(panel.scrollBar);
    gDatenfeldPanelList.erase(std::remove_if(gDatenfeldPanelList.begin(), gDatenfeldPanelList.end(),
                                             [window](const DatenfeldPanelData& p) { return p.window == window; }),
                              gDatenfeldPanelList.end());
    return 0;
}

// Returns the number of the new window, or 0 when it could not be opened. The window is created
// invisible and no event loop runs here, so showing and running it is left to the caller.
int ShowDatenfeldWindow(int kind, int64_t recordID) {
    const int parent = DialogOwnerWindow();
    const int window = gui::OpenWindow(gui::ANY, gui::IGNORE, gui::IGNORE, 400, 340, "Datenfelder",
                                       gui::WF_INVISIBLE | gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL |
                                           gui::WF_WINDOW_CENTERED,
                                       parent);
    if (!gui::IsWindow(window)) return 0;
    CreateDatenfeldPanel(kind, recordID, 10, 10, 380, 320);
    return window;
}
