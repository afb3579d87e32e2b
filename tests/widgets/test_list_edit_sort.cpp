// The list edit-and-sort module: column alignment, sort keys with umlaut folding, sorting by column
// and header click, and in-place editing, with the alignment kept throughout.
#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>

#include <QAbstractItemView>
#include <QTableView>

#include "platform/gui/gui.h"
#include "gui_input.h"
#include "scoped_locale.h"
#include "widgets/list_edit_sort.h"

namespace {

// Fixture with a four-row list whose cells, item data and alignments are known in advance. SetUp
// leaves the list without ListEdit_Enable, so a test that sorts or edits enables it first and then
// sets its column flags. Results are read back from the gadget itself, not from the module's
// record.
class ListEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 600, 300, "Liste", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        ASSERT_GT(window, 0);
        list = gui::ListIconGadget(gui::ANY, 5, 5, 580, 280, "", 26,
                                   gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
        gui::AddGadgetColumn(list, 1, "Name", 150);
        gui::AddGadgetColumn(list, 2, "Menge", 80);
        gui::AddGadgetColumn(list, 3, "Netto", 100);
        gui::AddGadgetColumn(list, 4, "Status", 100);
        // The values tell the sort types apart. As text the amounts would run 10, 100, 2, 9, as
        // integers 2, 9, 10, 100. A number parser that stops at the comma would see 1,5 and 1,25
        // as equal.
        const char* rows[][4] = {
            {"Müller", "10", "1,5", "offen"},
            {"Maier", "9", "12,25", "bezahlt"},
            {"Zander", "100", "1,25", "offen"},
            {"Ärmel", "2", "0,5", "storniert"},
        };
        for (int i = 0; i < 4; ++i) {
            // The empty first cell fills column 0, so rows[i][0] lands in column 1. The item data
            // 100 + i marks the row's original place.
            gui::AddGadgetRow(list, -1, {"", rows[i][0], rows[i][1], rows[i][2], rows[i][3]});
            gui::SetGadgetItemData(list, i, 100 + i);
        }
        ListEdit_SetColumnAlign(list, 3, LISTEDIT_ALIGN_RIGHT);
        ListEdit_SetColumnAlign(list, 4, LISTEDIT_ALIGN_CENTER);
        GadgetEvents();
    }
    void TearDown() override {
        // The module lets go of the list while the gadget still exists. This also runs after tests
        // that never enabled it.
        ListEdit_Disable(list);
        gui::CloseWindow(window);
        GadgetEvents();
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> cells;
        for (int i = 0; i < gui::CountGadgetItems(list); ++i) cells.push_back(gui::GetGadgetItemText(list, i, column));
        return cells;
    }
    // Column 1 was never given an alignment and must still be left. Column 2 is not looked at,
    // because the alignment test changes it.
    void ExpectAlignmentKept() {
        EXPECT_EQ(gui::GetColumnAlign(list, 1), gui::ALIGN_LEFT);
        EXPECT_EQ(gui::GetColumnAlign(list, 3), gui::ALIGN_RIGHT);
        EXPECT_EQ(gui::GetColumnAlign(list, 4), gui::ALIGN_CENTER);
    }
    // The native table, needed for its model and cell rectangles. The cast gives null for any
    // other widget class, so these tests depend on the list being a QTableView.
    QTableView* Table() { return qobject_cast<QTableView*>(WidgetOf(list)); }
    // visualRect is in viewport coordinates, so the events go to the viewport and not to the
    // table. The whole sequence is sent, with press and release before the double click, as Qt
    // delivers it for a real mouse.
    void DoubleClickCell(int row, int column) {
        QTableView* table = Table();
        QPoint p = table->visualRect(table->model()->index(row, column)).center();
        QWidget* vp = table->viewport();
        SendMouse(vp, p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier, 700);
        SendMouse(vp, p, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
        SendMouse(vp, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        SendMouse(vp, p, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 10);
        SendMouse(vp, p, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
        GadgetEvents();
    }
    // Replaces the text in the open editor and ends with finalKey. Ctrl+A comes first so that the
    // typed text takes the place of the old: 12,25 becomes 7,75 and is not extended.
    void Type(const QString& text, int finalKey) {
        QWidget* any = WidgetOf(list);
        SendKey(any, QEvent::KeyPress, Qt::Key_A, "a", Qt::ControlModifier);
        SendKey(any, QEvent::KeyRelease, Qt::Key_A, "a", Qt::ControlModifier);
        for (QChar c : text) {
            // The character travels in the event's text with key code 0, so commas and umlauts
            // need no key of their own.
            SendKey(any, QEvent::KeyPress, 0, QString(c));
            SendKey(any, QEvent::KeyRelease, 0, QString(c));
        }
        // A final key other than Return is sent with the escape character as its text, so the
        // helper fits Return and Escape.
        SendKey(any, QEvent::KeyPress, finalKey, finalKey == Qt::Key_Return ? "\r" : "\x1b");
        SendKey(any, QEvent::KeyRelease, finalKey, "");
        GadgetEvents();
    }
    int window = 0, list = 0;
};

TEST_F(ListEditTest, AlignmentValuesSetHeaderAndCells) {
    // 2 means right, 3 centre, and other values left. Only the low 32 bits count: 2^32 + 2 is
    // treated as 2, and 2^32 as 0, which is left.
    struct Case {
        int64_t align;
        int expected;
    } cases[] = {
        {2, gui::ALIGN_RIGHT}, {3, gui::ALIGN_CENTER}, {0, gui::ALIGN_LEFT}, {1, gui::ALIGN_LEFT},
        {7, gui::ALIGN_LEFT}, {(int64_t(1) << 32) | 2, gui::ALIGN_RIGHT}, {int64_t(1) << 32, gui::ALIGN_LEFT},
    };
    QAbstractItemModel* model = Table()->model();
    for (const Case& c : cases) {
        ListEdit_SetColumnAlign(list, 2, gui::ALIGN_CENTER);   // something else first
        ListEdit_SetColumnAlign(list, 2, c.align);
        EXPECT_EQ(gui::GetColumnAlign(list, 2), c.expected) << c.align;
        Qt::Alignment horizontal = c.expected == gui::ALIGN_RIGHT    ? Qt::AlignRight
                                   : c.expected == gui::ALIGN_CENTER ? Qt::AlignHCenter
                                                                     : Qt::AlignLeft;
        // The alignment is also read from the Qt model, for a cell and for the header. The mask
        // drops the vertical flags, which are not under test.
        auto cell = Qt::Alignment(model->data(model->index(0, 2), Qt::TextAlignmentRole).toInt());
        auto header = Qt::Alignment(model->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(cell & Qt::AlignHorizontal_Mask, horizontal) << c.align;
        EXPECT_EQ(header & Qt::AlignHorizontal_Mask, horizontal) << c.align;
    }
    // Width and title stay; a column the list lacks changes nothing.
    EXPECT_EQ(gui::GetColumnWidth(list, 2), 80);
    EXPECT_EQ(gui::GetColumnTitle(list, 2), "Menge");
    ListEdit_SetColumnAlign(list, 9, 2);
    ExpectAlignmentKept();
}

// Folding mode 0 writes an umlaut as two letters, 1 as its base letter, and 2 leaves it alone; ß
// becomes ss in modes 0 and 1. The sort key is the folded text in lower case, unless
// LISTEDIT_SORT_CASE is set, cut to four characters: Ärmel, Aermel, aerm.
TEST(ListEditKeys, UmlautFoldingAndStringKeys) {
    EXPECT_EQ(ListEdit_FoldUmlauts("ÄÖÜäöüß", 0), "AeOeUeaeoeuess");
    EXPECT_EQ(ListEdit_FoldUmlauts("ÄÖÜäöüß", 1), "AOUaouss");
    EXPECT_EQ(ListEdit_FoldUmlauts("ÄÖÜäöüß", 2), "ÄÖÜäöüß");
    EXPECT_EQ(ListEdit_StringSortKey("Ärmel", 0, 0, 0), ListEdit_StringSortKey("Aermel", 0, 0, 0));
    EXPECT_EQ(ListEdit_StringSortKey("Ärmel", 1, 0, 0), "arme");
    EXPECT_EQ(ListEdit_StringSortKey("Ärmel", 0, 0, 0), "aerm");
    EXPECT_EQ(ListEdit_StringSortKey("Ärmel", 0, LISTEDIT_SORT_CASE, 0), "Aerm");
    // Both names shorten to schm, so words that differ after the fourth character get equal keys.
    EXPECT_EQ(ListEdit_StringSortKey("Schmidt", 0, 0, 0), ListEdit_StringSortKey("SCHMITZ", 0, 0, 0));
    EXPECT_EQ(ListEdit_StringSortKey("ééééé", 0, 0, 0), "éééé");   // characters, not bytes
    // With this flag the number makes the key and the text is ignored: 7 is padded to four digits,
    // and 12345 is cut to its first four.
    EXPECT_EQ(ListEdit_StringSortKey("x", 0, LISTEDIT_SORT_KEYNUMBER, 7), "0007");
    EXPECT_EQ(ListEdit_StringSortKey("x", 0, LISTEDIT_SORT_KEYNUMBER, 12345), "1234");
}

// Each case starts from the order the one before it left, so no expected order is simply the
// list's starting state. The last case puts Ärmel in row 0, which the checks after the loops rely
// on.
TEST_F(ListEditTest, SortByColumnTypeKeepsItemDataAndAlignment) {
    ListEdit_Enable(list, 1);
    ListEdit_SetColumnFlags(list, 2, LISTEDIT_COL_INTEGER);
    ListEdit_SetColumnFlags(list, 3, LISTEDIT_COL_DECIMAL);
    struct Case {
        int column;
        int32_t flags;
        std::vector<std::string> names;
    } cases[] = {
        {1, LISTEDIT_SORT_ASCENDING, {"Ärmel", "Maier", "Müller", "Zander"}},
        {1, LISTEDIT_SORT_DESCENDING, {"Zander", "Müller", "Maier", "Ärmel"}},
        {2, LISTEDIT_SORT_ASCENDING, {"Ärmel", "Maier", "Müller", "Zander"}},
        {2, LISTEDIT_SORT_DESCENDING, {"Zander", "Müller", "Maier", "Ärmel"}},
        {3, LISTEDIT_SORT_DESCENDING, {"Maier", "Müller", "Zander", "Ärmel"}},
        {3, LISTEDIT_SORT_ASCENDING, {"Ärmel", "Zander", "Müller", "Maier"}},
    };
    // Sorting must give the same order whatever the process locale takes for a decimal separator.
    // A locale that is not installed fails the test instead of being skipped.
    for (const char* name : kTestLocales) {
        SCOPED_TRACE(name);
        ScopedLocale locale(name);
        ASSERT_TRUE(locale.Active()) << name << " is not generated on this machine";
        for (const Case& c : cases) {
            ListEdit_SortColumn(list, c.column, c.flags);
            EXPECT_EQ(Column(1), c.names) << c.column << " " << c.flags;
        }
    }
    // Item data travel with their rows: "Ärmel" was row 3.
    EXPECT_EQ(gui::GetGadgetItemData(list, 0), 103);
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 3), "0,5");
    ExpectAlignmentKept();
}

// The rows are read out of the list and written back in the new order: a cell's own line breaks
// stay in that cell.
TEST_F(ListEditTest, SortKeepsACellWithLineBreaksInItsColumn) {
    // The cell holds both kinds of line break and ends in one. If rows were joined and split at
    // line breaks, its parts would slip into the next columns, which is why columns 3 and 4 are
    // compared too.
    gui::SetGadgetItemText(list, 0, "Müller\r\nGmbH\n", 1);
    ListEdit_Enable(list, 1);
    ListEdit_SetColumnFlags(list, 2, LISTEDIT_COL_INTEGER);
    ListEdit_SortColumn(list, 2, LISTEDIT_SORT_DESCENDING);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Zander", "Müller\r\nGmbH\n", "Maier", "Ärmel"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"1,25", "1,5", "12,25", "0,5"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"offen", "offen", "bezahlt", "storniert"}));
}

// The first click on a header sorts ascending, from Ärmel to Zander, and the second one turns the
// order round.
TEST_F(ListEditTest, HeaderClickSortsDownThenUpAndSkipsNoSortColumns) {
    ListEdit_Enable(list, 0);
    ListEdit_SetColumnFlags(list, 4, LISTEDIT_COL_NO_SORT);
    auto header = [&](int column) {
        gui::PostEvent(gui::EVENT_GADGET, window, list, gui::ET_COLUMN_CLICK, column);
        GadgetEvents();
    };
    header(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Ärmel", "Maier", "Müller", "Zander"}));
    header(1);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Zander", "Müller", "Maier", "Ärmel"}));
    // A click on a column marked LISTEDIT_COL_NO_SORT has to leave the rows and also the arrow,
    // which stays on column 1.
    header(4);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Zander", "Müller", "Maier", "Ärmel"}));
    EXPECT_EQ(gListEditRecords[list].sortArrowColumn, 1);
    ExpectAlignmentKept();
}

TEST_F(ListEditTest, DoubleClickEditsCellEnterStoresEscDiscards) {
    ListEdit_Enable(list, 0);
    ListEdit_SetColumnFlags(list, 4, LISTEDIT_COL_NO_EDIT);
    std::vector<std::tuple<int, int, int>> changes;
    // The hook holds a reference to the local vector, so it must not be called once the test body
    // has ended.
    gListEditRecords[list].changeProc = [&](int l, int row, int column) { changes.emplace_back(l, row, column); };
    // One editor gadget serves every cell and is hidden between edits, so its visibility shows
    // whether an edit is open.
    const int editor = gListEditRecords[list].editGadget;
    ASSERT_TRUE(gui::IsGadgetHidden(editor));

    DoubleClickCell(1, 3);
    ASSERT_FALSE(gui::IsGadgetHidden(editor));
    EXPECT_EQ(gui::GetGadgetText(editor), "12,25");
    Type("7,75", Qt::Key_Return);
    EXPECT_TRUE(gui::IsGadgetHidden(editor));
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 3), "7,75");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_tuple(list, 1, 3));

    DoubleClickCell(0, 1);
    ASSERT_FALSE(gui::IsGadgetHidden(editor));
    Type("Verworfen", Qt::Key_Escape);
    EXPECT_TRUE(gui::IsGadgetHidden(editor));
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "Müller");
    // Still one entry: a discarded edit does not reach the hook.
    EXPECT_EQ(changes.size(), 1u);

    DoubleClickCell(0, 4);   // not editable
    EXPECT_TRUE(gui::IsGadgetHidden(editor));

    // The edited text is in the stored row: sorting keeps it, and the alignment.
    ListEdit_SetColumnFlags(list, 3, LISTEDIT_COL_DECIMAL);
    ListEdit_SortColumn(list, 3, LISTEDIT_SORT_DESCENDING);
    // Maier would come first with the old 12,25 as well, so the cell's text is what proves that
    // the edit was kept.
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 3), "7,75");
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "Maier");
    ExpectAlignmentKept();
}

}  // namespace
