// The list gadgets: list icon (report list over our own row model), list view, tree and combo box.
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui::internal {
namespace {

// Builds four kinds of list gadget on Qt widgets and turns mouse, keyboard and selection changes
// into queued gadget events. Creation runs through one template that makes the implementation
// under the current parent widget and hands it to the registry, which gives it its number. The
// three item-view kinds share a view template that reports clicks, keys and drags, and a counter
// that mutes change events while the program itself edits the view. The list icon keeps its rows
// in its own table model, or asks a row source for them until something has to be edited. The
// combo box tells user choices from program changes with a flag instead of the counter.
constexpr int kIconSize = 16;
// Holds the program's 64-bit item value in the list view and the tree. It sits one above
// Qt::UserRole and must not be shared with other data on those items.
constexpr int kItemDataRole = Qt::UserRole + 1;

// A negative colour stands for "none" and becomes an invalid QColor, which the callers below read
// as "use the next colour up": the row's colour for a cell, the gadget's for a row.
QColor ColourOrNone(int64_t colour) { return colour < 0 ? QColor() : ToQColor(colour); }
// The way back of ColourOrNone, so that a colour that was not set is reported as NO_COLOR and not
// as the black an invalid QColor would convert to.
int64_t ColourOrNoColour(const QColor& colour) { return colour.isValid() ? FromQColor(colour) : NO_COLOR; }

// Gives the horizontal part only; the model adds Qt::AlignVCenter itself. An unknown value falls
// back to left.
Qt::Alignment AlignmentOf(int align) {
    switch (align) {
    case ALIGN_RIGHT: return Qt::AlignRight;
    case ALIGN_CENTER: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Shrinks but does not enlarge: a 64 by 32 image becomes 16 by 8, a 10 by 10 image stays as it is.
// An unknown number gives a null pixmap, which is passed on unscaled.
QPixmap SmallPixmap(int image) {
    QPixmap pixmap = PixmapOf(image);
    if (!pixmap.isNull() && (pixmap.width() > kIconSize || pixmap.height() > kIconSize))
        pixmap = pixmap.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return pixmap;
}

// A null pixmap gives an empty icon, so an item with image 0 or an unknown number shows none.
QIcon SmallIcon(int image) {
    QPixmap pixmap = image ? SmallPixmap(image) : QPixmap();
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

// Rows keep only image numbers; the 16 px pixmaps are made once per image and remade when the image
// behind the number changes (another QImage, or the same one drawn on).
class SmallPixmapCache {
public:
    // The cache key is compared on each call because image numbers can be reused and images
    // painted on. QImage gives changed contents another key, so a stale pixmap is replaced at the
    // next paint without anyone having to announce the change.
    QPixmap get(int image) {
        if (image == 0) return {};
        const QImage* source = ImageOf(image);
        if (!source || source->isNull()) {
            // The number has lost its image, so the pixmap made from the old one is dropped
            // instead of kept for good.
            entries_.erase(image);
            return {};
        }
        auto it = entries_.find(image);
        if (it != entries_.end() && it->second.key == source->cacheKey()) return it->second.pixmap;
        Entry entry{source->cacheKey(), SmallPixmap(image)};
        entries_[image] = entry;
        return entry.pixmap;
    }

private:
    struct Entry {
        qint64 key = 0;
        QPixmap pixmap;
    };
    std::map<int, Entry> entries_;
};

// Copies the active selection colours over the inactive ones in the given palette. Otherwise
// styles that use the inactive group would dim the selection when the window is not active. The
// caller still has to set the palette on the view.
void KeepSelectionColourWhenInactive(QPalette& palette) {
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
}

// ---------------------------------------------------------------- shared item view behaviour

// Base of the gadgets built on a Qt item view. `quiet` is raised while the program changes the view,
// so that only user input becomes ET_CHANGE.
class ItemViewGadget : public GadgetImpl {
public:
    // A counter and not a flag, because guards nest: switching redraw on raises it to 1 and calls
    // setState, which raises it to 2. Events must stay muted until the outer guard has gone too.
    int quiet = 0;
    bool returnToWindow = false;   // see PassListReturnToWindow
    virtual QAbstractItemView* itemView() = 0;
    // Classic report lists drop the selection on a click into empty space; list boxes and trees keep it.
    virtual bool clearsOnEmptyClick() const { return false; }

    // Target of the views' selection and tick signals. Qt emits the same signals for program
    // changes, so the counter is the one thing that tells the two apart here.
    void selectionChangedByView() {
        if (!quiet) PostGadgetEvent(number, ET_CHANGE);
    }

    // A right click selects the item under the mouse first (keeping a multi-selection it belongs to).
    void selectForContextClick(const QModelIndex& index) {
        QItemSelectionModel* selection = itemView()->selectionModel();
        if (!selection) return;
        if (index.isValid()) {
            if (selection->isSelected(index))
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            else
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else if (clearsOnEmptyClick()) {
            selection->clear();
        }
    }

    // Where a menu asked for by the keyboard opens: under the selected row (the current one when it
    // is selected), brought into sight first; at the top of the list when no row is selected.
    QPoint keyboardMenuPoint() {
        QAbstractItemView* view = itemView();
        QWidget* viewport = view->viewport();
        QModelIndex row;
        if (QItemSelectionModel* selection = view->selectionModel()) {
            const QModelIndex current = selection->currentIndex();
            if (current.isValid() && selection->isSelected(current)) row = current;
            else if (!selection->selection().isEmpty()) row = selection->selection().first().topLeft();
        }
        QPoint at(0, 0);
        if (row.isValid()) {
            // Scrolling comes first, because visualRect gives the place at the present scroll
            // position and a row out of sight would yield a point outside the list.
            view->scrollTo(row);
            // The cut with the viewport keeps the point on the visible part of the row. A
            // rectangle at (0, 40) of 300 by 18 in a viewport 200 wide becomes 200 by 18, and the
            // menu opens at (99, 57) before mapping to the screen.
            const QRect shown = view->visualRect(row).intersected(viewport->rect());
            if (!shown.isEmpty()) at = QPoint(shown.center().x(), shown.bottom());
        }
        return viewport->mapToGlobal(at);
    }

    // Takes the index found under the mouse when the press came in. Does nothing for a hit on a
    // row or for kinds that keep their selection.
    void clearSelectionAfterEmptyClick(const QModelIndex& index) {
        if (index.isValid() || !clearsOnEmptyClick()) return;
        if (QItemSelectionModel* selection = itemView()->selectionModel()) selection->clear();
    }
};

// Scope guard that mutes change events. Hold one in a method that can alter selection or items
// from the program's side; the count drops again on early returns as well.
struct Quiet {
    explicit Quiet(ItemViewGadget& gadget) : gadget_(gadget) { ++gadget_.quiet; }
    ~Quiet() { --gadget_.quiet; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    ItemViewGadget& gadget_;
};

// Turns mouse input on an item view into gadget events and replaces Qt's own drag by ET_DRAG_START
// (the program answers it with DragFiles/DragText/DragPrivate).
template <class Base>
class ReportingView : public Base {
public:
    // The owner outlives the use made of it here: the gadgets delete their view in their
    // destructors, before the gadget's own members go.
    ReportingView(ItemViewGadget* owner, QWidget* parent) : Base(parent), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (insideDoubleClick_) {
            Base::mousePressEvent(event);
            return;
        }
        // Looked up before the base class acts, since its handling may scroll or change what lies
        // under the mouse.
        const QModelIndex index = this->indexAt(event->position().toPoint());
        if (event->button() == Qt::RightButton) {
            // The right button does not reach the base class, so taking the focus is done here,
            // and only where the view's policy lets a click do so.
            if (this->focusPolicy() & Qt::ClickFocus) this->setFocus(Qt::MouseFocusReason);
            owner_->selectForContextClick(index);
            event->accept();
            PostGadgetEvent(owner_->number, ET_RIGHT_CLICK);
            return;
        }
        // The base class selects first. A change of selection therefore posts ET_CHANGE before
        // ET_LEFT_CLICK, and the program reads the new row when it handles the click.
        Base::mousePressEvent(event);
        if (event->button() == Qt::LeftButton) {
            owner_->clearSelectionAfterEmptyClick(index);
            PostGadgetEvent(owner_->number, ET_LEFT_CLICK);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // The press of the right button was kept from the base class, so its release is kept from
        // it too; the base would otherwise see a release that has no press.
        if (event->button() == Qt::RightButton) {
            event->accept();
            return;
        }
        Base::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Taken before the base class runs, because a tree may open or close the branch and so
        // rearrange the rows.
        const QModelIndex index = this->indexAt(event->position().toPoint());
        if (event->button() == Qt::RightButton) {
            owner_->selectForContextClick(index);
            event->accept();
            PostGadgetEvent(owner_->number, ET_RIGHT_DOUBLE_CLICK);
            return;
        }
        if (event->button() != Qt::LeftButton) {
            Base::mouseDoubleClickEvent(event);
            return;
        }
        // The base class selects (through mousePressEvent when the press went elsewhere) and, for
        // trees, toggles the branch; it must not report a second click.
        insideDoubleClick_ = true;
        Base::mouseDoubleClickEvent(event);
        insideDoubleClick_ = false;
        owner_->clearSelectionAfterEmptyClick(index);
        PostGadgetEvent(owner_->number, ET_LEFT_DOUBLE_CLICK);
    }

    // The order matters little between the two helpers, as they look at different keys, but both
    // must come before the base class, which would act on the same keys from its current row.
    void keyPressEvent(QKeyEvent* event) override {
        if (openSelectedRowByReturn(event) || moveFromSelectedRow(event)) return;
        Base::keyPressEvent(event);
    }

    // The keyboard's context-menu event (the context-menu key, Shift+F10) is the right click on the
    // selected row, which it leaves selected; the mouse's is left alone, as its press reported it.
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (event->reason() == QContextMenuEvent::Mouse) {
            Base::contextMenuEvent(event);
            return;
        }
        event->accept();
        // Only the gadget is set, since PostKeyboardRightClick makes the right-click event itself.
        // The point is computed at once, while the selected row is known.
        Event ev;
        ev.gadget = owner_->number;
        PostKeyboardRightClick(ev, owner_->keyboardMenuPoint());
    }

    // Called by Qt when a drag gesture begins. No QDrag is made here, so nothing is dragged unless
    // the program starts a drag in answer to the event.
    void startDrag(Qt::DropActions) override { PostGadgetEvent(owner_->number, ET_DRAG_START); }

private:
    // Return on a selected row opens it as a double click does; without one, or in a list that passes
    // it on, it goes on to the window (its default button). true when Return was taken.
    bool openSelectedRowByReturn(QKeyEvent* event) {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        QItemSelectionModel* selection = this->selectionModel();
        // The keypad modifier is masked out because the Enter key of the number pad carries it.
        // Control, Shift or Alt with Return is not taken and goes on to the base class.
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier) || !selection || !selection->hasSelection() ||
            owner_->returnToWindow)
            return false;
        event->accept();
        // A held key is taken but reported once: the repeats are swallowed, so they neither open
        // the row again nor reach the window's default button.
        if (!event->isAutoRepeat()) PostGadgetEvent(owner_->number, ET_LEFT_DOUBLE_CLICK);
        return true;
    }

    // The arrow and page keys move from the row that shows selected, not from Qt's current row, which
    // a list gets with the focus while none is selected. With none, Down and Up select the first row.
    // true when the key was taken.
    bool moveFromSelectedRow(QKeyEvent* event) {
        const int key = event->key();
        if (key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_PageDown && key != Qt::Key_PageUp) return false;
        QItemSelectionModel* selection = this->selectionModel();
        QAbstractItemModel* model = this->model();
        // An empty list is left to the base class; the code below needs a row 0 to go to.
        if (!selection || !model || model->rowCount(this->rootIndex()) == 0) return false;
        const QModelIndexList selected = selection->selectedIndexes();
        if (!selected.isEmpty()) {
            // The current row and the selected row can differ. Moving the current one onto the
            // selection without changing it, and returning false, lets the base class do the real
            // move from there.
            if (!selection->isSelected(selection->currentIndex()))
                selection->setCurrentIndex(selected.first(), QItemSelectionModel::NoUpdate);
            return false;
        }
        const QModelIndex first = model->index(0, 0, this->rootIndex());
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            // With nothing selected a page key starts from row 0: the current row is put there
            // unselected, and the base class then moves by a page and selects.
            selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
            return false;
        }
        // Down and Up end here with row 0 selected. Passed on to the base class, Down would step
        // from row 0 to row 1 and skip the first row.
        selection->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        this->scrollTo(first);
        event->accept();
        return true;
    }

    ItemViewGadget* owner_;
    bool insideDoubleClick_ = false;
};

// ================================================================ list icon

// The cells of a row in one UTF-8 text, each cell ended by kCellEnd but the last: a list of 100,000
// rows then holds one block per row instead of one per cell, and texts are made for the view only
// when it paints them. A row may have fewer cells than the list has columns.
constexpr char kCellEnd = '\0';

// One more than the number of end marks. With / standing for kCellEnd, "ab//c" has three cells,
// the middle one empty; an empty text counts as one empty cell.
int CellCount(const std::string& cells) { return (int)std::count(cells.begin(), cells.end(), kCellEnd) + 1; }

// The byte range of a cell; false when the row has fewer cells.
bool CellRange(const std::string& cells, int column, size_t& begin, size_t& end) {
    size_t start = 0;
    for (int c = 0; c < column; ++c) {
        const size_t next = cells.find(kCellEnd, start);
        if (next == std::string::npos) return false;
        start = next + 1;
    }
    begin = start;
    // For the last cell find returns npos, the largest size_t, and the minimum turns it into the
    // length of the text.
    end = std::min(cells.find(kCellEnd, start), cells.size());
    return true;
}

// The result points into the row's text and holds only while that text is neither changed nor
// freed. A missing cell reads as empty, so rows shorter than the column count need no padding.
std::string_view CellText(const std::string& cells, int column) {
    size_t begin = 0, end = 0;
    if (column < 0 || !CellRange(cells, column, begin, end)) return {};
    return std::string_view(cells).substr(begin, end - begin);
}

// A text cut at its first kCellEnd, which cannot stand in a cell.
std::string_view CellValue(const std::string& text) {
    // Were the mark let through, it would split the cell in two and push the later cells of the
    // row one column to the right. Without a mark, find gives npos and the whole text is kept.
    return std::string_view(text).substr(0, std::min(text.find(kCellEnd), text.size()));
}

// The cells of a row as the list keeps them; cells beyond the last column are dropped.
void CellsOfRow(const ListCells& given, int columnCount, std::string& cells) {
    cells.clear();
    // The smaller of the given cells and the columns. Three cells "a", "b", "c" in a list of two
    // columns are stored as "a/b", with / for kCellEnd; a column added later does not bring "c"
    // back.
    const size_t count = std::min(given.size(), size_t(std::max(columnCount, 0)));
    for (size_t c = 0; c < count; ++c) {
        // Marks go between cells, so there is none before the first.
        if (c) cells += kCellEnd;
        cells += CellValue(given[c]);
    }
}

// A cell as the one line of a row shows it: each of its own line breaks becomes a blank.
QString OneLine(std::string_view cell) {
    QString text = QString::fromUtf8(cell.data(), (qsizetype)cell.size());
    if (cell.find_first_of("\r\n") == std::string_view::npos) return text;
    // The pair is replaced before the single characters, so that a Windows line break becomes one
    // blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The text must hold no kCellEnd (setItemText cuts it with CellValue), and the column must not be
// negative.
void SetCellText(std::string& cells, int column, std::string_view text) {
    const int count = CellCount(cells);
    if (column >= count) {
        // Pads with empty cells up to the column. Writing "x" to column 2 of the one-cell row "a"
        // appends 2 - 1 + 1 = 2 marks and then the text, giving "a//x" with / for the mark.
        cells.append(size_t(column - count + 1), kCellEnd);
        cells.append(text);
        return;
    }
    size_t begin = 0, end = 0;
    CellRange(cells, column, begin, end);
    cells.replace(begin, end - begin, text);
}

void InsertCell(std::string& cells, int position) {
    size_t begin = 0, end = 0;
    // One mark at the start of the cell makes an empty cell there and moves the old one right:
    // "a/b" at position 1 becomes "a//b". A row that ends before the position is left alone, as
    // its missing cells read as empty anyway.
    if (position < CellCount(cells) && CellRange(cells, position, begin, end)) cells.insert(begin, 1, kCellEnd);
}

// Takes exactly one mark away with the cell, so that the others keep their order. From "a/b/c",
// erasing cell 1 leaves "a/c" and erasing cell 2 leaves "a/b". A lone cell has no mark, and the
// row becomes empty.
void EraseCell(std::string& cells, int position) {
    size_t begin = 0, end = 0;
    if (position >= CellCount(cells) || !CellRange(cells, position, begin, end)) return;
    if (end < cells.size()) cells.erase(begin, end - begin + 1);   // with the end mark after it
    else if (begin > 0) cells.erase(begin - 1, end - begin + 1);   // the last: with the mark before it
    else cells.clear();
}

// One row as the list stores it. The colour vectors may be shorter than the column count, or
// empty; a cell beyond their end, or with an invalid entry, takes the row's colour.
struct ListRow {
    std::string cells;                 // see kCellEnd
    std::vector<QColor> cellFront;     // empty unless a cell has a colour of its own
    std::vector<QColor> cellBack;
    QColor front, back;                // invalid: the gadget's colour
    int64_t data = 0;
    int image = 0;
    bool checked = false;
};

struct ListColumn {
    QString title;
    int align = ALIGN_LEFT;
};

// Keeps a vector of per-cell values in step with an inserted column. One that ends at or before
// the position has no value to move and stays short, so rows without cell colours cost no memory.
template <class T>
void InsertAt(std::vector<T>& cells, int position) {
    if ((int)cells.size() > position) cells.insert(cells.begin() + position, T());
}
// Counterpart of InsertAt for a removed column; a vector that does not reach the column needs no
// change.
template <class T>
void EraseAt(std::vector<T>& cells, int position) {
    if ((int)cells.size() > position) cells.erase(cells.begin() + position);
}

QColor CellColour(const std::vector<QColor>& cells, int column, const QColor& rowColour) {
    if (column >= 0 && column < (int)cells.size() && cells[column].isValid()) return cells[column];
    return rowColour;
}

// Table model of the list icon. Its rows lie either in the vector or behind a source, not in both:
// code that indexes or changes the vector must first call takeRowsIn, while readers go through
// count, rowAt and dataAt, which serve both cases.
class ListIconModel final : public QAbstractTableModel {
public:
    std::vector<ListRow> rows;   // unused while the rows come from a source
    std::vector<ListColumn> columns;
    bool checkboxes = false;
    std::function<void()> userTicked;
    // While set, the views hear of no change; resuming resets them, which is far cheaper than telling
    // them of every row of a long fill.
    bool suspended = false;

    // Opens a model reset and leaves it open until resumeViews closes it. The flag keeps the pair
    // balanced: a second call does nothing, and the row methods test it so that they send no
    // notices inside the open reset.
    void suspendViews() {
        if (suspended) return;
        beginResetModel();
        suspended = true;
    }
    void resumeViews() {
        if (!suspended) return;
        // Cleared before endResetModel, so that code run by the views during the reset already
        // finds the model in its normal state.
        suspended = false;
        endResetModel();
    }

    bool fromSource() const { return bool(source_.content); }
    int count() const { return fromSource() ? sourceRows_ : int(rows.size()); }

    // A row as it is now, from the list or asked from the source; valid until the next call.
    const ListRow& rowAt(int r) const {
        if (!fromSource()) return rows[size_t(r)];
        // A source row has one possible slot, its number modulo 64: rows 6 and 70 both use slot 6
        // and push each other out. Up to 64 neighbouring rows therefore stay cached together. A
        // cached row is not asked for again until it is pushed out or the cache is forgotten.
        CachedRow& slot = cache_[size_t(r) % cache_.size()];
        if (slot.row != r) {
            fetch(r, slot.content);
            slot.row = r;
        }
        return slot.content;
    }
    // Asks the source for the value alone, without building the row's texts. A source that has no
    // data function gives 0.
    int64_t dataAt(int r) const {
        if (!fromSource()) return rows[size_t(r)].data;
        return source_.data ? source_.data(r) : 0;
    }

    // A source without a content function leaves an ordinary empty list. While the views are
    // suspended a reset is already open, so no second one is begun here.
    void setRowSource(int rowCount, ListRowSource&& source) {
        if (!suspended) beginResetModel();
        rows.clear();
        source_ = std::move(source);
        sourceRows_ = source_.content ? rowCount : 0;
        forgetCachedRows();
        if (!suspended) endResetModel();
    }

    // Before a row or column changes: every row of the source is copied in, and the list holds its
    // rows again. The views see the same rows, so they are not told.
    void takeRowsIn() {
        if (!fromSource()) return;
        std::vector<ListRow> copied(static_cast<size_t>(sourceRows_));
        // Copied while the source is still in place, since fetch calls it; only then are the
        // copies put into the vector and the source dropped. The cost grows with the number of
        // rows, but is paid once: afterwards the list no longer comes from a source.
        for (int r = 0; r < sourceRows_; ++r) fetch(r, copied[size_t(r)]);
        rows = std::move(copied);
        dropSource();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A valid parent is a row, and rows have no children; Qt expects 0 for them from a table
        // model. columnCount does the same.
        return parent.isValid() ? 0 : count();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int r = index.row(), c = index.column();
        // Guards the row fetch below: an index outside the present rows or columns must not reach
        // the vector or the source.
        if (r < 0 || r >= count() || c < 0 || c >= (int)columns.size()) return {};
        const ListRow& row = rowAt(r);
        switch (role) {
        case Qt::DisplayRole:
            return OneLine(CellText(row.cells, c));
        case Qt::DecorationRole:
            // The image belongs to the first column, as does the check box below. Going through
            // the cache means that painting does not scale the image anew for each repaint.
            if (c == 0 && row.image) {
                QPixmap pixmap = pixmaps_.get(row.image);
                if (!pixmap.isNull()) return pixmap;
            }
            return {};
        case Qt::CheckStateRole:
            if (c == 0 && checkboxes) return int(row.checked ? Qt::Checked : Qt::Unchecked);
            return {};
        case Qt::TextAlignmentRole:
            return int(AlignmentOf(columns[c].align) | Qt::AlignVCenter);
        case Qt::ForegroundRole: {
            QColor colour = CellColour(row.cellFront, c, row.front);
            // An empty variant tells the view to use the palette, which carries the gadget's own
            // colours. The order is thus cell, row, gadget.
            return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
        }
        case Qt::BackgroundRole: {
            QColor colour = CellColour(row.cellBack, c, row.back);
            return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
        }
        default:
            return {};
        }
    }

    // Only the view calls this: the user ticked a check box.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != 0 || index.row() < 0 || index.row() >= count())
            return false;
        // A source gives no ticks, so the row needs a place to keep this one. The first tick in a
        // list with a source copies the rows in.
        takeRowsIn();
        rows[index.row()].checked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        // Comes after the new state is stored and the views are told, so the receiver can read the
        // tick already. Program changes do not pass here, as setItemState writes the row itself.
        if (userTicked) userTicked();
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        // ItemNeverHasChildren spares the view the question for children. Dragging is enabled so
        // that Qt recognises the gesture and calls startDrag.
        Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
                               Qt::ItemNeverHasChildren;
        if (checkboxes && index.column() == 0) result |= Qt::ItemIsUserCheckable;
        return result;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= (int)columns.size()) return {};
        if (role == Qt::DisplayRole) return columns[section].title;
        if (role == Qt::TextAlignmentRole) return int(AlignmentOf(columns[section].align) | Qt::AlignVCenter);
        return {};
    }

    // Needs the test for columns because a range up to column -1 would be invalid.
    void rowChanged(int row) {
        if (!columns.empty() && !suspended) emit dataChanged(index(row, 0), index(row, (int)columns.size() - 1));
    }
    void cellChanged(int row, int column) {
        if (suspended) return;
        QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell);
    }
    void columnChanged(int column) {
        if (suspended) return;
        if (count() > 0) emit dataChanged(index(0, column), index(count() - 1, column));
        emit headerDataChanged(Qt::Horizontal, column, column);
    }

    // Row insertion and removal go through these so the view hears of them.
    void insertListRow(int position, ListRow&& row) {
        if (suspended) {
            rows.insert(rows.begin() + position, std::move(row));
            return;
        }
        beginInsertRows(QModelIndex(), position, position);
        rows.insert(rows.begin() + position, std::move(row));
        endInsertRows();
    }
    void removeRowAt(int position) {
        if (suspended) {
            rows.erase(rows.begin() + position);
            return;
        }
        beginRemoveRows(QModelIndex(), position, position);
        rows.erase(rows.begin() + position);
        endRemoveRows();
    }
    void clearRows() {
        if (suspended) {
            rows.clear();
            dropSource();
            return;
        }
        // A reset instead of a removal row by row; it also covers the change from source rows to
        // none.
        beginResetModel();
        rows.clear();
        dropSource();
        endResetModel();
    }
    void insertListColumn(int position, ListColumn&& column) {
        // The rows must come in before the column list changes, because fetch cuts a source row to
        // the present number of columns. Texts and cell colours then shift together in the loop.
        takeRowsIn();
        // Unlike the row methods, this and removeColumnAt send their notices without testing for
        // suspension. The gadget calls them under a ViewsAwake, so that no reset is open at this
        // point.
        beginInsertColumns(QModelIndex(), position, position);
        columns.insert(columns.begin() + position, std::move(column));
        for (ListRow& row : rows) {
            InsertCell(row.cells, position);
            InsertAt(row.cellFront, position);
            InsertAt(row.cellBack, position);
        }
        endInsertColumns();
    }
    void removeColumnAt(int position) {
        // As with an insertion, source rows are taken in while the old columns still hold, so that
        // the loop can cut the right cell out of each row.
        takeRowsIn();
        beginRemoveColumns(QModelIndex(), position, position);
        columns.erase(columns.begin() + position);
        for (ListRow& row : rows) {
            EraseCell(row.cells, position);
            EraseAt(row.cellFront, position);
            EraseAt(row.cellBack, position);
        }
        endRemoveColumns();
    }

private:
    // Turns one answer of the source into a stored row. The scratch content and the row's own
    // strings are reused from call to call, which saves allocations while scrolling.
    void fetch(int r, ListRow& row) const {
        // Reset before each question, so that a source that fills in only the cells does not pass
        // on the image or colours of the row asked before.
        scratch_.cells.clear();
        scratch_.image = 0;
        scratch_.front = scratch_.back = NO_COLOR;
        source_.content(r, scratch_);
        CellsOfRow(scratch_.cells, (int)columns.size(), row.cells);
        row.cellFront.clear();
        row.cellBack.clear();
        row.front = ColourOrNone(scratch_.front);
        row.back = ColourOrNone(scratch_.back);
        row.data = source_.data ? source_.data(r) : 0;
        row.image = scratch_.image;
        // Slots are reused, so a field the source cannot give has to be set too.
        row.checked = false;
    }
    void dropSource() {
        source_ = {};
        sourceRows_ = 0;
        forgetCachedRows();
    }
    // Marks the slots as empty but leaves their content allocated for the next rows.
    void forgetCachedRows() {
        for (CachedRow& slot : cache_) slot.row = -1;
    }

    struct CachedRow {
        int row = -1;
        ListRow content;
    };
    ListRowSource source_;
    int sourceRows_ = 0;
    // A view asks for each cell and role of a row in turn: the rows it draws are asked once.
    mutable std::array<CachedRow, 64> cache_;
    mutable ListRowContent scratch_;
    mutable SmallPixmapCache pixmaps_;
};

// Without LI_FULL_ROW_SELECT only the first cell of a selected row shows the highlight.
class ListIconDelegate final : public QStyledItemDelegate {
public:
    ListIconDelegate(bool fullRowSelect, QObject* parent) : QStyledItemDelegate(parent), fullRowSelect_(fullRowSelect) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Changes the painting only: the selection model still has the whole row selected.
        if (!fullRowSelect_ && index.column() != 0) option->state &= ~QStyle::State_Selected;
    }

private:
    bool fullRowSelect_;
};

