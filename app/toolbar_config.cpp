/*
 * Keeps the order and visibility of a toolbar's entries in the text file menubar.dat and lets the
 * user change them in a modal window. Loading turns the file into gToolbarConfig, and applying
 * moves and hides the bar's items to match. The editor works the other way round: its rows are
 * applied to the bar first, then saving reads the bar back into gToolbarConfig and rewrites the
 * whole file. Lines that were not edited are written back from their stored text.
 */
#include "app/toolbar_config.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_toolbar.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "widgets/block_toolbar.h"

// Holds one element per non-empty line of the file, in file order. A name may occur twice; the
// later element then counts, because ApplyToolbarConfig applies it last and SaveToolbarConfig
// searches from the back.
std::vector<ToolbarConfigData> gToolbarConfig;

namespace {

// Ties a drag to this list: the drop registration, the start of the drag and the check on the drop
// must all use the same number.
constexpr int kDragTypeToolbarEntry = 12;
constexpr int kEditorWidth = 220;
constexpr int kEditorHeight = 330;
// Any x inside the list's two columns: the drop target depends on the row alone.
constexpr int kRowProbeX = 30;

// Built from gDataDir on each call, so SetUpFolders must have run before the first load or save.
std::string ToolbarConfigFile() { return gDataDir + "menubar.dat"; }

// Every bar other than GAD_MODULE_BAR gets the empty name, so such bars would share one element.
std::string ToolbarName(int toolbar) { return toolbar == GAD_MODULE_BAR ? "main" : ""; }

// Reads one line of the form name|text;ID;hidden|text;ID;hidden|. In "main|Mail;5;0|Termine;7;1|"
// there are three "|", so fields 1 and 2 become entries. In "main|Mail;5;0|Ter" there are two, so
// only field 1 does. Parts missing from an entry keep the defaults of ToolbarEntryConfig.
ToolbarConfigData ParseLine(const std::string& line) {
    ToolbarConfigData element;
    // The raw line is kept so that ToolbarConfigFileContent can write it back unchanged, including
    // text that the parsing below ignores.
    element.storedLine = line;
    std::vector<std::string> fields;
    SplitString(line, fields, "|");
    element.toolbarName = fields.empty() ? "" : fields[0];
    // Only fields closed by "|" are entries; text after the last one is ignored.
    const size_t closed = (size_t)std::count(line.begin(), line.end(), '|');
    for (size_t i = 1; i < closed && i < fields.size(); ++i) {
        std::vector<std::string> parts;
        SplitString(fields[i], parts, ";");
        ToolbarEntryConfig entry;
        if (parts.size() > 0) entry.text = parts[0];
        if (parts.size() > 1) entry.entryID = TextToInt(parts[1]);
        if (parts.size() > 2) entry.hidden = TextToInt(parts[2]);
        element.entries.push_back(std::move(entry));
    }
    return element;
}

// The counterpart of ParseLine. The last entry is closed with "|" too, because ParseLine would
// otherwise drop it.
std::string LineOf(const ToolbarConfigData& element) {
    std::string line = element.toolbarName + "|";
    for (const ToolbarEntryConfig& entry : element.entries)
        line += entry.text + ";" + std::to_string(entry.entryID) + ";" + std::to_string(entry.hidden) + "|";
    return line;
}

// Bar items carry int IDs; a stored ID outside that range names no item (and must not wrap onto one).
bool IsItemID(int64_t id) {
    return id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max();
}

// ---------------------------------------------------------------- editor window

void OpenEditorWindow(const std::vector<BlockToolbarItemInfo>& items) {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_TOOLBAR_EDITOR, gui::IGNORE, gui::IGNORE, kEditorWidth, kEditorHeight, "Einträge bearbeiten",
                    gui::WF_TOOL | gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_WINDOW_CENTERED, parent);
    gui::ListIconGadget(GAD_TOOLBAR_EDITOR_LIST, 5, 5, 210, 290, "Anzeigen", 26,
                        gui::LI_CHECKBOXES | gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT |
                            gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_TOOLBAR_EDITOR_LIST, 1, "Name", 130);
    gui::EnableGadgetDrop(GAD_TOOLBAR_EDITOR_LIST, gui::DROP_PRIVATE, gui::DRAG_MOVE, kDragTypeToolbarEntry);
    gui::ButtonGadget(GAD_TOOLBAR_EDITOR_UEBERNEHMEN, 5, 300, 105, 25, "Übernehmen");
    gui::ButtonGadget(GAD_TOOLBAR_EDITOR_SCHLIESSEN, 115, 300, 100, 25, "Schließen");

    // The row carries the item's ID as its data, so it still names the same bar item after being
    // moved. The checkbox means shown and is therefore the inverse of hidden. The text stands in
    // column 1, as column 0 holds just the checkbox.
    for (const BlockToolbarItemInfo& item : items) {
        const int row = gui::AddGadgetRow(GAD_TOOLBAR_EDITOR_LIST, -1, {"", item.text});
        gui::SetGadgetItemData(GAD_TOOLBAR_EDITOR_LIST, row, item.itemID);
        gui::SetGadgetItemState(GAD_TOOLBAR_EDITOR_LIST, row, item.hidden ? 0 : gui::ITEM_CHECKED);
    }
}

