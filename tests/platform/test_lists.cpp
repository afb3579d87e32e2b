// The list gadgets: list icon, list view, tree and combo box, driven through the toolkit layer and
// by real mouse and key events on their widgets.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>
#include <string>
#include <vector>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"

namespace {

// SetUp opens its window under this fixed number and expects the same number back; TearDown closes
// it by that number, so the tests need no window handle of their own.
constexpr int WIN_LISTS = 960;

// The gadget events of one gadget, in order, as (type, data).
std::vector<std::pair<int, int64_t>> GadgetEvents(int gadget) {
    // Taking the events empties the queue: events of other gadgets picked up by the same call are
    // dropped, and a second call reports just what came in since. A test that watches two gadgets
    // therefore can't ask for one after the other.
    std::vector<std::pair<int, int64_t>> out;
    for (const gui::Event& e : EventsThereNow())
        if (e.kind == gui::EVENT_GADGET && e.gadget == gadget) out.emplace_back(e.type, e.data);
    return out;
}

// Order and repeats are kept, so comparing the result with a whole vector checks which events
// came, in what order and how often, for example {ET_CHANGE, ET_LEFT_CLICK}.
std::vector<int> TypesOf(const std::vector<std::pair<int, int64_t>>& events) {
    std::vector<int> types;
    for (auto& e : events) types.push_back(e.first);
    return types;
}

// Serves the checks that leave the order and number of the other events open; where both matter
// the tests compare whole vectors instead.
bool Contains(const std::vector<int>& types, int type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Lets Qt lay the widgets out and drops whatever that queued.
void Settle() {
    // Events are processed first because layout and painting may queue gadget events. Drained the
    // other way round, those would turn up in the next GadgetEvents call as if the tested action
    // had caused them.
    QCoreApplication::processEvents();
    EventsThereNow();
}

// The position is in the target's own coordinates, so item views need their viewport as target,
// not the view itself. The button is the one that caused the event and held the ones down at that
// moment: a move has no causing button but may have a held one.
void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, held, Qt::NoModifier);
    // sendEvent delivers at once and doesn't take ownership, so the event can live on the stack
    // and its handlers have run when the helper returns.
    QCoreApplication::sendEvent(target, &event);
}

// As with a real mouse, the press counts its own button among the held ones and the release no
// longer does.
void Click(QWidget* target, QPoint pos, Qt::MouseButton button) {
    SendMouse(target, QEvent::MouseButtonPress, pos, button, button);
    SendMouse(target, QEvent::MouseButtonRelease, pos, button);
}

// Qt delivers a double click as press, release, double click, release: the second press is
// replaced by the double click event. The first pair is a complete click, which is why the tests
// expect ET_LEFT_CLICK ahead of ET_LEFT_DOUBLE_CLICK.
void DoubleClick(QWidget* target, QPoint pos) {
    Click(target, pos, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

// A line edit inserts the event's text, not its key code, so typing a letter needs both; arrow
// keys work with the text left empty.
void SendKey(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// Gives null both when the number has no gadget behind it and when the gadget's widget is of
// another class, so callers check the result before using it.
template <class W>
W* WidgetOf(int gadget) {
    gui::internal::GadgetImpl* impl = gui::internal::PeekGadget(gadget);
    return impl ? dynamic_cast<W*>(impl->widget()) : nullptr;
}

// Googletest builds a new fixture for each test, so each starts with its own empty window and a
// drained event queue, and no gadget is carried from one test to the next.
class ListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes googletest skip the test body but still run TearDown.
        ASSERT_EQ(gui::OpenWindow(WIN_LISTS, 10, 10, 700, 500, "Listen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU),
                  WIN_LISTS);
        Settle();
    }
    void TearDown() override {
        // The window may be missing, when SetUp failed or a test closed it. The queue is drained
        // after the closing, so that nothing it posts reaches the next test.
        if (gui::IsWindow(WIN_LISTS)) gui::CloseWindow(WIN_LISTS);
        EventsThereNow();
    }

    // A report list with three columns and `rows` rows "r<i>c<j>".
    int MakeList(int rows, unsigned flags = gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES) {
        // The gadget brings its first column along, so the added ones start at position 1 and the
        // list has three columns of 120, 100 and 80 pixels.
        int list = gui::ListIconGadget(gui::ANY, 0, 0, 600, 400, "Name", 120, flags);
        gui::AddGadgetColumn(list, 1, "Ort", 100);
        gui::AddGadgetColumn(list, 2, "Betrag", 80);
        for (int i = 0; i < rows; ++i) {
            std::string r = "r" + std::to_string(i);
            gui::AddGadgetRow(list, -1, {r + "c0", r + "c1", r + "c2"});
        }
        // The tests compute click points from the view's geometry, which has to be laid out by
        // then, and they expect an event queue free of traces of the filling.
        Settle();
        return list;
    }
};

// ---------------------------------------------------------------- list icon: contents

TEST_F(ListsTest, ListIconKeepsDataColoursAndTextsThroughInsertAndRemove) {
    int list = MakeList(0);
    // Each entry is both what is put into the list and what must be read back at the same index.
    struct Row {
        gui::ListCells cells;
        int64_t data;
        int64_t rowBack;     // NO_COLOR: none
        int cellColumn;      // a cell with its own front colour, -1: none
        int64_t cellFront;
    };
    // The data values are chosen to need 64 bits and a sign: 1 << 40 cut to 32 bits would read 0,
    // and -(1 << 35) - 7 would read -7.
    const std::vector<Row> rows = {
        {{"Anna", "Bonn", "10"}, -5, gui::RGB(255, 0, 0), -1, gui::NO_COLOR},
        {{"Bernd", "Köln", "20"}, int64_t(1) << 40, gui::NO_COLOR, 2, gui::RGB(0, 0, 255)},
        {{"Clara", "Düren", "30"}, -(int64_t(1) << 35) - 7, gui::RGB(0, 128, 0), 1, gui::RGB(1, 2, 3)},
        {{"Dora", "Essen", "40"}, 0, gui::NO_COLOR, -1, gui::NO_COLOR},
    };
    // Fill in the order 0, 1, 3, then insert 2 in the middle and an extra row at the front.
    auto add = [&](int position, const Row& r) {
        // The returned index is used from here on, because a position of -1 means append and is no
        // row number that data or colours could be set on.
        int index = gui::AddGadgetRow(list, position, r.cells);
        gui::SetGadgetItemData(list, index, r.data);
        gui::SetGadgetItemColor(list, index, gui::COLOR_BACK, r.rowBack);
        // With a column the colour belongs to that one cell; the call above, without one, colours
        // the whole row.
        if (r.cellColumn >= 0) gui::SetGadgetItemColor(list, index, gui::COLOR_FRONT, r.cellFront, r.cellColumn);
        return index;
    };
    EXPECT_EQ(add(-1, rows[0]), 0);
    EXPECT_EQ(add(-1, rows[1]), 1);
    EXPECT_EQ(add(-1, rows[3]), 2);
    // Clara takes index 2 and pushes Dora to 3, so from here the row at index i is the one
    // described by rows[i].
    EXPECT_EQ(add(2, rows[2]), 2);
    // The extra row moves the others down by one and its removal moves them back. Texts, data and
    // colours must make both moves together; data kept by index alone would leave the 99 on Anna's
    // row.
    EXPECT_EQ(gui::AddGadgetItem(list, 0, "Vorne"), 0);
    gui::SetGadgetItemData(list, 0, 99);
    gui::RemoveGadgetItem(list, 0);
    ASSERT_EQ(gui::CountGadgetItems(list), 4);

    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Row& r = rows[i];
        EXPECT_EQ(gui::GetGadgetItemData(list, i), r.data);
        const gui::ListCells read = {gui::GetGadgetItemText(list, i, 0), gui::GetGadgetItemText(list, i, 1),
                                     gui::GetGadgetItemText(list, i, 2)};
        EXPECT_EQ(read, r.cells);
        EXPECT_EQ(gui::GetGadgetItemColor(list, i, gui::COLOR_BACK), r.rowBack);
        for (int c = 0; c < 3; ++c) {
            // What the view paints: the cell colour wins over the row colour.
            QVariant back = model->data(model->index(i, c), Qt::BackgroundRole);
            // An invalid variant is the model's way of saying no colour and has to be tested
            // first, since reading a brush from it would give a default brush, whose colour is
            // black. No cell has a back colour of its own yet, so all three columns show the
            // row's.
            EXPECT_EQ(back.isValid() ? gui::internal::FromQColor(back.value<QBrush>().color()) : gui::NO_COLOR, r.rowBack);
            // For Bernd just column 2 is blue and columns 0 and 1 have no front colour, so a cell
            // colour that spread over its row would fail here.
            const int64_t expectedFront = c == r.cellColumn ? r.cellFront : gui::NO_COLOR;
            EXPECT_EQ(gui::GetGadgetItemColor(list, i, gui::COLOR_FRONT, c), expectedFront);
            QVariant front = model->data(model->index(i, c), Qt::ForegroundRole);
            EXPECT_EQ(front.isValid() ? gui::internal::FromQColor(front.value<QBrush>().color()) : gui::NO_COLOR,
                      expectedFront);
        }
    }

    // A cell colour set on a coloured row wins for that cell only; NO_COLOR gives the row colour back.
    gui::SetGadgetItemColor(list, 0, gui::COLOR_BACK, gui::RGB(9, 9, 9), 1);
    EXPECT_EQ(gui::GetGadgetItemColor(list, 0, gui::COLOR_BACK, 1), gui::RGB(9, 9, 9));
    // The neighbouring cell still reads the row's red although column 1 now has a colour of its
    // own.
    EXPECT_EQ(gui::GetGadgetItemColor(list, 0, gui::COLOR_BACK, 2), gui::RGB(255, 0, 0));
    gui::SetGadgetItemColor(list, 0, gui::COLOR_BACK, gui::NO_COLOR, 1);
    EXPECT_EQ(gui::GetGadgetItemColor(list, 0, gui::COLOR_BACK, 1), gui::RGB(255, 0, 0));

    // Removing from the middle closes the gap.
    gui::RemoveGadgetItem(list, 1);
    // With Bernd gone, Clara moves from index 2 to 1 and must bring her data and the front colour
    // of her column 1 along.
    ASSERT_EQ(gui::CountGadgetItems(list), 3);
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 0), "Clara");
    EXPECT_EQ(gui::GetGadgetItemData(list, 1), rows[2].data);
    EXPECT_EQ(gui::GetGadgetItemColor(list, 1, gui::COLOR_FRONT, 1), gui::RGB(1, 2, 3));
    // Out of range: neutral values, no crash.
    EXPECT_EQ(gui::GetGadgetItemText(list, 3, 0), "");
    EXPECT_EQ(gui::GetGadgetItemData(list, -1), 0);
    gui::ClearGadgetItems(list);
    EXPECT_EQ(gui::CountGadgetItems(list), 0);
    EXPECT_EQ(gui::GetGadgetState(list), -1);
}

