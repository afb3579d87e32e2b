/*
 * Makes a multi-column list sortable by its header and editable in place. ListEdit_Enable copies
 * the gadget's rows into an entry and creates two hidden editors, which are laid over a cell on a
 * double click. Edits go to the gadget and the copy together, and a sort orders the copy and
 * rebuilds the gadget from it. Row numbers must therefore mean the same row in both: after the
 * list has been filled or changed in another way, ListEdit_ReadRows has to run before the next
 * sort.
 */
#include "widgets/list_edit_sort.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <QTableView>
#include <algorithm>
#include <cstdlib>

#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/text/text.h"

// Rows, column flags and sort settings, keyed by the list number as decimal text; the records
// below hold the editors and the state of a running edit. ListEdit_Enable fills both and
// ListEdit_Disable empties both.
std::map<std::string, ListEditEntry> gListEditFlagMap;
std::map<int, ListEditRecord> gListEditRecords;

namespace {

std::map<int, std::vector<QMetaObject::Connection>> gScrollLinks;
// The watcher is a child of the list's viewport and may be destroyed with it; the QPointer then
// turns null instead of dangling.
std::map<int, QPointer<QObject>> gMouseWatchers;

// Null for a list that is not enabled. The pointer is good until ListEdit_Disable erases the
// entry.
ListEditEntry* EntryOf(int list) {
    auto it = gListEditFlagMap.find(std::to_string(list));
    return it == gListEditFlagMap.end() ? nullptr : &it->second;
}

ListEditRecord* RecordOf(int list) {
    auto it = gListEditRecords.find(list);
    return it == gListEditRecords.end() ? nullptr : &it->second;
}

// Editor events carry the editor's gadget number, so the record is found through either of its two
// editors.
ListEditRecord* RecordOfEditor(int gadget) {
    for (auto& [list, r] : gListEditRecords)
        if (r.editGadget == gadget || r.comboGadget == gadget) return &r;
    return nullptr;
}

int32_t ColumnFlags(const ListEditEntry& entry, int column) {
    auto it = entry.columnFlags.find(std::to_string(column));
    // A column without flags counts as 0: sortable as text and edited in the text field.
    return it == entry.columnFlags.end() ? 0 : it->second;
}

std::string CellOf(const ListEditRow& row, int column) {
    // Rows may hold fewer cells than the list has columns; a missing one reads as empty.
    return column >= 0 && column < (int)row.cells.size() ? row.cells[column] : std::string();
}

// Goes through QString so that letters beyond ASCII are lowered too, which a bytewise conversion
// of UTF-8 would not do.
std::string Lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

// The first n characters (not bytes) of a UTF-8 text.
std::string FirstCharacters(const std::string& text, int n) {
    QString q = QString::fromStdString(text);
    return q.left(n).toStdString();
}

std::string KeyNumberText(int64_t keyNumber) {
    std::string digits = std::to_string(keyNumber);
    if (digits.size() >= 4) return digits.substr(0, 4);
    // Leading zeros make text order agree with number order: 7 becomes "0007" and sorts before
    // "0042".
    return std::string(4 - digits.size(), '0') + digits;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement is not replaced again. The
    // text searched for must not be empty.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

QTableView* TableOf(int list) {
    if (gui::GadgetKindOf(list) != gui::GK_LIST_ICON) return nullptr;
    return qobject_cast<QTableView*>(gui::QtWidgetOfGadget(list));
}

// Enter, Esc and the loss of the focus reach the editors' bound handlers as their gadget events.
class EditorKeys final : public QObject {
public:
    // The widget owns the filter, so it goes when the editor gadget's widget is destroyed.
    EditorKeys(int gadget, QObject* parent) : QObject(parent), gadget_(gadget) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        int vk = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ? gui::VK_RETURN
                 : k->key() == Qt::Key_Escape                             ? gui::VK_ESCAPE
                                                                          : 0;
        if (!vk) return false;
        // Posted, not called directly, so the edit ends later from the event queue and not inside
        // the widget's own key handling. Returning true keeps the key from the widget.
        gui::PostEvent(gui::EVENT_GADGET, gui::GadgetWindow(gadget_), gadget_, gui::ET_KEY_DOWN, vk);
        return true;
    }

private:
    int gadget_;
};

// The list remembers where the mouse was last, as the double click then edits the cell there.
class ListMouse final : public QObject {
public:
    ListMouse(int list, QObject* parent) : QObject(parent), list_(list) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonPress) return false;
        auto it = gListEditRecords.find(list_);
        // While an edit is open the position stays at the cell that was double-clicked.
        if (it == gListEditRecords.end() || it->second.editing) return false;
        // The filter sits on the viewport, so these are viewport coordinates, the kind indexAt in
        // OpenEditor expects. The event is only observed and goes on to the list.
        QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        it->second.mouseX = p.x();
        it->second.mouseY = p.y();
        return false;
    }