// The grid line colour of one list (COLOR_LINE): styles read it from a style hint.
class GridColourStyle final : public QProxyStyle {
public:
    // Invalid means the underlying style's own line colour, which is how a colour set earlier is
    // taken back.
    QColor gridColour;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Qt passes this colour through the hint's int as a QRgb; the gadget's color method
        // converts it back the same way.
        if (hint == QStyle::SH_Table_GridLineColor && gridColour.isValid()) return int(gridColour.rgba());
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Header that reports right clicks (left clicks come through sectionClicked).
class ListHeader final : public QHeaderView {
public:
    ListHeader(ItemViewGadget* owner, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), owner_(owner) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            // The logical index, so the program gets the column number it knows even after the
            // user has dragged columns into another order.
            const int section = logicalIndexAt(event->position().toPoint());
            event->accept();
            // Right of the last column counts too (column -1): the column filter opens from there.
            PostGadgetEvent(owner_->number, ET_HEADER_RIGHT_CLICK, section);
            return;
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    ItemViewGadget* owner_;
};

class ListIconGadgetImpl final : public ItemViewGadget {
public:
    ListIconGadgetImpl(QWidget* parent, const std::string& firstTitle, int firstWidth, unsigned flags)
        : flags_(flags) {
        kind = GK_LIST_ICON;
        view_ = new ReportingView<QTableView>(this, parent);
        header_ = new ListHeader(this, view_);
        view_->setHorizontalHeader(header_);
        model_ = new ListIconModel();
        // The model, like the delegate and the header, becomes a child of the view and goes with
        // it; the gadget deletes the view alone.
        model_->setParent(view_);
        model_->checkboxes = (flags & LI_CHECKBOXES) != 0;
        // The tick is noted before the change event is posted, so what that event leads to finds
        // it recorded.
        model_->userTicked = [this] {
            NoteTickOfUser(number);
            selectionChangedByView();
        };
        view_->setModel(model_);
        view_->setItemDelegate(new ListIconDelegate((flags & LI_FULL_ROW_SELECT) != 0, view_));

        view_->setSelectionBehavior(QAbstractItemView::SelectRows);
        view_->setSelectionMode((flags & LI_MULTISELECT) ? QAbstractItemView::ExtendedSelection
                                                         : QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->setShowGrid((flags & LI_GRID_LINES) != 0);
        view_->setWordWrap(false);
        view_->setTextElideMode(Qt::ElideRight);
        view_->setCornerButtonEnabled(false);
        view_->setTabKeyNavigation(false);
        view_->setDragEnabled(true);
        view_->setDragDropMode(QAbstractItemView::DragOnly);
        view_->setIconSize(QSize(kIconSize, kIconSize));
        view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

        QHeaderView* rowsHeader = view_->verticalHeader();
        rowsHeader->hide();
        // With this small minimum and the fixed mode, the row height is decided by the default
        // section size that updateRowHeight sets.
        rowsHeader->setMinimumSectionSize(1);
        rowsHeader->setSectionResizeMode(QHeaderView::Fixed);

        // A report list header only sorts (through the program); it never selects a column.
        QObject::disconnect(header_, &QHeaderView::sectionPressed, view_.data(), nullptr);
        QObject::disconnect(header_, &QHeaderView::sectionEntered, view_.data(), nullptr);
        header_->setSectionsClickable(true);
        header_->setHighlightSections(false);
        header_->setStretchLastSection(false);
        // Lets a column be 0 pixels wide, which addColumn allows.
        header_->setMinimumSectionSize(0);
        header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header_->setSectionResizeMode(QHeaderView::Interactive);
        header_->setSectionsMovable((flags & LI_HEADER_DRAG_DROP) != 0);
        if (flags & LI_NO_HEADERS) header_->hide();
        QObject::connect(header_, &QHeaderView::sectionClicked, view_.data(),
                         [this](int section) { PostGadgetEvent(number, ET_COLUMN_CLICK, section); });
        // Must follow setModel, which gives the view a new selection model; a connection made
        // before it would listen to the old one.
        QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_.data(),
                         [this] { selectionChangedByView(); });

        // The first column is added after the model and header are joined, because its width can
        // be set only on a section that the header already knows.
        addColumn(0, firstTitle, firstWidth);
        applyPalette();
        updateRowHeight();
    }