// Columns are inserted, removed, renamed, resized and aligned in one list, and after each change
// the texts, widths and colours must still belong to the same column as before, under its new
// number.
TEST_F(ListsTest, ListIconColumnsKeepCellsAlignedAndReportTheirSettings) {
    int list = MakeList(3);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    // This coloured cell serves as a tracer: it starts in column 1, must be found in column 2 once
    // a column is inserted before it, and in column 1 again after column 0 is removed.
    gui::SetGadgetItemColor(list, 1, gui::COLOR_FRONT, gui::RGB(200, 0, 0), 1);

    // The old columns 1 and 2 become 2 and 3 with their widths of 100 and 80, and the rows already
    // there get an empty cell in the new column.
    gui::AddGadgetColumn(list, 1, "Neu", 55);
    ASSERT_EQ(gui::CountGadgetColumns(list), 4);
    EXPECT_EQ(gui::GetGadgetAttribute(list, gui::ATTR_LIST_COLUMN_COUNT), 4);
    const std::vector<std::string> titles = {"Name", "Neu", "Ort", "Betrag"};
    const std::vector<int> widths = {120, 55, 100, 80};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(gui::GetColumnTitle(list, c), titles[c]);
        EXPECT_EQ(gui::GetColumnWidth(list, c), widths[c]) << "column " << c;
    }
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 0), "r1c0");
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 1), "");
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 2), "r1c1");
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 3), "r1c2");
    EXPECT_EQ(gui::GetGadgetItemColor(list, 1, gui::COLOR_FRONT, 2), gui::RGB(200, 0, 0));
    EXPECT_EQ(view->model()->data(view->model()->index(2, 3)).toString(), "r2c2");

    // New rows fill the new column in its place.
    gui::AddGadgetRow(list, -1, {"a", "b", "c", "d", "zu viel"});
    // The row was given five cells for four columns; the surplus one must not disturb the first
    // four.
    EXPECT_EQ(gui::GetGadgetItemText(list, 3, 1), "b");
    EXPECT_EQ(gui::GetGadgetItemText(list, 3, 3), "d");

    // Each remaining column moves one to the left, so the "d" of row 3 goes from column 3 to 2,
    // and the width of 100 from column 2 to 1.
    gui::RemoveGadgetColumn(list, 0);
    ASSERT_EQ(gui::CountGadgetColumns(list), 3);
    EXPECT_EQ(gui::GetColumnTitle(list, 0), "Neu");
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 1), "r1c1");
    EXPECT_EQ(gui::GetGadgetItemText(list, 3, 2), "d");
    EXPECT_EQ(gui::GetGadgetItemColor(list, 1, gui::COLOR_FRONT, 1), gui::RGB(200, 0, 0));
    EXPECT_EQ(gui::GetColumnWidth(list, 1), 100);

    gui::SetColumnTitle(list, 2, "Summe");
    EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "Summe");
    // Zero is a width of its own and must be read back as zero, not raised to some minimum.
    gui::SetColumnWidth(list, 2, 0);
    EXPECT_EQ(gui::GetColumnWidth(list, 2), 0);
    // The item attribute and the column call are two ways to the same width: what is set through
    // one is read through both. The column is the last argument, after the value.
    gui::SetGadgetItemAttribute(list, 0, gui::ITEM_ATTR_COLUMN_WIDTH, 77, 1);
    EXPECT_EQ(gui::GetGadgetItemAttribute(list, 0, gui::ITEM_ATTR_COLUMN_WIDTH, 1), 77);
    EXPECT_EQ(gui::GetColumnWidth(list, 1), 77);

    struct AlignCase {
        int align;
        Qt::Alignment horizontal;
    };
    for (const AlignCase& a : {AlignCase{gui::ALIGN_RIGHT, Qt::AlignRight}, AlignCase{gui::ALIGN_CENTER, Qt::AlignHCenter},
                               AlignCase{gui::ALIGN_LEFT, Qt::AlignLeft}}) {
        gui::SetColumnAlign(list, 1, a.align);
        EXPECT_EQ(gui::GetColumnAlign(list, 1), a.align);
        // The alignment role combines horizontal and vertical flags in one number, so the
        // horizontal part is masked out before it is compared.
        const int cell = view->model()->data(view->model()->index(0, 1), Qt::TextAlignmentRole).toInt();
        const int header = view->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
        EXPECT_EQ(cell & Qt::AlignHorizontal_Mask, int(a.horizontal));
        EXPECT_EQ(header & Qt::AlignHorizontal_Mask, int(a.horizontal));
    }
    // Aligning column 1 three times must have left its neighbour alone.
    EXPECT_EQ(gui::GetColumnAlign(list, 0), gui::ALIGN_LEFT);
}