// The row under the drop point; -1 (the end) below the last row.
int DropTargetRow() {
    int row = -1, column = -1;
    if (!gui::ListIconCellAt(GAD_TOOLBAR_EDITOR_LIST, kRowProbeX, gui::EventDropY(), row, column)) return -1;
    return row;
}

}  // namespace

// A missing file is no error: the list stays empty and ApplyToolbarConfig then leaves the bar as
// it was built. The result is 0 in either case.
int LoadToolbarConfig() {
    gToolbarConfig.clear();
    std::ifstream file(ToolbarConfigFile(), std::ios::binary);
    if (!file) return 0;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Written without a byte-order mark; marks added by editors must not hide the first name, also
    // behind empty lines, which are not written back (a mark left behind would then start the file
    // and be read differently the next time).
    size_t start = 0;
    // Repeats until a whole pass strips nothing, since marks and empty lines can come in any
    // order. For "\r\n", a mark and then "main|", the first pass moves start to 2, the second to
    // 5, and the third ends the loop. A match lies wholly inside the text, so start cannot pass
    // its end and compare does not throw.
    for (bool skipped = true; skipped;) {
        skipped = false;
        for (const std::string lead : {"\xEF\xBB\xBF", "\n", "\r\n"})
            if (bytes.compare(start, lead.size(), lead) == 0) {
                start += lead.size();
                skipped = true;
            }
    }
    bytes.erase(0, start);

    std::vector<std::string> lines;
    SplitString(bytes, lines, "\n");
    // The file is written with "\r\n" but split at "\n", so the "\r" is taken off here. Files with
    // plain "\n" endings are read the same way.
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        gToolbarConfig.push_back(ParseLine(line));
    }
    return 0;
}

// Places count from 1 in the order of the file. Elements with the same name are all applied in
// turn, so the last one decides. An empty configuration leaves the bar untouched.
int ApplyToolbarConfig(int toolbar) {
    if (gToolbarConfig.empty()) return 0;
    const std::string name = ToolbarName(toolbar);
    for (const ToolbarConfigData& element : gToolbarConfig) {
        if (element.toolbarName != name) continue;
        int position = 1;
        // An unknown ID still takes its place number, so the entries after it land one further right.
        for (const ToolbarEntryConfig& entry : element.entries) {
            if (IsItemID(entry.entryID)) {
                BlockToolbar_MoveItem(toolbar, (int)entry.entryID, position);
                BlockToolbar_HideItem(toolbar, (int)entry.entryID, entry.hidden != 0 ? 1 : 0);
            }
            ++position;
        }
        BlockToolbar_Resize(toolbar);
    }
    return 0;
}

// An element with a stored line is written back byte for byte; one whose stored line was cleared
// by SaveToolbarConfig is formatted anew from its entries.
std::string ToolbarConfigFileContent() {
    std::string out;
    for (const ToolbarConfigData& element : gToolbarConfig)
        out += (element.storedLine.empty() ? LineOf(element) : element.storedLine) + "\r\n";
    return out;
}

// Takes the bar itself as the source, so changes must be on the bar before this is called. The
// search runs from the back because, of two elements with the same name, the later one has the
// last word in ApplyToolbarConfig; a change saved to the earlier one would be overridden at the
// next start.
int SaveToolbarConfig(int toolbar) {
    const std::string name = ToolbarName(toolbar);
    auto found = std::find_if(gToolbarConfig.rbegin(), gToolbarConfig.rend(),
                              [&](const ToolbarConfigData& element) { return element.toolbarName == name; });
    ToolbarConfigData* element = nullptr;
    if (found != gToolbarConfig.rend()) {
        element = &*found;
    } else {
        gToolbarConfig.push_back({});
        // The pointer is taken after push_back, which may move the elements to new storage.
        element = &gToolbarConfig.back();
        element->toolbarName = name;
    }
    element->entries.clear();
    // Without this the old line would be written again and the new entries would never reach the
    // file.
    element->storedLine.clear();
    std::vector<BlockToolbarItemInfo> items;
    BlockToolbar_GetItems(toolbar, items);
    for (const BlockToolbarItemInfo& item : items) element->entries.push_back({item.text, item.itemID, item.hidden});

    std::string reason;
    const std::string path = ToolbarConfigFile();
    // A failed write is shown to the user but not passed on: the function still returns 0, and
    // gToolbarConfig keeps the new arrangement.
    if (!WriteFileAtomically(path, ToolbarConfigFileContent(), reason)) {
        gui::MessageRequester("Fehler",
                              "Die Anordnung der Modulleiste konnte nicht in [" + path + "] gespeichert werden (" +
                                  reason + ").\n\nDie bisherige Datei bleibt unverändert; die Änderungen gelten "
                                  "nur bis zum Programmende.",
                              gui::MB_OK | gui::MB_ICONERROR);
    }
    return 0;
}