    ~ListIconGadgetImpl() override {
        // Raised and not lowered again: taking the view down may still change its selection, and
        // that must not be reported for a gadget on its way out. If the parent has deleted the
        // view already, the guarded pointer is null and the delete does nothing.
        ++quiet;
        delete view_.data();
    }

    QWidget* widget() override { return view_; }
    QWidget* dropWidget() override { return view_->viewport(); }
    QAbstractItemView* itemView() override { return view_; }
    bool clearsOnEmptyClick() const override { return true; }

    void applyFont(const QFont& font) override {
        view_->setFont(font);
        // The rows do not follow the font by themselves, as their height is fixed.
        updateRowHeight();
    }

    // ------------------------------------------------------------ gadget
    std::string text() override {
        // The text of the gadget is the first cell of its selected row, or empty when there is
        // none.
        const int row = (int)this->state();
        return row < 0 ? std::string() : itemText(row, 0);
    }
    void setState(int64_t state) override {
        if (model_->suspended) {
            // The view cannot select inside an open reset, so the row is only remembered;
            // setRedraw selects it later. A number out of range means no selection, as it does
            // below.
            pendingRow_ = state >= 0 && state < countItems() ? (int)state : -1;
            return;
        }
        Quiet quiet(*this);
        QItemSelectionModel* selection = view_->selectionModel();
        if (state < 0 || state >= countItems()) {
            selection->clear();
            return;
        }
        QModelIndex index = model_->index((int)state, 0);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view_->scrollTo(index);
    }
    int64_t state() override { return model_->suspended ? pendingRow_ : selectedRow(); }