// In a list with multiple selection, tick, selection and current row are separate things; the test
// sets them from the program, which must post nothing, and then ticks a box as the user would,
// which must post one change.
TEST_F(ListsTest, ListIconItemStatesAndSelection) {
    int list = MakeList(5, gui::LI_CHECKBOXES | gui::LI_MULTISELECT | gui::LI_FULL_ROW_SELECT);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(gui::GetGadgetState(list), -1);
    EXPECT_EQ(gui::GetGadgetText(list), "");

    gui::SetGadgetState(list, 3);
    EXPECT_EQ(gui::GetGadgetState(list), 3);
    EXPECT_EQ(gui::GetGadgetText(list), "r3c0");
    // In a multi-selection this adds row 1 to the selected row 3 instead of replacing it, as the
    // next two reads show.
    gui::SetGadgetItemState(list, 1, gui::ITEM_SELECTED | gui::ITEM_CHECKED);
    EXPECT_EQ(gui::GetGadgetItemState(list, 1), gui::ITEM_SELECTED | gui::ITEM_CHECKED);
    EXPECT_EQ(gui::GetGadgetItemState(list, 3), gui::ITEM_SELECTED);
    EXPECT_EQ(gui::GetGadgetState(list), 3);   // the current row of a multi-selection
    gui::SetGadgetItemState(list, 3, 0);
    // Once the current row 3 is no longer selected, the gadget's state falls to the row that still
    // is, here 1.
    EXPECT_EQ(gui::GetGadgetState(list), 1);
    EXPECT_EQ(view->model()->data(view->model()->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    gui::SetGadgetState(list, -1);
    EXPECT_EQ(gui::GetGadgetState(list), -1);
    // None of that was the user's doing.
    EXPECT_TRUE(GadgetEvents(list).empty());

    // The user's tick (the check box delegate writes the check state into the model).
    ASSERT_TRUE(view->model()->setData(view->model()->index(4, 0), int(Qt::Checked), Qt::CheckStateRole));
    // The tick doesn't select the row: ITEM_CHECKED stands alone in the state.
    EXPECT_EQ(gui::GetGadgetItemState(list, 4), gui::ITEM_CHECKED);
    EXPECT_EQ(TypesOf(GadgetEvents(list)), std::vector<int>{gui::ET_CHANGE});
}

// How fast this fills is measured by bench_lists, not here.
TEST_F(ListsTest, ListIconHoldsTenThousandRows) {
    // One column comes with the gadget and five are added, so the six cells of each row below fill
    // the list exactly, with "Bonn" in column 4.
    int list = gui::ListIconGadget(gui::ANY, 0, 0, 600, 400, "Nr", 60, gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES);
    for (int c = 1; c < 6; ++c) gui::AddGadgetColumn(list, c, "Spalte " + std::to_string(c), 80);
    Settle();
    for (int i = 0; i < 10000; ++i) {
        std::string n = std::to_string(i);
        int row = gui::AddGadgetRow(list, -1, {n, "Müller " + n, "Hauptstraße " + n, "53111", "Bonn", n + ",00"});
        gui::SetGadgetItemData(list, row, -i);
    }
    QCoreApplication::processEvents();   // the view takes the rows in
    ASSERT_EQ(gui::CountGadgetItems(list), 10000);
    EXPECT_EQ(gui::GetGadgetItemText(list, 9999, 4), "Bonn");
    EXPECT_EQ(gui::GetGadgetItemData(list, 9999), -9999);
    gui::SetGadgetState(list, 9000);
    EXPECT_EQ(gui::GetGadgetState(list), 9000);
    EXPECT_LE(WidgetOf<QTableView>(list)->rowHeight(0), 22);
}

TEST_F(ListsTest, ListIconCellsOfShortRowsAndAcrossColumnChanges) {
    int list = MakeList(0);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    // A row added as one text has fewer cells than the list has columns. Setting a later cell must
    // leave the gap before it empty: after column 2 is set, column 1 of row 0 still reads as an
    // empty text.
    gui::AddGadgetItem(list, -1, "nur");
    gui::AddGadgetItem(list, -1, "");
    gui::SetGadgetItemText(list, 0, "Betrag", 2);
    gui::SetGadgetItemText(list, 1, "Ort", 1);
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "");
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 2), "Betrag");
    EXPECT_EQ(view->model()->data(view->model()->index(0, 2)).toString(), "Betrag");
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 0), "");
    EXPECT_EQ(gui::GetGadgetItemText(list, 1, 1), "Ort");
    // A cell set on its own keeps a line break.
    gui::SetGadgetItemText(list, 0, "zwei\nZeilen", 1);
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "zwei\nZeilen");
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 2), "Betrag");

    // The change is a plain function pointer, so its lambdas capture nothing and get the list as
    // an argument. The row holds what row 0 must read after the step.
    struct Step {
        const char* label;
        void (*change)(int list);
        std::vector<std::string> row0;
    };
    const std::vector<Step> steps = {
        {"last column removed", [](int l) { gui::RemoveGadgetColumn(l, 2); }, {"nur", "zwei\nZeilen", ""}},
        {"first column removed", [](int l) { gui::RemoveGadgetColumn(l, 0); }, {"zwei\nZeilen", "", ""}},
        {"column inserted in front", [](int l) { gui::AddGadgetColumn(l, 0, "Neu", 40); }, {"", "zwei\nZeilen", ""}},
    };
    // The steps build on each other in the same list, which goes from three columns to two, one
    // and two again. Three cells are read each time, and a column that doesn't exist reads as
    // empty; the removed "Betrag" must not come back when a column is added again.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change(list);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(gui::GetGadgetItemText(list, 0, c), step.row0[c]) << "column " << c;
    }
}