// A target of -1 means the last row, which is how a drop below the list arrives from
// DropTargetRow. Returns 1 with the list unchanged when a row is out of range, when both rows are
// the same or when the list is empty, and 0 after a move.
int MoveListItem(int gadget, int from, int to) {
    const int count = gui::CountGadgetItems(gadget);
    if (to == -1) to = count - 1;
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return 1;

    struct Row {
        std::string text;
        int checked;
        int64_t data;
    };
    // Only the rows from low to high change, so just these are read, rotated and written back.
    // With rows A B C D, moving 0 to 2 turns A B C into B C A; moving 2 to 0 turns it into C A B.
    // D is not touched.
    const int low = std::min(from, to), high = std::max(from, to);
    std::vector<Row> rows;
    for (int i = low; i <= high; ++i)
        rows.push_back({gui::GetGadgetItemText(gadget, i, 1), gui::GetGadgetItemState(gadget, i) & gui::ITEM_CHECKED,
                        gui::GetGadgetItemData(gadget, i)});
    // The moved row goes to its new place; the rows between close up by one.
    if (from < to) std::rotate(rows.begin(), rows.begin() + 1, rows.end());
    else std::rotate(rows.rbegin(), rows.rbegin() + 1, rows.rend());
    for (int i = low; i <= high; ++i) {
        const Row& row = rows[i - low];
        gui::SetGadgetItemText(gadget, i, row.text, 1);
        gui::SetGadgetItemData(gadget, i, row.data);
        // The state was reduced to the checked bit when it was read, so no other state bit travels
        // with the row.
        gui::SetGadgetItemState(gadget, i, row.checked);
    }
    return 0;
}

// Row 0 becomes place 1 on the bar, and an unchecked row is hidden. The bar is changed before
// SaveToolbarConfig runs because that reads the arrangement from the bar. An empty list returns
// early, so it does not replace a saved arrangement.
int ApplyToolbarEditor(int toolbar) {
    const int count = gui::CountGadgetItems(GAD_TOOLBAR_EDITOR_LIST);
    if (count == 0) return 0;
    for (int row = 0; row < count; ++row) {
        const int64_t id = gui::GetGadgetItemData(GAD_TOOLBAR_EDITOR_LIST, row);
        const bool shown = (gui::GetGadgetItemState(GAD_TOOLBAR_EDITOR_LIST, row) & gui::ITEM_CHECKED) != 0;
        BlockToolbar_MoveItem(toolbar, (int)id, row + 1);
        BlockToolbar_HideItem(toolbar, (int)id, shown ? 0 : 1);
    }
    BlockToolbar_Resize(toolbar);
    SaveToolbarConfig(toolbar);
    return 0;
}

int EditToolbarEntries(int toolbar) {
    std::vector<BlockToolbarItemInfo> items;
    BlockToolbar_GetItems(toolbar, items);
    OpenEditorWindow(items);

    bool barChanged = false;
    int sourceRow = -1;   // the row being dragged, -1 while no drag started in the list
    // The assignment both records that the bar was changed and reports success. It does so even
    // when the file could not be written, as SaveToolbarConfig has then shown the error and the
    // arrangement holds for this run.
    const CloseQuestion question{GAD_TOOLBAR_EDITOR_UEBERNEHMEN, "Die Symbolleiste", [&] {
        ApplyToolbarEditor(toolbar);
        return barChanged = true;
    }};
    RunEditWindow(WIN_TOOLBAR_EDITOR, question, [&](int event) {
        const int gadget = gui::EventGadget();
        if (event == gui::EVENT_GADGET && gui::EventType() == gui::ET_LEFT_CLICK) {
            if (gadget == GAD_TOOLBAR_EDITOR_SCHLIESSEN) return false;
            // The save reports true, so this returns false, the same answer as for
            // GAD_TOOLBAR_EDITOR_SCHLIESSEN.
            if (gadget == GAD_TOOLBAR_EDITOR_UEBERNEHMEN) return !question.save();
        } else if (event == gui::EVENT_GADGET && gui::EventType() == gui::ET_DRAG_START &&
                   gadget == GAD_TOOLBAR_EDITOR_LIST) {
            // A drag that starts with no row selected is not begun, and sourceRow keeps its value.
            const int selected = (int)gui::GetGadgetState(GAD_TOOLBAR_EDITOR_LIST);
            if (selected >= 0) {
                sourceRow = selected;
                gui::DragPrivate(kDragTypeToolbarEntry, gui::DRAG_MOVE);
            }
        } else if (event == gui::EVENT_DROP && gadget == GAD_TOOLBAR_EDITOR_LIST &&
                   gui::EventDropFormat() == gui::DROP_PRIVATE && gui::EventDropPrivate() == kDragTypeToolbarEntry) {
            if (sourceRow >= 0) {
                MoveListItem(GAD_TOOLBAR_EDITOR_LIST, sourceRow, DropTargetRow());
                gui::NoteUserChange(WIN_TOOLBAR_EDITOR);
            }
            // Reset after each drop of this type, so that a later drop cannot move a row from an
            // earlier drag.
            sourceRow = -1;
        }
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    gui::CloseWindow(WIN_TOOLBAR_EDITOR);
    if (barChanged) BlockToolbar_Resize(toolbar);
    return 0;
}