    // Redraw off: the view is neither drawn nor told of changes; it takes in the rows when redraw is
    // switched on again. Meanwhile the gadget keeps one selected row of its own.
    void setRedraw(bool redraw) override {
        // Asking for the state it is in already does nothing, so repeated calls neither reset the
        // view nor lose the remembered row.
        if (redraw == !model_->suspended) return;
        if (!redraw) {
            // Read before the suspension, since the reset makes the view lose its selection.
            // Example: row 5 is selected, a row is inserted at 2 with redraw off, the remembered
            // row becomes 6, and row 6 is selected when redraw returns.
            pendingRow_ = selectedRow();
            view_->setUpdatesEnabled(false);
            model_->suspendViews();
            return;
        }
        Quiet quiet(*this);
        // First of the three steps: setState would merely remember the row again while the model
        // is suspended, and the reset would wipe a selection made before it.
        model_->resumeViews();
        view_->setUpdatesEnabled(true);
        if (pendingRow_ >= 0) setState(pendingRow_);
        pendingRow_ = -1;
    }

    void setColor(int colorType, int64_t colour) override {
        switch (colorType) {
        case COLOR_FRONT: front_ = colour; applyPalette(); break;
        case COLOR_BACK: back_ = colour; applyPalette(); break;
        case COLOR_LINE: setGridColour(colour); break;
        default: unsupported("SetGadgetColor"); break;
        }
    }
    int64_t color(int colorType) override {
        switch (colorType) {
        // Reads the colour in effect, so a list without a colour of its own reports the one it
        // inherits and not NO_COLOR. The line colour is likewise asked from the style that paints
        // it.
        case COLOR_FRONT: return FromQColor(view_->palette().color(QPalette::Text));
        case COLOR_BACK: return FromQColor(view_->palette().color(QPalette::Base));
        case COLOR_LINE: {
            QStyleOptionViewItem option;
            option.initFrom(view_);
            const int hint = view_->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, view_);
            return FromQColor(QColor::fromRgba(static_cast<QRgb>(hint)));
        }
        default: unsupported("GetGadgetColor"); return NO_COLOR;
        }
    }
    int64_t attribute(int attribute) override {
        if (attribute == ATTR_LIST_COLUMN_COUNT) return countColumns();
        return GadgetImpl::attribute(attribute);
    }