// A cell's own line breaks never move the cells after it: every way a cell reaches the list keeps
// each cell in its column, shows it on one line, and gives it back as it was given.
TEST_F(ListsTest, ListIconCellWithLineBreaksKeepsEveryLaterCellInItsColumn) {
    // A pair of \r\n counts as one break and shows as one space, as does a \r or \n alone. So
    // "a\r\n\r\nb", with two breaks, shows two spaces between its letters.
    const std::pair<std::string, std::string> broken[] = {   // the cell and how the list shows it
        {"Hallo\n", "Hallo "}, {"Betreff\r\nzweite Zeile", "Betreff zweite Zeile"}, {"alt\rMac", "alt Mac"},
        {"\n\n", "  "}, {"a\r\n\r\nb", "a  b"},
    };
    // Each way must leave exactly one row in an empty list, so that the same checks fit all of
    // them.
    struct Way {
        const char* label;
        void (*fill)(int list, const gui::ListCells& row);
    };
    const Way ways[] = {
        {"AddGadgetRow", [](int l, const gui::ListCells& row) { gui::AddGadgetRow(l, -1, row); }},
        {"SetGadgetItemText", [](int l, const gui::ListCells& row) {
             // The row starts without cells and gets them one by one, so a break in the first cell
             // is already stored when the later ones are set.
             gui::AddGadgetRow(l, -1, {});
             for (int c = 0; c < 3; ++c) gui::SetGadgetItemText(l, 0, row[size_t(c)], c);
         }},
        {"row source", [](int l, const gui::ListCells& row) {
             // The content function copies the row into its capture because the list asks for it
             // after this function has returned.
             gui::ListRowSource source;
             source.content = [row](int, gui::ListRowContent& content) { content.cells = row; };
             gui::SetGadgetRowSource(l, 1, std::move(source));
         }},
    };
    for (const Way& way : ways) {
        // Each pair of way and text gets a fresh list, freed at the end of the pass, so no row
        // from an earlier case can hide a failure and the lists don't pile up in the window.
        for (const auto& [text, shown] : broken) {
            SCOPED_TRACE(std::string(way.label) + ": \"" + text + "\"");
            const int list = MakeList(0);
            QAbstractItemModel* model = WidgetOf<QTableView>(list)->model();
            const gui::ListCells row = {text, "2026-03-01", "Adresse"};
            way.fill(list, row);
            ASSERT_EQ(gui::CountGadgetItems(list), 1);
            for (int c = 0; c < 3; ++c) EXPECT_EQ(gui::GetGadgetItemText(list, 0, c), row[size_t(c)]) << "column " << c;
            // The gadget call above reads the stored text with its breaks; the model gives what is
            // painted, with spaces in their place. Checking the date in column 1 as well shows
            // that the break hasn't pushed it along.
            EXPECT_EQ(model->data(model->index(0, 0)).toString().toStdString(), shown);
            EXPECT_EQ(model->data(model->index(0, 1)).toString().toStdString(), "2026-03-01");
            gui::FreeGadget(list);
        }
    }
    // A list icon row given as one text is one cell, whatever it holds.
    const int list = MakeList(0);
    gui::AddGadgetItem(list, -1, "eins\nzwei");
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 0), "eins\nzwei");
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "");
}