private:
    int list_;
};

void WatchEditorKeys(int gadget) {
    QWidget* w = gui::QtWidgetOfGadget(gadget);
    if (!w) return;
    auto* filter = new EditorKeys(gadget, w);
    w->installEventFilter(filter);
    // An editable combo box has a line edit of its own; with the filter on both, a key is caught
    // whichever of them receives it.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) combo->lineEdit()->installEventFilter(filter);
}

// Commits an open text-field edit only. During an edit in the combo box the text field is hidden,
// so the combo box stays open.
void EndTextEdit(int list) {
    if (ListEditRecord* r = RecordOf(list); r && r->editing && !gui::IsGadgetHidden(r->editGadget))
        ListEdit_CommitEdit(list);
}

void HeaderClick(int list, int column) {
    ListEditEntry* entry = EntryOf(list);
    ListEditRecord* r = RecordOf(list);
    if (!entry || !r || (ColumnFlags(*entry, column) & LISTEDIT_COL_NO_SORT)) return;
    int32_t direction;
    // A click on the column already sorted ascending turns it to descending. Any other click, on a
    // new column or on a descending one, sorts ascending.
    if (r->sortArrowColumn == column && r->sortArrowDown) {
        r->sortArrowDown = 0;
        direction = LISTEDIT_SORT_DESCENDING;
    } else {
        r->sortArrowDown = 1;
        direction = LISTEDIT_SORT_ASCENDING;
    }
    r->sortArrowColumn = column;
    if (QTableView* table = TableOf(list)) {
        table->horizontalHeader()->setSortIndicatorShown(true);
        table->horizontalHeader()->setSortIndicator(column, r->sortArrowDown ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // Only the direction is exchanged; the other sort flags given to ListEdit_Enable still apply.
    int32_t flags = (entry->sortFlags & ~(LISTEDIT_SORT_ASCENDING | LISTEDIT_SORT_DESCENDING)) | direction;
    ListEdit_SortColumn(list, column, flags);
}

void OpenEditor(int list) {
    ListEditEntry* entry = EntryOf(list);
    ListEditRecord* r = RecordOf(list);
    QTableView* table = TableOf(list);
    if (!entry || !r || !table) return;
    // Invalid when the mouse was last over an area without a cell, such as below the last row; no
    // editor opens then.
    QModelIndex under = table->indexAt(QPoint(r->mouseX, r->mouseY));
    if (!under.isValid()) return;
    int row = under.row(), column = under.column();
    int32_t flags = ColumnFlags(*entry, column);
    if (flags & LISTEDIT_COL_NO_EDIT) return;

    // The cell's rectangle in the coordinates of the list's parent, where the editors lie.
    QRect cell = table->visualRect(table->model()->index(row, column));
    // The viewport begins below the header, so mapping to the table adds the header's height. With
    // a list at 10, 50, a 24 pixel header and no frame, a cell at 100, 40 gives an editor at 111,
    // 114.
    QPoint topLeft = table->viewport()->mapTo(table, cell.topLeft());
    int x = gui::GadgetX(list) + topLeft.x() + 1;
    int y = gui::GadgetY(list) + topLeft.y();
    // One less than the cell, because the editor starts one pixel further right; the right edges
    // still meet.
    int width = cell.width() - 1;
    int height = cell.height();

    // The commit writes to this cell, wherever the mouse is by then.
    r->editRow = row;
    r->editColumn = column;
    r->cellText = gui::GetGadgetItemText(list, row, column);
    int editor;
    // Compared as a whole value, not as a bit: the combo box opens only for a column that has this
    // flag alone.
    if (flags == LISTEDIT_COL_COMBO) {
        editor = r->comboGadget;
        gui::ResizeGadget(editor, x, y, width, height + 5);
        // Runs at each opening and before the cell's text is set below, so filling the combo box
        // does not overwrite that text.
        if (r->comboProc) r->comboProc(editor);
    } else {
        editor = r->editGadget;
        gui::ResizeGadget(editor, x, y, width, height);
    }
    gui::SetGadgetText(editor, r->cellText);
    gui::HideGadget(editor, false);
    // The editor lies beside the list in the same parent and has to be lifted above it to be seen.
    if (QWidget* w = gui::QtWidgetOfGadget(editor)) w->raise();
    gui::SetActiveGadget(editor);
    // Set last, when the editor already has the focus; until then a commit returns at once.
    r->editing = 1;
}

int Commit(int list, bool combo) {
    ListEditRecord* r = RecordOf(list);
    if (!r || !r->editing) return 0;
    // Cleared before the editor is hidden. Hiding can take the focus away, and the commit that
    // this event asks for then finds nothing to do, so the change is reported once.
    r->editing = 0;
    int editor = combo ? r->comboGadget : r->editGadget;
    int row = r->editRow, column = r->editColumn;
    // Stored before the change procedure runs, so the procedure reads the new text from the list.
    // It is called even when the text stayed the same.
    ListEdit_SetCellText(list, row, gui::GetGadgetText(editor), column);
    gui::HideGadget(editor, true);
    if (r->changeProc) {
        auto change = r->changeProc;   // the procedure may disable the list
        change(list, row, column);
    }
    return 0;
}

void EditorEvent(bool combo) {
    const gui::Event& ev = gui::CurrentEvent();
    ListEditRecord* r = RecordOfEditor(ev.gadget);
    if (!r) return;
    int list = r->list;
    if (ev.type == gui::ET_KEY_DOWN && ev.data == gui::VK_RETURN) {
        Commit(list, combo);
    } else if (ev.type == gui::ET_KEY_DOWN && ev.data == gui::VK_ESCAPE) {
        // Cleared first, so the loss of focus that follows the hiding does not commit. The cell
        // still has its old text, as typing changes only the editor.
        r->editing = 0;
        gui::HideGadget(ev.gadget, true);
        gui::SetActiveGadget(list);
    } else if (ev.type == gui::ET_LOST_FOCUS) {
        Commit(list, combo);
    }
}

}  // namespace

int ListEdit_SetColumnAlign(int list, int column, int64_t align) {
    // Only the low 32 bits count, and a value that is neither right nor centre aligns left.
    int32_t low = (int32_t)(uint32_t)(align & 0xFFFFFFFF);
    int qtAlign = low == LISTEDIT_ALIGN_RIGHT ? gui::ALIGN_RIGHT : low == LISTEDIT_ALIGN_CENTER ? gui::ALIGN_CENTER : gui::ALIGN_LEFT;
    gui::SetColumnAlign(list, column, qtAlign);
    return 0;
}

std::string ListEdit_FoldUmlauts(const std::string& text, int64_t mode) {
    // Mode 1 drops the dots, "Müller" to "Muller"; mode 0 writes them out, "Mueller". Both turn
    // "ß" into "ss", and another mode leaves the text as it is.
    if (mode != 0 && mode != 1) return text;
    std::string out = text;
    static const char* kFrom[] = {"Ä", "Ö", "Ü", "ä", "ö", "ü", "ß"};
    static const char* kShort[] = {"A", "O", "U", "a", "o", "u", "ss"};
    static const char* kLong[] = {"Ae", "Oe", "Ue", "ae", "oe", "ue", "ss"};
    for (int i = 0; i < 7; ++i) ReplaceAll(out, kFrom[i], mode == 1 ? kShort[i] : kLong[i]);
    return out;
}

std::string ListEdit_StringSortKey(const std::string& cell, int64_t foldMode, int32_t flags, int64_t keyNumber) {
    if (flags & LISTEDIT_SORT_KEYNUMBER) return KeyNumberText(keyNumber);
    // Folded before it is cut to four characters, so written-out umlauts count: "Müller" gives
    // "muel" in mode 0 and "mull" in mode 1. "Schmidt" and "Schmitz" both give "schm" and keep
    // their present order.
    std::string key = ListEdit_FoldUmlauts(cell, foldMode);
    if (!(flags & LISTEDIT_SORT_CASE)) key = Lower(key);
    return FirstCharacters(key, 4);
}

// Keys are stored in the rows before sorting, so the comparisons do not build them again. With
// LISTEDIT_SORT_KEYNUMBER the key is the row's position when it was read, which brings back that
// order.
int ListEdit_PrepareStringKeys(ListEditEntry& entry, int column, int32_t flags) {
    for (ListEditRow& row : entry.rows)
        row.stringKey = ListEdit_StringSortKey(CellOf(row, column), entry.foldMode, flags, row.keyNumber);
    return 0;
}

int ListEdit_PrepareIntegerKeys(ListEditEntry& entry, int column, int32_t flags) {
    // Reads the leading digits only: "12 kg" counts as 12, and an empty or non-numeric cell as 0.
    for (ListEditRow& row : entry.rows)
        row.integerKey = (flags & LISTEDIT_SORT_KEYNUMBER) ? row.keyNumber : std::strtoll(CellOf(row, column).c_str(), nullptr, 10);
    return 0;
}

int ListEdit_PrepareFloatKeys(ListEditEntry& entry, int column, int32_t flags) {
    for (ListEditRow& row : entry.rows) {
        if (flags & LISTEDIT_SORT_KEYNUMBER) {
            row.floatKey = (float)row.keyNumber;
            continue;
        }
        std::string cell = CellOf(row, column);
        // A decimal comma becomes a point before the number is read: "3,75" turns into "3.75".
        std::replace(cell.begin(), cell.end(), ',', '.');
        row.floatKey = static_cast<float>(txt::LeadingNumber(cell));
    }
    return 0;
}

int ListEdit_PrepareDataKeys(ListEditEntry& entry, int column, int32_t flags) {
    // The name under which ListEdit_SetRowDataField stored the value: "D" for column -1, otherwise
    // the column number as text, such as "2".
    const std::string name = column == -1 ? "D" : std::to_string(column);
    for (ListEditRow& row : entry.rows) {
        if (flags & LISTEDIT_SORT_KEYNUMBER) {
            row.stringKey = KeyNumberText(row.keyNumber);
            continue;
        }
        auto it = row.dataTable.find(name);
        // A row without this field gets an empty key and so comes first in ascending order. Unlike
        // cell keys, these are not cut to four characters.
        std::string key = it == row.dataTable.end() ? std::string() : it->second;
        row.stringKey = (flags & LISTEDIT_SORT_CASE) ? key : Lower(key);
    }
    return 0;
}

int ListEdit_SortColumn(int list, int column, int32_t flags) {
    ListEditEntry* entry = EntryOf(list);
    if (!entry || entry->rows.empty()) return 0;
    int32_t columnFlags = ColumnFlags(*entry, column);
    std::vector<ListEditRow>& rows = entry->rows;
    const bool descending = flags & LISTEDIT_SORT_DESCENDING;
    // Descending swaps the operands instead of reversing the result, so with the stable sort equal
    // rows keep their order in both directions.
    auto order = [descending](const auto& a, const auto& b) { return descending ? b < a : a < b; };
    // The column's type decides first, integer before decimal; LISTEDIT_SORT_DATA has an effect
    // only on a column with neither flag.
    if (columnFlags & LISTEDIT_COL_INTEGER) {
        ListEdit_PrepareIntegerKeys(*entry, column, flags);
        std::stable_sort(rows.begin(), rows.end(), [&](const ListEditRow& a, const ListEditRow& b) { return order(a.integerKey, b.integerKey); });
    } else if (columnFlags & LISTEDIT_COL_DECIMAL) {
        ListEdit_PrepareFloatKeys(*entry, column, flags);
        std::stable_sort(rows.begin(), rows.end(), [&](const ListEditRow& a, const ListEditRow& b) { return order(a.floatKey, b.floatKey); });
    } else {
        if (flags & LISTEDIT_SORT_DATA) ListEdit_PrepareDataKeys(*entry, column, flags);
        else ListEdit_PrepareStringKeys(*entry, column, flags);
        std::stable_sort(rows.begin(), rows.end(), [&](const ListEditRow& a, const ListEditRow& b) { return order(a.stringKey, b.stringKey); });
    }
    // The gadget is rebuilt from the copy, with the item data moving along with its row. Cells and
    // item data are what is written back.
    gui::ClearGadgetItems(list);
    for (const ListEditRow& row : rows) {
        int added = gui::AddGadgetRow(list, -1, row.cells);
        gui::SetGadgetItemData(list, added, row.itemData);
    }
    return 0;
}

int ListEdit_SetCellText(int list, int row, const std::string& text, int column) {
    // The gadget is written even for a list that is not enabled. The copy follows, as the next
    // sort would otherwise bring the old text back.
    gui::SetGadgetItemText(list, row, text, column);
    ListEditEntry* entry = EntryOf(list);
    if (!entry || row < 0 || row >= (int)entry->rows.size() || column < 0) return 0;
    std::vector<std::string>& cells = entry->rows[row].cells;
    // Fills the gap with empty cells: writing column 4 of a row with two cells makes it five cells
    // long.
    if ((int)cells.size() <= column) cells.resize(column + 1);
    cells[column] = text;
    return 0;
}

int ListEdit_CommitEdit(int list) { return Commit(list, false); }
int ListEdit_CommitCombo(int list) { return Commit(list, true); }

void ListEdit_ListProc() {
    const gui::Event& ev = gui::CurrentEvent();
    int list = ev.gadget;
    if (!RecordOf(list)) return;
    switch (ev.type) {
    case gui::ET_LEFT_DOUBLE_CLICK:
        // Must come before the new editor opens, which overwrites the row and column the pending
        // commit needs.
        EndTextEdit(list);
        OpenEditor(list);
        break;
    case gui::ET_LEFT_CLICK:
    case gui::ET_RIGHT_CLICK:
        EndTextEdit(list);
        break;
    case gui::ET_COLUMN_CLICK:
    case gui::ET_HEADER_RIGHT_CLICK:
        // Committed before the sort, as the remembered row number would belong to another row
        // afterwards.
        EndTextEdit(list);
        if (ev.type == gui::ET_COLUMN_CLICK) HeaderClick(list, (int)ev.data);
        break;
    default:
        break;
    }
}

void ListEdit_EditProc() { EditorEvent(false); }
void ListEdit_ComboProc() { EditorEvent(true); }

int ListEdit_ReadRows(int list) {
    ListEditEntry* entry = EntryOf(list);
    if (!entry) return 0;
    // Rows are built anew, so fields set with ListEdit_SetRowDataField are lost and must be set
    // again after this call.
    entry->rows.clear();
    const int columns = gui::CountGadgetColumns(list);
    const int count = gui::CountGadgetItems(list);
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> cells;
        for (int c = 0; c < columns; ++c) cells.push_back(gui::GetGadgetItemText(list, i, c));
        ListEditRow row;
        // The present position in the gadget, numbered from 0; later sorts leave it unchanged.
        row.keyNumber = i;
        row.itemData = gui::GetGadgetItemData(list, i);
        row.cells = std::move(cells);
        entry->rows.push_back(std::move(row));
    }
    return 0;
}