    // ------------------------------------------------------------ items
    int addItem(int position, const std::string& text, int image, int) override {
        return addRow(position, {text}, image);
    }
    int addRow(int position, const ListCells& cells, int image) override {
        const int count = countItems();
        // Covers both -1 for "at the end" and a position past the end; the place really used is
        // returned.
        if (position < 0 || position > count) position = count;
        ListRow row;
        row.image = image;
        CellsOfRow(cells, countColumns(), row.cells);
        model_->takeRowsIn();
        Quiet quiet(*this);
        // The remembered row moves down with the rows behind the new one, so it still means the
        // same row. With none remembered it is -1, which is below any position.
        if (model_->suspended && pendingRow_ >= position) ++pendingRow_;
        model_->insertListRow(position, std::move(row));
        return position;
    }
    void removeItem(int item) override {
        if (!validRow(item)) return;
        model_->takeRowsIn();
        Quiet quiet(*this);
        if (model_->suspended) {
            // Removing row 3 turns a remembered row 7 into 6; removing the remembered row itself
            // leaves no selection.
            if (pendingRow_ == item) pendingRow_ = -1;
            else if (pendingRow_ > item) --pendingRow_;
        }
        model_->removeRowAt(item);
    }
    void clearItems() override {
        Quiet quiet(*this);
        // Needed with redraw off, where the view's own selection is not in use; the old number
        // could otherwise select a row of the next fill.
        pendingRow_ = -1;
        model_->clearRows();
    }
    int countItems() override { return model_->count(); }

    void setRowSource(int rows, ListRowSource source) override {
        // A new source resets the views and so loses the selection. The guard keeps that from
        // being reported as the user's doing.
        Quiet quiet(*this);
        pendingRow_ = -1;
        model_->setRowSource(rows, std::move(source));
    }

    void setItemText(int item, const std::string& text, int column) override {
        if (!validRow(item) || column < 0 || column >= countColumns()) return;
        model_->takeRowsIn();
        SetCellText(model_->rows[item].cells, column, CellValue(text));
        model_->cellChanged(item, column);
    }
    std::string itemText(int item, int column) override {
        if (!validRow(item) || column < 0) return {};
        // Copied out at once, because a source row lies in a cache slot that the next request may
        // overwrite.
        return std::string(CellText(model_->rowAt(item).cells, column));
    }
    void setItemData(int item, int64_t value) override {
        if (!validRow(item)) return;
        model_->takeRowsIn();
        model_->rows[item].data = value;
    }
    int64_t itemData(int item) override { return validRow(item) ? model_->dataAt(item) : 0; }
    void setItemImage(int item, int image) override {
        if (!validRow(item)) return;
        model_->takeRowsIn();
        model_->rows[item].image = image;
        model_->cellChanged(item, 0);
    }
    int itemImage(int item) override { return validRow(item) ? model_->rowAt(item).image : 0; }

    // Sets tick and selection together: a bit that is absent from the state takes that property
    // away.
    void setItemState(int item, int state) override {
        if (!validRow(item)) return;
        Quiet quiet(*this);
        const bool checked = (state & ITEM_CHECKED) != 0;
        // Compared first, so that merely selecting a row does not make a list with a source copy
        // its rows in.
        if (model_->rowAt(item).checked != checked) {
            model_->takeRowsIn();
            model_->rows[item].checked = checked;
            model_->cellChanged(item, 0);
        }
        if (model_->suspended) {
            if (state & ITEM_SELECTED) pendingRow_ = item;
            else if (pendingRow_ == item) pendingRow_ = -1;
            return;
        }
        QItemSelectionModel* selection = view_->selectionModel();
        const QModelIndex index = model_->index(item, 0);
        if (state & ITEM_SELECTED) {
            // With single selection the row replaces the old one and becomes current. With
            // multiple selection it is added to the rows selected so far, and the current row
            // stays where it is.
            if (view_->selectionMode() == QAbstractItemView::SingleSelection)
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else if (selection->isSelected(index)) {
            selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
    }
    int itemState(int item) override {
        if (!validRow(item)) return 0;
        int state = model_->rowAt(item).checked ? ITEM_CHECKED : 0;
        const bool selected = model_->suspended ? pendingRow_ == item
                                                : view_->selectionModel()->isSelected(model_->index(item, 0));
        if (selected) state |= ITEM_SELECTED;
        return state;
    }

    void setItemColor(int item, int colorType, int64_t colour, int column) override {
        if (colorType != COLOR_FRONT && colorType != COLOR_BACK) {
            unsupported("SetGadgetItemColor");
            return;
        }
        if (!validRow(item) || column >= countColumns()) return;
        model_->takeRowsIn();
        // Taken after takeRowsIn, which puts a new vector in place; a reference from before it
        // would not be valid.
        ListRow& row = model_->rows[item];
        const QColor value = ColourOrNone(colour);
        // A negative column means the whole row. Cells with a colour of their own keep showing it.
        if (column < 0) {
            (colorType == COLOR_FRONT ? row.front : row.back) = value;
            model_->rowChanged(item);
            return;
        }
        std::vector<QColor>& cells = colorType == COLOR_FRONT ? row.cellFront : row.cellBack;
        // Grown just as far as needed: colouring column 2 of a row without cell colours makes
        // three entries, the first two invalid, so those cells keep the row's colour. Setting
        // "none" stores an invalid entry and has the same effect.
        if ((int)cells.size() <= column) cells.resize(column + 1);
        cells[column] = value;
        model_->cellChanged(item, column);
    }
    int64_t itemColor(int item, int colorType, int column) override {
        if (colorType != COLOR_FRONT && colorType != COLOR_BACK) {
            unsupported("GetGadgetItemColor");
            return NO_COLOR;
        }
        if (!validRow(item)) return NO_COLOR;
        const ListRow& row = model_->rowAt(item);
        const QColor& rowColour = colorType == COLOR_FRONT ? row.front : row.back;
        if (column < 0) return ColourOrNoColour(rowColour);
        // A cell without a colour of its own reports the row's, and NO_COLOR when the row has none
        // either; the gadget's colour is not looked at.
        return ColourOrNoColour(CellColour(colorType == COLOR_FRONT ? row.cellFront : row.cellBack, column, rowColour));
    }

    void setItemAttribute(int item, int attribute, int64_t value, int column) override {
        if (attribute == ITEM_ATTR_COLUMN_WIDTH) setColumnWidth(column, (int)value);
        else unsupported("SetGadgetItemAttribute");
    }
    int64_t itemAttribute(int item, int attribute, int column) override {
        if (attribute == ITEM_ATTR_COLUMN_WIDTH) return columnWidth(column);
        unsupported("GetGadgetItemAttribute");
        return 0;
    }

    // ------------------------------------------------------------ columns
    void addColumn(int position, const std::string& title, int width) override {
        const int count = countColumns();
        if (position < 0 || position > count) position = count;
        // Declared before the ViewsAwake so that it is destroyed after it: waking the views and
        // suspending them again both reset the selection, and both must happen unheard.
        Quiet quiet(*this);
        ViewsAwake awake(*model_);
        model_->insertListColumn(position, ListColumn{Q(title), ALIGN_LEFT});
        // Has to stay within the awake scope, as the header has no such section until the view has
        // taken in the new column.
        header_->resizeSection(position, std::max(0, width));
    }
    void removeColumn(int column) override {
        if (!validColumn(column)) return;
        Quiet quiet(*this);
        ViewsAwake awake(*model_);
        model_->removeColumnAt(column);
    }
    int countColumns() override { return int(model_->columns.size()); }
    void setColumnTitle(int column, const std::string& title) override {
        if (!validColumn(column)) return;
        model_->columns[column].title = Q(title);
        emit model_->headerDataChanged(Qt::Horizontal, column, column);
    }
    std::string columnTitle(int column) override {
        return validColumn(column) ? S(model_->columns[column].title) : std::string();
    }
    // A negative width fits the column to its contents and title.
    void setColumnWidth(int column, int width) override {
        if (!validColumn(column)) return;
        if (width < 0) view_->resizeColumnToContents(column);
        else header_->resizeSection(column, width);
    }
    int columnWidth(int column) override { return validColumn(column) ? header_->sectionSize(column) : 0; }
    void setColumnAlign(int column, int align) override {
        if (!validColumn(column)) return;
        if (align != ALIGN_RIGHT && align != ALIGN_CENTER) align = ALIGN_LEFT;
        model_->columns[column].align = align;
        model_->columnChanged(column);
    }
    int columnAlign(int column) override { return validColumn(column) ? model_->columns[column].align : 0; }

    bool cellAt(int x, int y, int& row, int& column) override {
        row = column = -1;
        QWidget* viewport = view_->viewport();
        // The gadget's area includes the header and frame, while rowAt and columnAt count from the
        // viewport's corner, so the point is converted first.
        const QPoint point = viewport->mapFrom(view_.data(), QPoint(x, y));
        if (!viewport->rect().contains(point)) return false;
        row = view_->rowAt(point.y());
        column = view_->columnAt(point.x());
        // In the blank space beside or below the cells one of the two may still be found; the
        // caller then gets false with that number filled in.
        return row >= 0 && column >= 0;
    }

private:
    bool validRow(int item) const { return item >= 0 && item < model_->count(); }
    bool validColumn(int column) const { return column >= 0 && column < (int)model_->columns.size(); }

    // The current row wins if it is selected, which with several rows is the one the user touched
    // last. Otherwise the topmost is taken: ranges need not be in order, so tops of 7 and 3 give
    // 3. Gives -1 without a selection.
    int selectedRow() const {
        QItemSelectionModel* selection = view_->selectionModel();
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() && selection->isSelected(current)) return current.row();
        int first = -1;
        for (const QItemSelectionRange& range : selection->selection())
            if (first < 0 || range.top() < first) first = range.top();
        return first;
    }

    void updateRowHeight() {
        // Two pixels of room above and below the text, but at least 18, which leaves room for the
        // 16-pixel icon: a font height of 17 gives 21, one of 12 gives 18.
        const int height = std::max(18, QFontMetrics(view_->font()).height() + 4);
        view_->verticalHeader()->setDefaultSectionSize(height);
    }

    void applyPalette() {
        // Built from the application's palette each time and not from the view's present one, so
        // that a colour taken back does not linger.
        QPalette palette = QApplication::palette(view_.data());
        if (back_ >= 0) palette.setColor(QPalette::Base, ToQColor(back_));
        if (front_ >= 0) palette.setColor(QPalette::Text, ToQColor(front_));
        if (flags_ & LI_ALWAYS_SHOW_SELECTION) KeepSelectionColourWhenInactive(palette);
        const bool changed = back_ >= 0 || front_ >= 0 || (flags_ & LI_ALWAYS_SHOW_SELECTION);
        // With nothing of its own the list gets an empty palette, which makes it inherit and
        // follow later changes of the application's colours.
        view_->setPalette(changed ? palette : QPalette());
    }

    void setGridColour(int64_t colour) {
        // The style is made at the first real colour, so lists that keep the default carry none.
        // It becomes a child of the view because setStyle takes no ownership. Taking the colour
        // back keeps the style, with an invalid colour that lets the default through.
        if (!gridStyle_) {
            if (colour < 0) return;
            gridStyle_ = new GridColourStyle();
            gridStyle_->setParent(view_);
            view_->setStyle(gridStyle_);
        }
        gridStyle_->gridColour = ColourOrNone(colour);
        // The view is not told that a style hint has changed, so the repaint is asked for here.
        view_->viewport()->update();
    }

    // Columns reach the header only through the view, so they are added with the views told.
    struct ViewsAwake {
        explicit ViewsAwake(ListIconModel& model) : model_(model), wasSuspended_(model.suspended) {
            // Ends an open reset, if there is one, for the length of the scope; the destructor
            // opens a new one only if the model was suspended before.
            model_.resumeViews();
        }
        ~ViewsAwake() {
            if (wasSuspended_) model_.suspendViews();
        }
        ViewsAwake(const ViewsAwake&) = delete;
        ViewsAwake& operator=(const ViewsAwake&) = delete;

    private:
        ListIconModel& model_;
        bool wasSuspended_;
    };

    unsigned flags_;
    int pendingRow_ = -1;   // the selected row while redraw is off
    // Becomes null when the parent widget deletes the view first, which makes the destructor's
    // delete harmless.
    QPointer<ReportingView<QTableView>> view_;
    ListIconModel* model_ = nullptr;
    ListHeader* header_ = nullptr;
    GridColourStyle* gridStyle_ = nullptr;
    int64_t front_ = NO_COLOR, back_ = NO_COLOR;
};

// ================================================================ list view

class ListViewGadgetImpl final : public ItemViewGadget {
public:
    ListViewGadgetImpl(QWidget* parent, unsigned) {
        kind = GK_LIST_VIEW;
        view_ = new ReportingView<QListWidget>(this, parent);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->setUniformItemSizes(true);
        view_->setIconSize(QSize(kIconSize, kIconSize));
        view_->setDragEnabled(true);
        view_->setDragDropMode(QAbstractItemView::DragOnly);
        view_->setTextElideMode(Qt::ElideRight);
        QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_.data(),
                         [this] { selectionChangedByView(); });
    }
    ~ListViewGadgetImpl() override {
        ++quiet;
        delete view_.data();
    }