TEST_F(ListsTest, ListIconWithRedrawOffShowsRowsAndSelectionWhenSwitchedOn) {
    int list = MakeList(3);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    gui::SetGadgetState(list, 1);

    gui::SetGadgetRedraw(list, false);
    EXPECT_FALSE(view->updatesEnabled());
    EXPECT_EQ(gui::GetGadgetState(list), 1);
    // The selected row moves with the rows before it.
    gui::AddGadgetItem(list, 0, "neu");
    // The selection belongs to the row, not to its number: r1 was row 1, is row 2 after the
    // insertion at the front, and returns to 1 when that row is removed.
    EXPECT_EQ(gui::GetGadgetState(list), 2);
    EXPECT_EQ(gui::GetGadgetText(list), "r1c0");
    gui::RemoveGadgetItem(list, 0);
    EXPECT_EQ(gui::GetGadgetState(list), 1);
    gui::ClearGadgetItems(list);
    EXPECT_EQ(gui::GetGadgetState(list), -1);

    // Rows, a text, a colour, a selection and a column are all changed while drawing is off, and
    // reads through the gadget must be right at once, before the view has caught up.
    for (int i = 0; i < 5; ++i) gui::AddGadgetRow(list, -1, {"z" + std::to_string(i), "a", "b"});
    gui::SetGadgetItemText(list, 4, "neu", 2);
    gui::SetGadgetItemColor(list, 3, gui::COLOR_BACK, gui::RGB(255, 0, 0));
    gui::SetGadgetItemState(list, 4, gui::ITEM_SELECTED);
    EXPECT_EQ(gui::GetGadgetItemState(list, 4), gui::ITEM_SELECTED);
    gui::AddGadgetColumn(list, 3, "Extra", 66);

    gui::SetGadgetRedraw(list, true);
    EXPECT_TRUE(view->updatesEnabled());
    // The headers count their sections for themselves, so these numbers show that the view has
    // learnt of the five rows and the fourth column added while drawing was off.
    EXPECT_EQ(view->verticalHeader()->count(), 5);
    EXPECT_EQ(view->horizontalHeader()->count(), 4);
    EXPECT_EQ(gui::GetColumnWidth(list, 3), 66);
    QAbstractItemModel* model = view->model();
    EXPECT_EQ(model->data(model->index(4, 2)).toString(), "neu");
    EXPECT_EQ(model->data(model->index(3, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    // Asks Qt's own selection as well, because the gadget's state alone wouldn't show that the row
    // appears selected in the view.
    EXPECT_TRUE(view->selectionModel()->isRowSelected(4, QModelIndex()));
    EXPECT_EQ(gui::GetGadgetState(list), 4);
    EXPECT_TRUE(GadgetEvents(list).empty()) << "none of that was the user's doing";

    // Other gadgets only stop drawing.
    int button = gui::ButtonGadget(gui::ANY, 0, 420, 80, 24, "OK");
    gui::SetGadgetRedraw(button, false);
    EXPECT_FALSE(WidgetOf<QWidget>(button)->updatesEnabled());
    gui::SetGadgetRedraw(button, true);
    EXPECT_TRUE(WidgetOf<QWidget>(button)->updatesEnabled());
}

// Rows from a source: the list asks only for the rows it shows or that a call reads, and copies every
// row in before one of them changes, after which the source is no longer asked.
TEST_F(ListsTest, ListIconRowsFromASourceAreAskedWhenNeededAndCopiedInBeforeAChange) {
    // The list begins with two rows of its own and a selection, so the test also shows that a
    // source replaces both.
    int list = MakeList(2);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < 100000; ++i) names.push_back("n" + std::to_string(i));
    int asked = 0;
    // Each call makes a new source, but they all refer to the same names and counter, which must
    // therefore outlive the list's use of them. The counter goes up with each request for a row's
    // content, not for its data.
    auto source = [&names, &asked] {
        gui::ListRowSource rows;
        rows.data = [](int row) { return int64_t{row} * 10; };
        rows.content = [&names, &asked](int row, gui::ListRowContent& content) {
            ++asked;
            // More cells than columns: the extra ones are dropped.
            content.cells = {names[size_t(row)], "Ort " + std::to_string(row), std::to_string(row % 7), "zu viel"};
            content.image = 0;
            // The colours depend on the row number, so a mixed-up row would show: odd rows are
            // tinted, even ones have no back colour, and row 3 alone has a red front.
            content.back = row % 2 ? gui::RGB(245, 245, 255) : gui::NO_COLOR;
            content.front = row == 3 ? gui::RGB(200, 0, 0) : gui::NO_COLOR;
        };
        return rows;
    };
    gui::SetGadgetState(list, 1);
    gui::SetGadgetRowSource(list, 100000, source());
    Settle();
    EXPECT_EQ(gui::CountGadgetItems(list), 100000);
    EXPECT_EQ(view->model()->rowCount(), 100000);
    EXPECT_EQ(gui::GetGadgetState(list), -1) << "new rows, no selection";
    // A list 400 pixels high shows far fewer than 1000 rows, so the bound leaves ample room for
    // repeated requests and still fails if all 100000 rows were fetched.
    EXPECT_LT(asked, 1000) << "only the rows in sight are asked for";

    // Row 70001 is far out of sight, so its content has to be asked for by the read itself. Being
    // odd it is tinted, unlike row 70000, and its data is 70001 * 10 = 700010.
    EXPECT_EQ(gui::GetGadgetItemText(list, 70001, 0), "n70001");
    EXPECT_EQ(gui::GetGadgetItemText(list, 70001, 1), "Ort 70001");
    EXPECT_EQ(gui::GetGadgetItemText(list, 70001, 3), "");
    EXPECT_EQ(gui::GetGadgetItemData(list, 70001), 700010);
    EXPECT_EQ(gui::GetGadgetItemColor(list, 70001, gui::COLOR_BACK), gui::RGB(245, 245, 255));
    EXPECT_EQ(gui::GetGadgetItemColor(list, 70000, gui::COLOR_BACK), gui::NO_COLOR);
    QAbstractItemModel* model = view->model();
    EXPECT_EQ(model->data(model->index(3, 2)).toString(), "3");
    EXPECT_EQ(model->data(model->index(3, 1), Qt::ForegroundRole).value<QBrush>().color(), QColor(200, 0, 0));
    EXPECT_EQ(model->columnCount(), 3);

    gui::SetGadgetState(list, 50000);
    EXPECT_EQ(gui::GetGadgetState(list), 50000);
    EXPECT_EQ(gui::GetGadgetText(list), "n50000");
    EXPECT_TRUE(GadgetEvents(list).empty()) << "none of that was the user's doing";

    // A change copies the rows in: they no longer follow the source's data, and the selection stays.
    gui::SetGadgetItemText(list, 2, "neu", 1);
    // Row 3 must go on reading "n3": had it not been copied in at the change just made, the new
    // name would show through. The counter is set back here so that its check further down covers
    // all the reads and the removal in between.
    names[3] = "anders";
    asked = 0;
    EXPECT_EQ(gui::GetGadgetItemText(list, 2, 1), "neu");
    EXPECT_EQ(gui::GetGadgetItemText(list, 3, 0), "n3");
    EXPECT_EQ(gui::GetGadgetItemData(list, 99999), 999990);
    EXPECT_EQ(gui::GetGadgetItemColor(list, 3, gui::COLOR_FRONT, 1), gui::RGB(200, 0, 0));
    EXPECT_EQ(gui::GetGadgetState(list), 50000);
    gui::RemoveGadgetItem(list, 0);
    EXPECT_EQ(gui::CountGadgetItems(list), 99999);
    // The copied rows close up like ordinary ones: without "n0", "n1" is row 0 and 99999 rows
    // remain.
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 0), "n1");
    EXPECT_EQ(asked, 0);

    // A fill with redraw off reaches the view when it is switched on; clearing ends the source.
    gui::SetGadgetRedraw(list, false);
    // A new source can be set after an earlier one has been copied in. It reads the names as they
    // are now, so row 3 becomes "anders".
    gui::SetGadgetRowSource(list, 5, source());
    gui::SetGadgetRedraw(list, true);
    Settle();
    EXPECT_EQ(view->verticalHeader()->count(), 5);
    EXPECT_EQ(model->data(model->index(3, 0)).toString(), "anders");
    gui::ClearGadgetItems(list);
    EXPECT_EQ(gui::CountGadgetItems(list), 0);
    // The list takes rows of its own again, starting at index 0; column 1 must read "zwei", where
    // the source would have given "Ort 0".
    EXPECT_EQ(gui::AddGadgetRow(list, -1, {"eins", "zwei"}), 0);
    EXPECT_EQ(gui::GetGadgetItemText(list, 0, 1), "zwei");
    EXPECT_EQ(gui::GetGadgetItemData(list, 0), 0);
}

// ---------------------------------------------------------------- list icon: user input

