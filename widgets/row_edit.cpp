/*
 * Keeps a registry of lists and runs one edit dialog per call for a registered list. Registration
 * reads the columns into records; RowEdit_ShowDialog turns those records into gadgets, runs the
 * modal loop and clears the gadget numbers again afterwards. In between, the caller's save and
 * delete procedures reach the input through RowEdit_GetFieldText, which finds the gadgets through
 * the same record. Those procedures may register or unregister lists while the dialog is up, so
 * the loop looks its record up again before it relies on it.
 */
#include "widgets/row_edit.h"

#include <algorithm>
#include <utility>

#include "core/edit_window.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"

// A list keeps the address of a record when others are added or dropped, so a pointer from
// RowEdit_Find stays good until that very record is erased.
std::list<RowEditData> gRowEditList;

namespace {

constexpr int kLabelX = 10;
constexpr int kFieldX = 170;
constexpr int kRowStep = 25;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;
// Room for the labels left of the fields and the margins: window width = field width + 180.
constexpr int kChrome = 180;

// The division comes first and drops the remainder: a field width of 150 gives 37 * 2 = 74, not
// 75.
int EditorHeight(int64_t fieldWidth) { return (int)(fieldWidth / 4) * 2; }

// The dialog's layout as the fields are placed: where the buttons go.
int ButtonRowY(const RowEditData& r) {
    // These steps must match those in CreateFields, or the buttons land on the fields. Two plain
    // columns and one editor at field width 150 give 10 + 25 + 25 + (25 + 74 - 20) + 10 = 149.
    int y = 10;
    for (const RowEditColumnData& c : r.columns) {
        y += kRowStep;
        if (c.fieldType == ROWEDIT_FIELD_EDITOR) y += EditorHeight(r.fieldWidth) - 20;
    }
    return y + 10;
}

void CreateFields(RowEditData& r, int selectedRow) {
    // A selected row whose item data is 0 counts as a new entry too, so its cells are not read.
    const bool existing = r.rowID != 0;
    const int width = (int)r.fieldWidth;
    int y = 10;
    bool first = true;
    for (RowEditColumnData& c : r.columns) {
        const std::string cell = existing ? gui::GetGadgetItemText((int)r.list, selectedRow, (int)c.columnIndex) : "";
        c.labelGadget = gui::TextGadget(gui::ANY, kLabelX, y + 2, 150, 15, c.label);
        int grow = kRowStep;
        switch (c.fieldType) {
        case ROWEDIT_FIELD_BUTTON:
            c.fieldGadget = gui::ButtonGadget(gui::ANY, kFieldX, y, width, 20, cell);
            break;
        case ROWEDIT_FIELD_DATE:
            c.fieldGadget = gui::DateGadget(gui::ANY, kFieldX, y, width, 20, "%dd.%mm.%yyyy", 0);
            break;
        case ROWEDIT_FIELD_EDITOR: {
            const int height = EditorHeight(r.fieldWidth);
            c.fieldGadget = gui::EditorGadget(gui::ANY, kFieldX, y, width, height);
            if (existing) gui::SetGadgetText((int)c.fieldGadget, cell);
            // An editor 74 high moves the next field down by 25 + 74 - 20 = 79, which keeps the 5
            // px gap that the 20 px fields have.
            grow += height - 20;
            break;
        }
        default:
            c.fieldGadget = gui::StringGadget(gui::ANY, kFieldX, y, width, 20, cell);
            // Only a text field in the first column takes the focus here; a first column of
            // another type leaves it where it is.
            if (first) gui::SetActiveGadget((int)c.fieldGadget);
            break;
        }
        first = false;
        y += grow;
    }
}

// With the numbers at 0, RowEdit_GetFieldText answers "" and the next opening does not try to
// close a window that is already gone.
void ForgetDialog(RowEditData& r) {
    for (RowEditColumnData& c : r.columns) c.labelGadget = c.fieldGadget = 0;
    r.dialog = r.deleteButton = r.saveButton = r.cancelButton = 0;
}

}  // namespace