    QWidget* widget() override { return view_; }
    QWidget* dropWidget() override { return view_->viewport(); }
    QAbstractItemView* itemView() override { return view_; }

    void setText(const std::string& text) override {
        // Changes the selected entry; without a selection nothing happens.
        if (QListWidgetItem* selected = selectedItem()) selected->setText(Q(text));
    }
    std::string text() override {
        QListWidgetItem* selected = selectedItem();
        return selected ? S(selected->text()) : std::string();
    }
    void setState(int64_t state) override {
        Quiet quiet(*this);
        if (state < 0 || state >= view_->count()) {
            // Clears the current item as well as the selection, so keys do not go on from a row
            // the program has given up.
            view_->selectionModel()->clear();
            return;
        }
        view_->setCurrentRow((int)state, QItemSelectionModel::ClearAndSelect);
        view_->scrollToItem(view_->item((int)state));
    }
    int64_t state() override {
        QListWidgetItem* selected = selectedItem();
        return selected ? view_->row(selected) : -1;
    }

    int addItem(int position, const std::string& text, int image, int) override {
        const int count = view_->count();
        if (position < 0 || position > count) position = count;
        Quiet quiet(*this);
        auto* item = new QListWidgetItem(SmallIcon(image), Q(text));
        item->setData(kItemDataRole, qlonglong(0));
        view_->insertItem(position, item);
        return position;
    }
    void removeItem(int item) override {
        Quiet quiet(*this);
        // Deleting a list item takes it out of the widget. The widget gives null for a number out
        // of range, and deleting null does nothing.
        delete view_->item(item);
    }
    void clearItems() override {
        Quiet quiet(*this);
        view_->clear();
    }
    int countItems() override { return view_->count(); }
    void setItemText(int item, const std::string& text, int) override {
        if (QListWidgetItem* it = view_->item(item)) it->setText(Q(text));
    }
    std::string itemText(int item, int) override {
        QListWidgetItem* it = view_->item(item);
        return it ? S(it->text()) : std::string();
    }
    void setItemData(int item, int64_t value) override {
        if (QListWidgetItem* it = view_->item(item)) it->setData(kItemDataRole, qlonglong(value));
    }
    int64_t itemData(int item) override {
        QListWidgetItem* it = view_->item(item);
        return it ? it->data(kItemDataRole).toLongLong() : 0;
    }
    void setItemImage(int item, int image) override {
        if (QListWidgetItem* it = view_->item(item)) it->setIcon(SmallIcon(image));
    }
    void setItemState(int item, int state) override {
        QListWidgetItem* it = view_->item(item);
        if (!it) return;
        Quiet quiet(*this);
        // Makes the item current too, so that state and the arrow keys go by it. In this
        // single-selection list the former one is deselected.
        if (state & ITEM_SELECTED) view_->setCurrentItem(it, QItemSelectionModel::ClearAndSelect);
        else it->setSelected(false);
    }
    int itemState(int item) override {
        QListWidgetItem* it = view_->item(item);
        return it && it->isSelected() ? ITEM_SELECTED : 0;
    }

private:
    // The current item can be unselected, for instance after the list got the focus, so it counts
    // only when it is selected.
    QListWidgetItem* selectedItem() const {
        QListWidgetItem* current = view_->currentItem();
        if (current && current->isSelected()) return current;
        const QList<QListWidgetItem*> selected = view_->selectedItems();
        return selected.isEmpty() ? nullptr : selected.first();
    }

    QPointer<ReportingView<QListWidget>> view_;
};

// ================================================================ tree