TEST_F(ListsTest, ListIconHeaderClicksReportTheColumn) {
    int list = MakeList(3);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    QHeaderView* header = view->horizontalHeader();
    // A row is selected beforehand so that a header click that changed or cleared the selection
    // would be noticed in the loop.
    gui::SetGadgetState(list, 1);
    struct Case {
        Qt::MouseButton button;
        int column;
        int type;
    };
    for (const Case& c : {Case{Qt::LeftButton, 0, gui::ET_COLUMN_CLICK}, Case{Qt::LeftButton, 2, gui::ET_COLUMN_CLICK},
                          Case{Qt::RightButton, 1, gui::ET_HEADER_RIGHT_CLICK},
                          Case{Qt::RightButton, 2, gui::ET_HEADER_RIGHT_CLICK}}) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " type " + std::to_string(c.type));
        // The middle of the section keeps away from its edges, where Qt would take the press for
        // the start of a column resize.
        const QPoint centre(header->sectionViewportPosition(c.column) + header->sectionSize(c.column) / 2,
                            header->height() / 2);
        Click(header->viewport(), centre, c.button);
        auto events = GadgetEvents(list);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, c.type);
        EXPECT_EQ(events[0].second, c.column);
        EXPECT_EQ(gui::GetGadgetState(list), 1);   // a header click selects nothing
    }
    // The columns take about 300 of the list's 600 pixels, so a point just past the last one lies
    // on empty header. The assertion makes sure it is still inside the viewport.
    const int rightOfColumns = header->sectionViewportPosition(2) + header->sectionSize(2) + 5;
    ASSERT_LT(rightOfColumns, header->viewport()->width());
    Click(header->viewport(), QPoint(rightOfColumns, header->height() / 2), Qt::RightButton);
    auto events = GadgetEvents(list);
    ASSERT_EQ(events.size(), 1u) << "a right click beside the last column still reaches the list";
    EXPECT_EQ(events[0].first, gui::ET_HEADER_RIGHT_CLICK);
    // With no column under the mouse the event's data is -1, which a program has to tell apart
    // from column 0.
    EXPECT_EQ(events[0].second, -1);
}

TEST_F(ListsTest, ListIconClicksSelectAndReport) {
    int list = MakeList(4);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    // Works in viewport coordinates, as the mouse helpers expect when the viewport is their
    // target.
    auto centreOf = [&](int row, int column) { return view->visualRect(view->model()->index(row, column)).center(); };
    // Three row heights below the top of the last row, number 3, is where row 6 would begin, so
    // the point is surely on empty space; the assertion checks that it is still in view.
    const QPoint belowRows(50, view->rowViewportPosition(3) + view->rowHeight(3) * 3);
    ASSERT_LT(belowRows.y(), viewport->height());

    DoubleClick(viewport, centreOf(2, 1));
    auto types = TypesOf(GadgetEvents(list));
    // The selection changes with the first click, so the change is reported before it. The second
    // click finds the row already selected and adds no further change.
    EXPECT_EQ(types, (std::vector<int>{gui::ET_CHANGE, gui::ET_LEFT_CLICK, gui::ET_LEFT_DOUBLE_CLICK}));
    EXPECT_EQ(gui::GetGadgetState(list), 2);

    // A right click selects the row under the mouse before it reports.
    Click(viewport, centreOf(0, 2), Qt::RightButton);
    EXPECT_EQ(TypesOf(GadgetEvents(list)), (std::vector<int>{gui::ET_CHANGE, gui::ET_RIGHT_CLICK}));
    EXPECT_EQ(gui::GetGadgetState(list), 0);

    // Empty space below the rows: the click clears the selection, the double click still arrives.
    DoubleClick(viewport, belowRows);
    types = TypesOf(GadgetEvents(list));
    EXPECT_TRUE(Contains(types, gui::ET_LEFT_DOUBLE_CLICK));
    EXPECT_TRUE(Contains(types, gui::ET_CHANGE));
    EXPECT_EQ(gui::GetGadgetState(list), -1);
    Click(viewport, belowRows, Qt::RightButton);
    // The selection is already empty, so this time the right click changes nothing and is reported
    // alone.
    EXPECT_EQ(TypesOf(GadgetEvents(list)), std::vector<int>{gui::ET_RIGHT_CLICK});

    // Keyboard selection is the user's too.
    gui::SetGadgetState(list, 1);
    view->setFocus();
    SendKey(view, Qt::Key_Down);
    EXPECT_EQ(gui::GetGadgetState(list), 2);
    EXPECT_TRUE(Contains(TypesOf(GadgetEvents(list)), gui::ET_CHANGE));
}