// The loop runs to the end on purpose: a later registration of the same list replaces the earlier
// match.
RowEditData* RowEdit_Find(int list) {
    RowEditData* found = nullptr;
    for (RowEditData& r : gRowEditList)
        if (r.list == list) found = &r;
    return found;
}

int RowEdit_Register(int list, const std::string& columnSpec, RowEditProc saveProc, RowEditProc deleteProc) {
    RowEditData r;
    r.list = list;
    r.columnSpec = columnSpec;
    r.saveProc = std::move(saveProc);
    r.deleteProc = std::move(deleteProc);
    // The dialog's parent is whichever window is active now, so register while the owner window is
    // the active one.
    r.window = gui::GetActiveWindow();
    r.columnCount = gui::GadgetKindOf(list) == gui::GK_LIST_ICON ? gui::CountGadgetColumns(list) : 0;
    r.fieldWidth = 100;
    for (int i = 0; i < r.columnCount; ++i) {
        // "|1|" names column 1 only: the bars keep "|12|" from naming it.
        if (columnSpec.find("|" + std::to_string(i) + "|") == std::string::npos) continue;
        RowEditColumnData c;
        c.title = gui::GetColumnTitle(list, i);
        c.label = c.title;
        c.columnIndex = i;
        c.width = gui::GetColumnWidth(list, i);
        // Every field gets the same width: columns of 80 and 140 give 140, columns of 60 and 80
        // stay at the floor of 100.
        r.fieldWidth = std::max(r.fieldWidth, c.width);
        r.columns.push_back(std::move(c));
    }
    gRowEditList.push_back(std::move(r));
    return 0;
}

int RowEdit_Unregister(int list) {
    std::erase_if(gRowEditList, [list](const RowEditData& r) { return r.list == list; });
    return 0;
}

int RowEdit_SetFieldType(int list, int column, int type) {
    RowEditData* r = RowEdit_Find(list);
    if (!r) return 0;
    for (RowEditColumnData& c : r->columns)
        if (c.columnIndex == column) c.fieldType = type;
    return 1;
}

int RowEdit_SetButtonCallback(int list, int column, RowEditButtonProc procedure) {
    RowEditData* r = RowEdit_Find(list);
    if (!r) return 0;
    for (RowEditColumnData& c : r->columns)
        if (c.columnIndex == column) c.buttonProc = procedure;
    return 1;
}

std::string RowEdit_GetFieldText(int list, int column) {
    RowEditData* r = RowEdit_Find(list);
    if (!r) return "";
    for (const RowEditColumnData& c : r->columns) {
        if (c.columnIndex != column) continue;
        // The number is 0 while no dialog is open, and the gadget may have gone with its window
        // before the record was cleared.
        if (!c.fieldGadget || !gui::IsGadget((int)c.fieldGadget)) return "";
        // Strings, editors, button captions and the date as shown alike.
        return gui::GetGadgetText((int)c.fieldGadget);
    }
    return "";
}