// Items are addressed by their index in display order (depth first, collapsed branches included).
class TreeGadgetImpl final : public ItemViewGadget {
public:
    TreeGadgetImpl(QWidget* parent, unsigned flags) : flags_(flags) {
        kind = GK_TREE;
        view_ = new ReportingView<QTreeWidget>(this, parent);
        view_->setColumnCount(1);
        view_->setHeaderHidden(true);
        view_->setUniformRowHeights(true);
        view_->setSelectionMode(QAbstractItemView::SingleSelection);
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view_->setIconSize(QSize(kIconSize, kIconSize));
        view_->setDragEnabled(true);
        view_->setDragDropMode(QAbstractItemView::DragOnly);
        view_->setTextElideMode(Qt::ElideRight);
        view_->setRootIsDecorated((flags & TREE_NO_BUTTONS) == 0);
        if (flags & TREE_ALWAYS_SHOW_SELECTION) {
            QPalette palette = view_->palette();
            KeepSelectionColourWhenInactive(palette);
            view_->setPalette(palette);
        }
        QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_.data(),
                         [this] { selectionChangedByView(); });
        // Qt sends this signal for changes of text, icon, data and tick alike. That is why the
        // methods below that write to an item hold a Quiet even where the selection cannot change.
        QObject::connect(view_.data(), &QTreeWidget::itemChanged, view_.data(), [this](QTreeWidgetItem*, int) {
            if (!quiet) NoteTickOfUser(number);
            selectionChangedByView();   // only a user's tick gets here unquieted
        });
    }
    ~TreeGadgetImpl() override {
        ++quiet;
        delete view_.data();
    }

    QWidget* widget() override { return view_; }
    QWidget* dropWidget() override { return view_->viewport(); }
    QAbstractItemView* itemView() override { return view_; }

    void setText(const std::string& text) override {
        Quiet quiet(*this);
        if (QTreeWidgetItem* selected = selectedItem()) selected->setText(0, Q(text));
    }
    std::string text() override {
        QTreeWidgetItem* selected = selectedItem();
        return selected ? S(selected->text(0)) : std::string();
    }
    void setState(int64_t state) override {
        Quiet quiet(*this);
        // The range is tested before the narrowing, as a large 64-bit number could otherwise turn
        // into a valid index.
        QTreeWidgetItem* item = state >= 0 && state <= INT32_MAX ? itemAt((int)state) : nullptr;
        if (!item) {
            view_->selectionModel()->clear();
            return;
        }
        view_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
        view_->scrollToItem(item);
    }
    int64_t state() override { return indexOf(selectedItem()); }

    // flags: the sublevel. The item becomes a child of the nearest preceding item one level up.
    int addItem(int position, const std::string& text, int image, int sublevel) override {
        Quiet quiet(*this);
        const std::vector<QTreeWidgetItem*>& items = flat();
        const int count = int(items.size());
        const bool append = position < 0 || position >= count;
        if (append) position = count;
        QTreeWidgetItem* previous = position > 0 ? items[position - 1] : nullptr;
        int level = std::max(0, sublevel);
        // An item can lie at most one level below the one before it: sublevel 5 after an item at
        // depth 1 becomes 2. The first item in the order is at the top level.
        level = previous ? std::min(level, depthOf(previous) + 1) : 0;

        // parent: the ancestor (or self) of previous one level above; after: its child on our level.
        QTreeWidgetItem* parent = nullptr;
        QTreeWidgetItem* after = nullptr;
        if (previous) {
            QTreeWidgetItem* walk = previous;
            int depth = depthOf(previous);
            // Climbs from the previous item to the level above the new one. With A and its child
            // B, adding after B at sublevel 1 ends with parent A and after B; at sublevel 0 it
            // ends with no parent and after A; at sublevel 2 it does not climb, and B is the
            // parent.
            while (depth > level - 1 && walk) {
                after = walk;
                walk = walk->parent();
                --depth;
            }
            parent = walk;
        }

        auto* item = new QTreeWidgetItem();
        // Filled in before it joins the tree, so the widget has nothing to signal for these
        // settings.
        item->setText(0, Q(text));
        if (image) item->setIcon(0, SmallIcon(image));
        item->setData(0, kItemDataRole, qlonglong(0));
        if (flags_ & TREE_CHECKBOXES) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
        if (append) {
            // After the last item in display order: the last child of its parent.
            if (parent) parent->addChild(item);
            else view_->addTopLevelItem(item);
            // An appended item comes last in display order, so the index is extended instead of
            // rebuilt. That spares a long fill a walk over the whole tree for each item.
            flat_.push_back(item);
            flatIndex_[item] = position;
            return position;
        }
        // Goes right behind its sibling on the same level, or becomes the first child when the
        // previous item is itself the parent.
        if (parent) parent->insertChild(after ? parent->indexOfChild(after) + 1 : 0, item);
        else view_->insertTopLevelItem(after ? view_->indexOfTopLevelItem(after) + 1 : 0, item);
        flatValid_ = false;
        // Can differ from the position asked for. With A at 0 and its child B at 1, adding at
        // position 1 with sublevel 0 puts the item behind the whole branch of A, and the result is
        // 2.
        return indexOf(item);
    }
    void removeItem(int index) override {
        QTreeWidgetItem* item = itemAt(index);
        if (!item) return;
        Quiet quiet(*this);
        // Marked before the delete, because the stored list holds pointers to the item and to its
        // children, which are deleted with it.
        flatValid_ = false;
        delete item;
    }
    void clearItems() override {
        Quiet quiet(*this);
        flatValid_ = false;
        view_->clear();
    }
    int countItems() override { return int(flat().size()); }

    void setItemText(int index, const std::string& text, int) override {
        Quiet quiet(*this);
        if (QTreeWidgetItem* item = itemAt(index)) item->setText(0, Q(text));
    }
    std::string itemText(int index, int) override {
        QTreeWidgetItem* item = itemAt(index);
        return item ? S(item->text(0)) : std::string();
    }
    void setItemData(int index, int64_t value) override {
        Quiet quiet(*this);
        if (QTreeWidgetItem* item = itemAt(index)) item->setData(0, kItemDataRole, qlonglong(value));
    }
    int64_t itemData(int index) override {
        QTreeWidgetItem* item = itemAt(index);
        return item ? item->data(0, kItemDataRole).toLongLong() : 0;
    }
    void setItemImage(int index, int image) override {
        Quiet quiet(*this);
        if (QTreeWidgetItem* item = itemAt(index)) item->setIcon(0, SmallIcon(image));
    }

    // ITEM_EXPANDED / ITEM_COLLAPSED act on the branch; given alone they leave selection and tick be.
    void setItemState(int index, int state) override {
        QTreeWidgetItem* item = itemAt(index);
        if (!item) return;
        Quiet quiet(*this);
        if (state & ITEM_EXPANDED) item->setExpanded(true);
        else if (state & ITEM_COLLAPSED) item->setExpanded(false);
        const bool onlyBranch = (state & (ITEM_EXPANDED | ITEM_COLLAPSED)) && !(state & (ITEM_SELECTED | ITEM_CHECKED));
        // A state of ITEM_EXPANDED alone stops here. Together with ITEM_SELECTED it goes on, and
        // in a tree with check boxes the missing ITEM_CHECKED then removes the tick. A state of 0
        // goes on as well, and removes tick and selection.
        if (onlyBranch) return;
        if (flags_ & TREE_CHECKBOXES) item->setCheckState(0, (state & ITEM_CHECKED) ? Qt::Checked : Qt::Unchecked);
        if (state & ITEM_SELECTED) view_->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
        else if (item->isSelected()) item->setSelected(false);
    }
    int itemState(int index) override {
        QTreeWidgetItem* item = itemAt(index);
        if (!item) return 0;
        int state = 0;
        if (item->isSelected()) state |= ITEM_SELECTED;
        if (item->checkState(0) == Qt::Checked) state |= ITEM_CHECKED;
        if (item->isExpanded()) state |= ITEM_EXPANDED;
        else if (item->childCount() > 0) state |= ITEM_COLLAPSED;
        return state;
    }
    void setItemAttribute(int, int attribute, int64_t, int) override { unsupported("SetGadgetItemAttribute"); }
    int64_t itemAttribute(int index, int attribute, int) override {
        if (attribute != ITEM_ATTR_SUBLEVEL) {
            unsupported("GetGadgetItemAttribute");
            return 0;
        }
        QTreeWidgetItem* item = itemAt(index);
        return item ? depthOf(item) : 0;
    }

private:
    static int depthOf(const QTreeWidgetItem* item) {
        int depth = 0;
        for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
        return depth;
    }

    // Parent first, then its children in order, whether the branch is open or not; this order
    // defines the item numbers.
    static void collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& out) {
        out.push_back(item);
        for (int i = 0; i < item->childCount(); ++i) collect(item->child(i), out);
    }

    // Rebuilds the item list and the reverse map together when a change has made them stale. Code
    // that adds, removes or moves items must either extend both or clear flatValid_, or the
    // numbers and pointers no longer match the tree. The reference shows later changes too, so do
    // not keep it across them.
    const std::vector<QTreeWidgetItem*>& flat() {
        if (!flatValid_) {
            flat_.clear();
            flatIndex_.clear();
            for (int i = 0; i < view_->topLevelItemCount(); ++i) collect(view_->topLevelItem(i), flat_);
            for (size_t i = 0; i < flat_.size(); ++i) flatIndex_[flat_[i]] = (int)i;
            flatValid_ = true;
        }
        return flat_;
    }
    QTreeWidgetItem* itemAt(int index) {
        const std::vector<QTreeWidgetItem*>& items = flat();
        return index >= 0 && index < (int)items.size() ? items[index] : nullptr;
    }
    int indexOf(QTreeWidgetItem* item) {
        if (!item) return -1;
        // Called for its effect alone: it brings the map up to date before the lookup.
        flat();
        auto it = flatIndex_.find(item);
        return it == flatIndex_.end() ? -1 : it->second;
    }
    QTreeWidgetItem* selectedItem() const {
        QTreeWidgetItem* current = view_->currentItem();
        if (current && current->isSelected()) return current;
        const QList<QTreeWidgetItem*> selected = view_->selectedItems();
        return selected.isEmpty() ? nullptr : selected.first();
    }

    unsigned flags_;
    QPointer<ReportingView<QTreeWidget>> view_;
    std::vector<QTreeWidgetItem*> flat_;
    std::unordered_map<const QTreeWidgetItem*, int> flatIndex_;
    // Starts true because an empty tree and an empty list agree; the first appended item can then
    // extend it straight away.
    bool flatValid_ = true;
};