TEST_F(ListsTest, ListIconDraggingARowAsksTheProgramToStartTheDrag) {
    int list = MakeList(3);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    QWidget* viewport = view->viewport();
    // The mouse goes 45 pixels in three moves with the button held, well past the distance at
    // which Qt takes a move for a drag.
    QPoint p = view->visualRect(view->model()->index(1, 0)).center();
    SendMouse(viewport, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 3; ++step)
        SendMouse(viewport, QEvent::MouseMove, p + QPoint(step * 15, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseButtonRelease, p + QPoint(45, 0), Qt::LeftButton);
    auto types = TypesOf(GadgetEvents(list));
    // Further moves in the same drag must not ask again, so the events are counted, not merely
    // searched. The press itself has selected the row that is dragged.
    EXPECT_EQ(std::count(types.begin(), types.end(), gui::ET_DRAG_START), 1);
    EXPECT_EQ(gui::GetGadgetState(list), 1);
}

TEST_F(ListsTest, ListIconCellAtMapsGadgetPointsToCells) {
    int list = MakeList(5);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    struct Case {
        int row, column;
    };
    for (const Case& c : {Case{0, 0}, Case{0, 2}, Case{3, 1}, Case{4, 2}}) {
        QPoint inViewport = view->visualRect(view->model()->index(c.row, c.column)).center();
        // visualRect answers in viewport coordinates while ListIconCellAt takes points in the
        // gadget, which include the header above the rows, so the point is converted first.
        QPoint inGadget = view->viewport()->mapTo(view, inViewport);
        // -9 is neither a cell of the list nor the -1 of a miss, so an output the call left
        // unwritten would be noticed.
        int row = -9, column = -9;
        EXPECT_TRUE(gui::ListIconCellAt(list, inGadget.x(), inGadget.y(), row, column));
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
    int row = -9, column = -9;
    const int headerY = view->horizontalHeader()->height() / 2;
    EXPECT_FALSE(gui::ListIconCellAt(list, 20, headerY, row, column)) << "the header is no cell";
    const QPoint below = view->viewport()->mapTo(view, QPoint(20, view->rowViewportPosition(4) + 3 * view->rowHeight(4)));
    EXPECT_FALSE(gui::ListIconCellAt(list, below.x(), below.y(), row, column));
    // Below the rows the call not only returns false but sets the row to -1, replacing the -9.
    EXPECT_EQ(row, -1);
}

TEST_F(ListsTest, ListIconGadgetColours) {
    int list = MakeList(2, gui::LI_ALWAYS_SHOW_SELECTION | gui::LI_GRID_LINES);
    auto* view = WidgetOf<QTableView>(list);
    ASSERT_NE(view, nullptr);
    gui::SetGadgetColor(list, gui::COLOR_BACK, gui::RGB(250, 240, 230));
    gui::SetGadgetColor(list, gui::COLOR_FRONT, gui::RGB(10, 20, 30));
    gui::SetGadgetColor(list, gui::COLOR_LINE, gui::RGB(1, 100, 200));
    EXPECT_EQ(gui::GetGadgetColor(list, gui::COLOR_BACK), gui::RGB(250, 240, 230));
    EXPECT_EQ(gui::GetGadgetColor(list, gui::COLOR_FRONT), gui::RGB(10, 20, 30));
    EXPECT_EQ(gui::GetGadgetColor(list, gui::COLOR_LINE), gui::RGB(1, 100, 200));
    EXPECT_EQ(view->palette().color(QPalette::Base), QColor(250, 240, 230));
    // LI_ALWAYS_SHOW_SELECTION: the highlight keeps its active colour without the focus.
    EXPECT_EQ(view->palette().color(QPalette::Inactive, QPalette::Highlight),
              view->palette().color(QPalette::Active, QPalette::Highlight));
    gui::SetGadgetColor(list, gui::COLOR_BACK, gui::NO_COLOR);
    // Without a colour of its own the list must look like other widgets of its class again, so the
    // comparison is with the application's palette for this view, not with a fixed colour.
    EXPECT_EQ(view->palette().color(QPalette::Base), QApplication::palette(view).color(QPalette::Base));
}

// ---------------------------------------------------------------- list view

TEST_F(ListsTest, ListViewItemsDataAndClicks) {
    int list = gui::ListViewGadget(gui::ANY, 0, 0, 200, 300);
    ASSERT_NE(list, 0);
    EXPECT_EQ(gui::AddGadgetItem(list, -1, "Eins"), 0);
    EXPECT_EQ(gui::AddGadgetItem(list, -1, "Drei"), 1);
    // Inserted between the two rows already there, "Zwei" pushes "Drei" to index 2, where the data
    // is then set.
    EXPECT_EQ(gui::AddGadgetItem(list, 1, "Zwei"), 1);
    gui::SetGadgetItemData(list, 2, int64_t(-1) << 40);
    ASSERT_EQ(gui::CountGadgetItems(list), 3);
    EXPECT_EQ(gui::GetGadgetItemText(list, 2), "Drei");
    EXPECT_EQ(gui::GetGadgetItemData(list, 2), int64_t(-1) << 40);
    // Adding items selects none of them.
    EXPECT_EQ(gui::GetGadgetState(list), -1);
    Settle();

    auto* view = WidgetOf<QAbstractItemView>(list);
    ASSERT_NE(view, nullptr);
    Click(view->viewport(), view->visualRect(view->model()->index(1, 0)).center(), Qt::LeftButton);
    EXPECT_EQ(TypesOf(GadgetEvents(list)), (std::vector<int>{gui::ET_CHANGE, gui::ET_LEFT_CLICK}));
    EXPECT_EQ(gui::GetGadgetState(list), 1);
    EXPECT_EQ(gui::GetGadgetText(list), "Zwei");
    EXPECT_EQ(gui::GetGadgetItemState(list, 1), gui::ITEM_SELECTED);
    // A selection made by the program moves the state to row 0 without posting an event, unlike
    // the click before.
    gui::SetGadgetState(list, 0);
    EXPECT_EQ(gui::GetGadgetText(list), "Eins");
    EXPECT_TRUE(GadgetEvents(list).empty());
    gui::RemoveGadgetItem(list, 0);
    EXPECT_EQ(gui::GetGadgetItemText(list, 0), "Zwei");
}

// ---------------------------------------------------------------- tree

TEST_F(ListsTest, TreeBuildsBranchesFromSublevelsAndAddressesItemsInDisplayOrder) {
    int tree = gui::TreeGadget(gui::ANY, 0, 0, 300, 400);
    ASSERT_NE(tree, 0);
    struct Add {
        int position;
        std::string text;
        int sublevel;
    };
    // Each addition with the flat order it must give afterwards, as "text/sublevel".
    const std::vector<Add> adds = {
        {-1, "Kunden", 0}, {-1, "Bonn", 1}, {-1, "Meier", 2}, {-1, "Köln", 1}, {-1, "Lieferanten", 0},
        {-1, "Tief", 7},     // deeper than one below its predecessor: one below it
        {3, "Schmidt", 2},   // in the middle: after Meier, below Bonn
    };
    for (const Add& a : adds) {
        // The returned index is where the item really landed, so the data goes to the right item
        // even when it was inserted in the middle.
        int index = gui::AddGadgetItem(tree, a.position, a.text, 0, a.sublevel);
        // The data follows from the text, so it can be worked out again from the name wherever the
        // item ends up: "Tief", four bytes long, gets -4000000000000, which needs more than 32
        // bits.
        gui::SetGadgetItemData(tree, index, (int64_t)a.text.size() * -1000000000000LL);
    }
    // "Schmidt", inserted at 3, stands between "Meier" and "Köln" and moves the later items down
    // by one. "Tief" asked for level 7 but follows an item of level 0, so it becomes level 1.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Kunden", 0}, {"Bonn", 1}, {"Meier", 2}, {"Schmidt", 2}, {"Köln", 1}, {"Lieferanten", 0}, {"Tief", 1}};
    ASSERT_EQ(gui::CountGadgetItems(tree), (int)expected.size());
    for (int i = 0; i < (int)expected.size(); ++i) {
        EXPECT_EQ(gui::GetGadgetItemText(tree, i), expected[i].first) << i;
        EXPECT_EQ(gui::GetGadgetItemAttribute(tree, i, gui::ITEM_ATTR_SUBLEVEL), expected[i].second) << i;
        EXPECT_EQ(gui::GetGadgetItemData(tree, i), (int64_t)expected[i].first.size() * -1000000000000LL) << i;
    }

    // Collapsed branches keep their places in the numbering.
    gui::SetGadgetItemState(tree, 0, gui::ITEM_COLLAPSED);
    EXPECT_EQ(gui::GetGadgetItemState(tree, 0), gui::ITEM_COLLAPSED);
    EXPECT_EQ(gui::GetGadgetItemText(tree, 4), "Köln");
    // An item keeps its own open or closed state even while the branch above it is collapsed.
    gui::SetGadgetItemState(tree, 1, gui::ITEM_EXPANDED);
    EXPECT_TRUE(gui::GetGadgetItemState(tree, 1) & gui::ITEM_EXPANDED);
    EXPECT_EQ(gui::GetGadgetItemState(tree, 2), 0);   // a leaf is neither

    // Item 3 lies inside the collapsed branch and can still be selected by its flat number.
    gui::SetGadgetState(tree, 3);
    EXPECT_EQ(gui::GetGadgetState(tree), 3);
    EXPECT_EQ(gui::GetGadgetText(tree), "Schmidt");
    EXPECT_TRUE(gui::GetGadgetItemState(tree, 3) & gui::ITEM_SELECTED);
    EXPECT_TRUE(GadgetEvents(tree).empty());

    // Removing an item takes its branch with it.
    gui::RemoveGadgetItem(tree, 1);
    // "Bonn" goes together with "Meier" and "Schmidt", so four of the seven items are left. The
    // selected "Schmidt" was among those removed, and the state must fall to -1 instead of
    // pointing at whichever item now has number 3.
    const std::vector<std::string> left = {"Kunden", "Köln", "Lieferanten", "Tief"};
    ASSERT_EQ(gui::CountGadgetItems(tree), (int)left.size());
    for (int i = 0; i < (int)left.size(); ++i) EXPECT_EQ(gui::GetGadgetItemText(tree, i), left[i]);
    EXPECT_EQ(gui::GetGadgetState(tree), -1);
    EXPECT_EQ(gui::GetGadgetItemData(tree, 3), 4 * -1000000000000LL);
}

TEST_F(ListsTest, TreeClicksSelectAndReport) {
    int tree = gui::TreeGadget(gui::ANY, 0, 0, 300, 400, gui::TREE_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetItem(tree, -1, "Wurzel", 0, 0);
    gui::AddGadgetItem(tree, -1, "Kind", 0, 1);
    gui::AddGadgetItem(tree, -1, "Zweite Wurzel", 0, 0);
    // A child in a collapsed branch has no rectangle in the view, so without this the click meant
    // for "Kind" would have no place to go.
    gui::SetGadgetItemState(tree, 0, gui::ITEM_EXPANDED);
    Settle();
    auto* view = WidgetOf<QAbstractItemView>(tree);
    ASSERT_NE(view, nullptr);
    // The row here counts among the children of one parent, unlike the gadget's flat numbers:
    // "Zweite Wurzel" is row 1 at the top level but item 2 for GetGadgetState.
    auto centreOf = [&](int row, QModelIndex parent) { return view->visualRect(view->model()->index(row, 0, parent)).center(); };
    const QModelIndex root = view->model()->index(0, 0);

    Click(view->viewport(), centreOf(0, root), Qt::RightButton);   // "Kind"
    EXPECT_EQ(TypesOf(GadgetEvents(tree)), (std::vector<int>{gui::ET_CHANGE, gui::ET_RIGHT_CLICK}));
    EXPECT_EQ(gui::GetGadgetState(tree), 1);

    DoubleClick(view->viewport(), centreOf(1, QModelIndex()));   // "Zweite Wurzel"
    auto types = TypesOf(GadgetEvents(tree));
    EXPECT_EQ(types, (std::vector<int>{gui::ET_CHANGE, gui::ET_LEFT_CLICK, gui::ET_LEFT_DOUBLE_CLICK}));
    EXPECT_EQ(gui::GetGadgetState(tree), 2);
}

// ---------------------------------------------------------------- combo box

TEST_F(ListsTest, ComboBoxItemsDataStateAndUserChoice) {
    int combo = gui::ComboBoxGadget(gui::ANY, 0, 0, 200, 24);
    ASSERT_NE(combo, 0);
    const std::vector<std::pair<std::string, int64_t>> items = {{"Herr", 1}, {"Frau", -2}, {"Firma", int64_t(1) << 33}};
    for (auto& [text, data] : items) gui::SetGadgetItemData(combo, gui::AddGadgetItem(combo, -1, text), data);
    // A plain QComboBox makes the first item added to it the current one, so the -1 has to come
    // from the gadget layer.
    EXPECT_EQ(gui::GetGadgetState(combo), -1) << "adding items chooses none";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gui::GetGadgetItemText(combo, i), items[i].first);
        EXPECT_EQ(gui::GetGadgetItemData(combo, i), items[i].second);
    }
    gui::SetGadgetState(combo, 1);
    EXPECT_EQ(gui::GetGadgetState(combo), 1);
    EXPECT_EQ(gui::GetGadgetText(combo), "Frau");
    EXPECT_TRUE(GadgetEvents(combo).empty()) << "SetGadgetState posts nothing";

    auto* box = WidgetOf<QComboBox>(combo);
    ASSERT_NE(box, nullptr);
    // With the list closed, Down goes straight to the next item, from 1 to 2, and counts as the
    // user's choice.
    SendKey(box, Qt::Key_Down);
    EXPECT_EQ(TypesOf(GadgetEvents(combo)), std::vector<int>{gui::ET_CHANGE});
    EXPECT_EQ(gui::GetGadgetState(combo), 2);
    EXPECT_EQ(gui::GetGadgetItemData(combo, (int)gui::GetGadgetState(combo)), int64_t(1) << 33);
}

TEST_F(ListsTest, EditableComboBoxKeepsTypedTextAndReportsEdits) {
    int combo = gui::ComboBoxGadget(gui::ANY, 0, 0, 200, 24, gui::COMBO_EDITABLE);
    gui::SetGadgetText(combo, "Bon");
    gui::AddGadgetItem(combo, -1, "Berlin");
    gui::AddGadgetItem(combo, -1, "Bonn");
    // The text was set before there were any items. Adding "Bonn", which begins with it, must
    // neither complete the text nor choose the item.
    EXPECT_EQ(gui::GetGadgetText(combo), "Bon");
    EXPECT_EQ(gui::GetGadgetState(combo), -1);
    EventsThereNow();

    auto* box = WidgetOf<QComboBox>(combo);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    // The key goes to the line edit inside the box, which is the part that takes text; the letter
    // is appended to "Bon" and reported as one change.
    SendKey(box->lineEdit(), Qt::Key_N, "n");
    EXPECT_EQ(gui::GetGadgetText(combo), "Bonn");
    EXPECT_EQ(TypesOf(GadgetEvents(combo)), std::vector<int>{gui::ET_CHANGE});

    gui::SetGadgetState(combo, 0);
    // Choosing an item from the program replaces what was typed with the item's text and posts
    // nothing.
    EXPECT_EQ(gui::GetGadgetText(combo), "Berlin");
    EXPECT_TRUE(GadgetEvents(combo).empty());
}

// ---------------------------------------------------------------- misuse

TEST_F(ListsTest, MisuseIsReportedNotFatal) {
    // The last message stays until it is cleared, so it is cleared before each case; otherwise one
    // left by an earlier call would pass for the expected one.
    gui::ClearLastMisuse();
    // No gadget has this number: the call must return -1 and leave a message, and the test then
    // simply goes on.
    EXPECT_EQ(gui::AddGadgetItem(987654, -1, "x"), -1);
    EXPECT_NE(gui::LastMisuse(), "");

    gui::ClearLastMisuse();
    int tree = gui::TreeGadget(gui::ANY, 0, 0, 100, 100);
    gui::AddGadgetColumn(tree, 0, "Spalte", 50);
    EXPECT_NE(gui::LastMisuse(), "") << "a tree has no columns";

    gui::ClearLastMisuse();
    int list = MakeList(1);
    gui::SetGadgetItemColor(list, 0, gui::COLOR_TITLE_BACK, gui::RGB(1, 1, 1));
    EXPECT_NE(gui::LastMisuse(), "");
}

}  // namespace