int RowEdit_ShowDialog(int list) {
    RowEditData* r = RowEdit_Find(list);
    if (!r) return 0;
    // A second opening for the same list replaces the first dialog. The first one's loop notices
    // that the record holds another dialog number and ends.
    if (r->dialog && gui::IsWindow((int)r->dialog)) gui::CloseWindow((int)r->dialog);

    const int selectedRow = gui::GadgetKindOf(list) == gui::GK_LIST_ICON ? (int)gui::GetGadgetState(list) : -1;
    r->rowID = selectedRow >= 0 ? gui::GetGadgetItemData(list, selectedRow) : 0;
    // A copy, because the record can be dropped or reused by a nested opening while this dialog
    // still needs its own row.
    const int64_t rowID = r->rowID;
    const bool canDelete = rowID != 0 && r->deleteProc;
    // The wider minimum makes room for three buttons: at 330 "Löschen" ends at x 110 and
    // "Speichern" starts at 115. A field width of 100 without deletion keeps the window at 280,
    // where "Speichern" at 65 covers the place of the hidden "Löschen".
    const int minimum = canDelete ? 330 : 225;
    int width;
    if (r->fieldWidth + kChrome < minimum) {
        r->fieldWidth = minimum - kChrome;   // kept for later openings
        width = minimum;
    } else {
        width = (int)r->fieldWidth + kChrome;
    }
    const int buttonY = ButtonRowY(*r);
    const int owner = gui::IsWindow((int)r->window) ? (int)r->window : -1;
    const int dialog = gui::OpenWindow(gui::ANY, 0, 0, width, buttonY + 30, rowID ? "Eintrag bearbeiten" : "Neuer Eintrag",
                                       gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, owner);
    r->dialog = dialog;
    CreateFields(*r, selectedRow);
    r->deleteButton = gui::ButtonGadget(gui::ANY, 10, buttonY, kButtonWidth, kButtonHeight, "Löschen");
    gui::HideGadget((int)r->deleteButton, !canDelete);
    r->saveButton = gui::ButtonGadget(gui::ANY, width - 215, buttonY, kButtonWidth, kButtonHeight, "Speichern");
    r->cancelButton = gui::ButtonGadget(gui::ANY, width - 110, buttonY, kButtonWidth, kButtonHeight, "Abbrechen");

    int result = 0;
    // The procedures may change the registry, so the record is looked up afresh each time.
    const auto stillOpen = [&] {
        // Assigns the outer r, so the code after a successful check works with a valid pointer. A
        // list registered again meanwhile yields the newer record, whose dialog number differs,
        // and counts as closed.
        r = RowEdit_Find(list);
        return r && r->dialog == dialog;
    };
    // The row's save with its checks: true when saved.
    const CloseQuestion question{(int)r->saveButton, "Der Eintrag", [&] {
        if (!stillOpen()) return false;
        // A refused date stops the save before the owner's procedure runs, and the dialog stays
        // open.
        for (const RowEditColumnData& c : r->columns)
            if (c.fieldType == ROWEDIT_FIELD_DATE && gui::RefuseTypedDate((int)c.fieldGadget, c.label)) return false;
        if (r->saveProc && r->saveProc(rowID) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(dialog, question, [&](int) {
        if (!stillOpen()) return false;
        const int gadget = gui::EventGadget();
        if (gadget == r->cancelButton) return false;
        // The loop goes on while this handler returns true, so a successful save has to be
        // negated.
        if (gadget == r->saveButton) return !question.save();
        if (gadget == r->deleteButton) {
            if (r->deleteProc && r->deleteProc(rowID) == 1) result = 1;
            return result == 0;
        }
        for (const RowEditColumnData& c : r->columns) {
            if (c.fieldGadget != gadget || c.fieldType != ROWEDIT_FIELD_BUTTON || !c.buttonProc) continue;
            // A copy keeps the callback alive if it unregisters the list and so destroys the
            // record that holds the original.
            RowEditButtonProc proc = c.buttonProc;
            std::optional<std::string> caption = proc(list, rowID, gui::GetGadgetText(gadget));
            if (caption && gui::IsGadget(gadget)) {
                gui::SetGadgetText(gadget, *caption);
                gui::NoteUserChange(dialog);
            }
            // Leaving the loop is required, not just quicker: after the callback the columns being
            // walked may no longer exist.
            break;
        }
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    r = RowEdit_Find(list);
    // Only this dialog's numbers are cleared; if a nested opening has put its own dialog into the
    // record, they stay.
    if (r && r->dialog == dialog) ForgetDialog(*r);
    if (gui::IsWindow(dialog)) gui::CloseWindow(dialog);
    return result;
}