// ================================================================ combo box

class ComboBoxGadgetImpl final : public GadgetImpl {
public:
    ComboBoxGadgetImpl(QWidget* parent, unsigned flags) : editable_((flags & COMBO_EDITABLE) != 0) {
        kind = GK_COMBO_BOX;
        box_ = new QComboBox(parent);
        box_->setEditable(editable_);
        box_->setIconSize(QSize(kIconSize, kIconSize));
        box_->setInsertPolicy(QComboBox::NoInsert);
        box_->setMaxVisibleItems(20);
        // activated and textEdited come from the user only; activated comes also for the entry shown
        // already, and a change of index or text comes before it in the same delivery.
        const auto moved = [this] { movedByUser_ = true; };
        QObject::connect(box_.data(), &QComboBox::currentIndexChanged, box_.data(), moved);
        QObject::connect(box_.data(), &QComboBox::currentTextChanged, box_.data(), moved);
        QObject::connect(box_.data(), &QComboBox::activated, box_.data(), [this](int) { PostChoice(); });
        if (QLineEdit* edit = box_->lineEdit()) {
            // Removes the completion that an editable box has by default, so typing does not bring
            // in the rest of an entry the user did not type.
            edit->setCompleter(nullptr);
            QObject::connect(edit, &QLineEdit::textEdited, box_.data(),
                             [this](const QString&) { PostGadgetEvent(number, ET_CHANGE); });
        }
    }
    ~ComboBoxGadgetImpl() override { delete box_.data(); }

    QWidget* widget() override { return box_; }
    bool reportsFocus() override { return editable_; }

    void setText(const std::string& text) override {
        const ProgramSets sets{*this};
        if (editable_) {
            box_->setEditText(Q(text));
            return;
        }
        // A fixed box can show only its entries: a text found in none of them leaves the choice as
        // it is.
        const int index = box_->findText(Q(text));
        if (index >= 0) box_->setCurrentIndex(index);
    }
    std::string text() override { return S(box_->currentText()); }
    void setState(int64_t state) override {
        const ProgramSets sets{*this};
        // A number out of range leaves the box with no entry chosen, which Qt expresses as -1.
        box_->setCurrentIndex(state >= 0 && state < box_->count() ? (int)state : -1);
    }
    int64_t state() override { return box_->currentIndex(); }

    int addItem(int position, const std::string& text, int image, int) override {
        const ProgramSets sets{*this};
        const int count = box_->count();
        if (position < 0 || position > count) position = count;
        // Qt makes the first item current; the program expects no choice until it makes one.
        const int previous = box_->currentIndex();
        // Saved because going back to index -1 below also empties the text field, and the user may
        // have typed something before the list was filled.
        const QString typed = editable_ ? box_->currentText() : QString();
        box_->insertItem(position, SmallIcon(image), Q(text), QVariant(qlonglong(0)));
        box_->setItemData(position, image, kImageRole);
        // Undoes Qt's choice only where there was none before; a choice already made stays on its
        // entry, whose index Qt shifts when an item goes in ahead of it.
        if (previous < 0 && box_->currentIndex() >= 0) {
            box_->setCurrentIndex(-1);
            if (editable_) box_->setEditText(typed);
        }
        return position;
    }
    void removeItem(int item) override {
        const ProgramSets sets{*this};
        if (item >= 0 && item < box_->count()) box_->removeItem(item);
    }
    void clearItems() override {
        const ProgramSets sets{*this};
        box_->clear();
    }
    int countItems() override { return box_->count(); }
    void setItemText(int item, const std::string& text, int) override {
        const ProgramSets sets{*this};
        if (item >= 0 && item < box_->count()) box_->setItemText(item, Q(text));
    }
    std::string itemText(int item, int) override {
        return item >= 0 && item < box_->count() ? S(box_->itemText(item)) : std::string();
    }
    void setItemData(int item, int64_t value) override {
        if (item >= 0 && item < box_->count()) box_->setItemData(item, qlonglong(value));
    }
    int64_t itemData(int item) override {
        return item >= 0 && item < box_->count() ? box_->itemData(item).toLongLong() : 0;
    }
    void setItemImage(int item, int image) override {
        if (item >= 0 && item < box_->count()) {
            box_->setItemIcon(item, SmallIcon(image));
            box_->setItemData(item, image, kImageRole);
        }
    }
    int itemImage(int item) override {
        // An icon cannot be traced back to its number, so the number stored beside it is returned.
        return item >= 0 && item < box_->count() ? box_->itemData(item, kImageRole).toInt() : 0;
    }

private:
    // What the program sets is no move of the user's.
    struct ProgramSets {
        ComboBoxGadgetImpl& combo;
        // Cleared at the end of the scope and not at its start, because the box's signals arrive
        // while the program's change runs and set the flag.
        ~ProgramSets() { combo.movedByUser_ = false; }
    };

    // The window hears of every choice (a goods entry chosen again sets its price again), but only
    // one that changed the entry or the text is the user's change.
    void PostChoice() {
        const bool moved = movedByUser_;
        // Reset before posting, so that choosing the same entry once more is seen as no change.
        movedByUser_ = false;
        if (moved) {
            PostGadgetEvent(number, ET_CHANGE);
            return;
        }
        // Reached when the entry already shown is chosen again: index and text stay the same, so
        // the flag was not raised. The event is posted directly, without PostGadgetEvent, and the
        // window that function would fill in is set here.
        Event ev;
        ev.kind = EVENT_GADGET;
        ev.gadget = number;
        ev.type = ET_CHANGE;
        ev.window = WindowOfGadget(number);
        Post(ev);
    }

    // Kept apart from Qt::UserRole, where the box stores the program's item value by default.
    static constexpr int kImageRole = Qt::UserRole + 1;   // the image number; the icon holds only pixels
    bool editable_;
    bool movedByUser_ = false;   // the index or text changed since the program last set them
    QPointer<QComboBox> box_;
};

template <class Impl, class... Args>
int CreateGadget(const char* operation, int number, int kind, int x, int y, int width, int height, Args&&... args) {
    QWidget* parent = CurrentParentWidget(operation);
    // Without a gadget list there is no parent. Stopping here means that no widget is made that
    // would have to be cleaned up.
    if (!parent) return 0;
    auto impl = std::make_unique<Impl>(parent, std::forward<Args>(args)...);
    // Kept because ownership moves into RegisterGadget. It may be used only after a nonzero
    // result; with 0 the gadget was not taken, and the pointer must not be touched.
    GadgetImpl* raw = impl.get();
    const int result = RegisterGadget(number, kind, std::move(impl), x, y, width, height);
    // The constructor does not know the number. The registry decides it, and for ANY it is a fresh
    // one, so the events can carry it only from here on.
    if (result) raw->number = result;
    return result;
}

}  // namespace
}  // namespace gui::internal

namespace gui {

// The list starts with this one column. The result is the gadget's number, or 0 when it could not
// be created.
int ListIconGadget(int number, int x, int y, int width, int height, const std::string& firstTitle,
                   int firstWidth, unsigned flags) {
    return internal::CreateGadget<internal::ListIconGadgetImpl>("ListIconGadget", number, GK_LIST_ICON, x, y,
                                                                width, height, firstTitle, firstWidth, flags);
}

int ListViewGadget(int number, int x, int y, int width, int height, unsigned flags) {
    return internal::CreateGadget<internal::ListViewGadgetImpl>("ListViewGadget", number, GK_LIST_VIEW, x, y,
                                                                width, height, flags);
}

int TreeGadget(int number, int x, int y, int width, int height, unsigned flags) {
    return internal::CreateGadget<internal::TreeGadgetImpl>("TreeGadget", number, GK_TREE, x, y, width, height,
                                                            flags);
}

int ComboBoxGadget(int number, int x, int y, int width, int height, unsigned flags) {
    return internal::CreateGadget<internal::ComboBoxGadgetImpl>("ComboBoxGadget", number, GK_COMBO_BOX, x, y,
                                                                width, height, flags);
}

// Applies to the three kinds built on an item view. With pass set, Return is no longer turned into
// a double click and goes on towards the window's default button.
void PassListReturnToWindow(int number, bool pass) {
    internal::GadgetImpl* gadget = internal::FindGadget(number, "PassListReturnToWindow");
    if (!gadget) return;
    // The cast tells the list kinds from the others at run time; a combo box fails it too and is
    // reported as misuse, with nothing changed.
    auto* list = dynamic_cast<internal::ItemViewGadget*>(gadget);
    if (!list) {
        ReportMisuse("PassListReturnToWindow", "gadget " + std::to_string(number) + " is no list");
        return;
    }
    list->returnToWindow = pass;
}

}  // namespace gui