int ListEdit_SetRowDataField(int list, int row, const std::string& name, const std::string& value) {
    ListEditEntry* entry = EntryOf(list);
    if (!entry || row < 0 || row >= (int)entry->rows.size()) return 0;
    // The row is addressed by its present position, which a sort changes; the stored field then
    // travels with the row.
    entry->rows[row].dataTable[name] = value;
    return 0;
}

int ListEdit_SetColumnFlags(int list, int column, int32_t flags) {
    // Replaces the column's former flags. Without an entry the call does nothing, so it has to
    // follow ListEdit_Enable, which starts with an empty entry.
    if (ListEditEntry* entry = EntryOf(list)) entry->columnFlags[std::to_string(column)] = flags;
    return 0;
}

int ListEdit_Enable(int list, int64_t foldMode, int32_t sortFlags) {
    if (gui::GadgetKindOf(list) != gui::GK_LIST_ICON) return 0;
    // Enabling a list again first removes the earlier editors, bindings and links, and with them
    // its column flags.
    ListEdit_Disable(list);
    ListEditEntry& entry = gListEditFlagMap[std::to_string(list)];
    entry.foldMode = foldMode;
    entry.sortFlags = sortFlags;
    ListEdit_ReadRows(list);

    ListEditRecord record;
    record.list = list;
    // The size is a placeholder; OpenEditor fits the editor to the cell before showing it.
    record.editGadget = gui::StringGadget(gui::ANY, 0, 0, 10, 10, "");
    record.comboGadget = gui::ComboBoxGadget(gui::ANY, 0, 0, 10, 10, gui::COMBO_EDITABLE);
    gui::HideGadget(record.editGadget, true);
    gui::HideGadget(record.comboGadget, true);
    WatchEditorKeys(record.editGadget);
    WatchEditorKeys(record.comboGadget);
    gui::BindGadgetEvent(list, ListEdit_ListProc);
    gui::BindGadgetEvent(record.editGadget, ListEdit_EditProc);
    gui::BindGadgetEvent(record.comboGadget, ListEdit_ComboProc);
    if (QTableView* table = TableOf(list)) {
        // A scroll ends an open text-field edit like a click does.
        auto end = [list](int) { EndTextEdit(list); };
        // Without tracking, Qt reports mouse moves only while a button is held down.
        table->viewport()->setMouseTracking(true);
        auto* watcher = new ListMouse(list, table->viewport());
        table->viewport()->installEventFilter(watcher);
        gMouseWatchers[list] = watcher;
        gScrollLinks[list] = {QObject::connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, table, end),
                              QObject::connect(table->verticalScrollBar(), &QScrollBar::valueChanged, table, end)};
    }
    // Stored at the end, so an event arriving during the setup finds no record and is ignored.
    gListEditRecords[list] = std::move(record);
    return 0;
}

int ListEdit_Disable(int list) {
    ListEditRecord* r = RecordOf(list);
    if (r) {
        gui::UnbindGadgetEvent(list);
        for (int editor : {r->editGadget, r->comboGadget}) {
            gui::UnbindGadgetEvent(editor);
            // The editors may already have gone with their window, so the kind is asked before
            // freeing.
            if (gui::GadgetKindOf(editor) != gui::GK_NONE) gui::FreeGadget(editor);
        }
        // The connections belong to the table, which lives on; left in place they would add up
        // with those of a later ListEdit_Enable.
        for (const QMetaObject::Connection& link : gScrollLinks[list]) QObject::disconnect(link);
        gScrollLinks.erase(list);
        // Null when the viewport has already destroyed the watcher; deleting it otherwise also
        // takes it off the viewport as event filter.
        if (QObject* watcher = gMouseWatchers[list]) delete watcher;
        gMouseWatchers.erase(list);
        gListEditRecords.erase(list);
    }
    // Stands outside the check, so an entry without a record is removed too.
    gListEditFlagMap.erase(std::to_string(list));
    return 0;
}
