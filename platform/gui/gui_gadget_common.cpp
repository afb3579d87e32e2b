// The gadget registry and the operations every gadget shares; kind-specific work is in GadgetImpl.
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QPoint>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/gui/gui_internal.h"

namespace gui {
using namespace internal;

namespace {

// Keeps the map from gadget numbers to their GadgetImpl objects and routes the public gadget calls
// through it. RegisterGadget places a new widget in the current parent and stores its record.
// Later calls look the number up with FindRec or FindGadget, which report an unknown number and
// give null, so the caller falls back to a neutral result. Otherwise the call goes to a virtual
// method, whose base version reports that the kind does not support it. Gadget events are stamped
// with their window here before they are posted. Records leave through FreeGadget, which deletes
// the widget too, or through ForgetGadgetsOfWindow, which leaves the widgets to their window.
struct GadgetRec {
    std::unique_ptr<GadgetImpl> impl;
    // -1 means no window; WindowOfGadget gives the same value for an unknown number.
    int window = -1;
    // The caller's own value. It belongs to the record, so it starts again at 0 when a number is
    // reused.
    int64_t data = 0;
};

// Sole owner of the GadgetImpl objects. Erasing one entry of a std::map leaves pointers and
// iterators to the others valid, which the erasing loops below and the pointers from FindRec rely
// on.
std::map<int, GadgetRec> gGadgets;
// Null until SetDefaultGadgetFont is first called; until then new gadgets get the application
// font.
QFont* gDefaultFont = nullptr;

// The names are indexed by the GK_ value, so their order must follow that enumeration. A kind
// placed after GK_CANVAS reads "unknown" until both the table and the upper bound are extended.
const char* KindName(int kind) {
    static const char* names[] = {"none", "list icon", "list view", "tree", "combo box", "string", "editor",
                                  "button", "image button", "check box", "text", "hyperlink", "image",
                                  "container", "panel", "splitter", "scroll bar", "scroll area", "date",
                                  "spin", "html view", "canvas"};
    return kind >= 0 && kind <= GK_CANVAS ? names[kind] : "unknown";
}

// Reports focus changes of gadgets that announce them.
class FocusFilter : public QObject {
public:
    // Returns false on every path, so the watched widget still receives its focus event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) return false;
        // Must come before the static_cast below, which checks nothing itself.
        if (!IsWidgetObject(watched)) return false;
        int number = GadgetNumberOf(static_cast<QWidget*>(watched));
        // PeekGadget stays silent on an unknown number; a focus change during creation or removal
        // of a gadget is no misuse.
        GadgetImpl* g = PeekGadget(number);
        if (!g || !g->reportsFocus()) return false;
        // Focus moving between the parts of one gadget (a combo's line edit) is no change.
        auto* fe = static_cast<QFocusEvent*>(event);
        // Qt gives this reason when a popup takes or returns the keyboard focus, so opening a
        // drop-down list posts neither event.
        if (fe->reason() == Qt::PopupFocusReason) return false;
        PostGadgetEvent(number, event->type() == QEvent::FocusIn ? ET_FOCUS : ET_LOST_FOCUS);
        return false;
    }
};

FocusFilter* gFocusFilter = nullptr;

// The operation name serves only the report. The result points into gGadgets and is valid until
// that entry is erased.
GadgetRec* FindRec(int number, const char* operation) {
    auto it = gGadgets.find(number);
    if (it == gGadgets.end()) {
        ReportMisuse(operation, "gadget " + std::to_string(number) + " does not exist");
        return nullptr;
    }
    return &it->second;
}

// Expects the record to be out of the registry already. Signals of the widget and of its children
// at any depth are blocked first, so that hiding and deleting do not call handlers for a gadget
// that no longer exists.
void DestroyGadgetWidget(GadgetImpl* g) {
    QWidget* w = g->widget();
    if (!w) return;
    w->blockSignals(true);
    for (QObject* child : w->findChildren<QObject*>()) child->blockSignals(true);
    w->hide();
    delete w;   // see CloseWindow: no Qt handler of the gadget is running now
}

}  // namespace

// ---------------------------------------------------------------- GadgetImpl defaults

namespace internal {

GadgetImpl::~GadgetImpl() = default;

// For a button with number 5 the report reads "gadget 5 (button) does not support it". It depends
// on number and kind, which RegisterGadget fills in.
void GadgetImpl::unsupported(const char* operation) {
    ReportMisuse(operation, "gadget " + std::to_string(number) + " (" + KindName(kind) + ") does not support it");
}

// Null says that the kind has no inside for other gadgets; unlike the defaults below, this one
// reports nothing.
QWidget* GadgetImpl::childParent(int) { return nullptr; }
// From here on, a kind overrides just the operations it has. The rest report under the name of the
// public function, so each string must match the call the user of the library made.
void GadgetImpl::setText(const std::string&) { unsupported("SetGadgetText"); }
std::string GadgetImpl::text() { unsupported("GetGadgetText"); return ""; }
void GadgetImpl::setState(int64_t) { unsupported("SetGadgetState"); }
// States, colours and newly added positions answer -1 when unsupported, since 0 can be a real
// value there; the other numeric getters answer 0.
int64_t GadgetImpl::state() { unsupported("GetGadgetState"); return -1; }
void GadgetImpl::setColor(int, int64_t) { unsupported("SetGadgetColor"); }
int64_t GadgetImpl::color(int) { unsupported("GetGadgetColor"); return -1; }
void GadgetImpl::setAttribute(int, int64_t) { unsupported("SetGadgetAttribute"); }
int64_t GadgetImpl::attribute(int) { unsupported("GetGadgetAttribute"); return 0; }
int GadgetImpl::addItem(int, const std::string&, int, int) { unsupported("AddGadgetItem"); return -1; }
int GadgetImpl::addRow(int, const ListCells&, int) { unsupported("AddGadgetRow"); return -1; }
void GadgetImpl::removeItem(int) { unsupported("RemoveGadgetItem"); }
void GadgetImpl::setRowSource(int, ListRowSource) { unsupported("SetGadgetRowSource"); }
void GadgetImpl::clearItems() { unsupported("ClearGadgetItems"); }
int GadgetImpl::countItems() { unsupported("CountGadgetItems"); return 0; }
void GadgetImpl::setItemText(int, const std::string&, int) { unsupported("SetGadgetItemText"); }
std::string GadgetImpl::itemText(int, int) { unsupported("GetGadgetItemText"); return ""; }
void GadgetImpl::setItemData(int, int64_t) { unsupported("SetGadgetItemData"); }
int64_t GadgetImpl::itemData(int) { unsupported("GetGadgetItemData"); return 0; }
void GadgetImpl::setItemImage(int, int) { unsupported("SetGadgetItemImage"); }
int GadgetImpl::itemImage(int) { unsupported("GetGadgetItemImage"); return 0; }
void GadgetImpl::setItemState(int, int) { unsupported("SetGadgetItemState"); }
int GadgetImpl::itemState(int) { unsupported("GetGadgetItemState"); return 0; }
void GadgetImpl::setItemColor(int, int, int64_t, int) { unsupported("SetGadgetItemColor"); }
int64_t GadgetImpl::itemColor(int, int, int) { unsupported("GetGadgetItemColor"); return -1; }
void GadgetImpl::setItemAttribute(int, int, int64_t, int) { unsupported("SetGadgetItemAttribute"); }
int64_t GadgetImpl::itemAttribute(int, int, int) { unsupported("GetGadgetItemAttribute"); return 0; }
void GadgetImpl::addColumn(int, const std::string&, int) { unsupported("AddGadgetColumn"); }
void GadgetImpl::removeColumn(int) { unsupported("RemoveGadgetColumn"); }
int GadgetImpl::countColumns() { unsupported("CountGadgetColumns"); return 0; }
void GadgetImpl::setColumnTitle(int, const std::string&) { unsupported("SetColumnTitle"); }
std::string GadgetImpl::columnTitle(int) { unsupported("GetColumnTitle"); return ""; }
void GadgetImpl::setColumnWidth(int, int) { unsupported("SetColumnWidth"); }
int GadgetImpl::columnWidth(int) { unsupported("GetColumnWidth"); return 0; }
void GadgetImpl::setColumnAlign(int, int) { unsupported("SetColumnAlign"); }
int GadgetImpl::columnAlign(int) { unsupported("GetColumnAlign"); return ALIGN_LEFT; }
// Leaves row and column untouched; the public callers have set both to -1 beforehand.
bool GadgetImpl::cellAt(int, int, int&, int&) { unsupported("ListIconCellAt"); return false; }

// ---------------------------------------------------------------- registry

GadgetImpl* FindGadget(int number, const char* operation) {
    // The pointer is borrowed: the registry keeps ownership, and freeing the gadget makes it
    // dangle.
    GadgetRec* r = FindRec(number, operation);
    return r ? r->impl.get() : nullptr;
}

// The silent counterpart of FindGadget, for numbers that may rightly be gone, such as that of an
// event still waiting when its gadget was freed.
GadgetImpl* PeekGadget(int number) {
    auto it = gGadgets.find(number);
    return it == gGadgets.end() ? nullptr : it->second.impl.get();
}

bool GadgetExists(int number) { return gGadgets.count(number) > 0; }

int WindowOfGadget(int number) {
    auto it = gGadgets.find(number);
    return it == gGadgets.end() ? -1 : it->second.window;
}

// Takes ownership of impl and returns the gadget's number, or 0 when there is no parent or no
// impl. A number already in use is not an error: the old gadget is freed and replaced.
int RegisterGadget(int number, int kind, std::unique_ptr<GadgetImpl> impl, int x, int y, int width, int height) {
    QWidget* parent = CurrentParentWidget("gadget creation");
    if (!parent || !impl) return 0;
    if (number == ANY) number = FreshNumber(FAM_GADGET);
    else if (gGadgets.count(number)) FreeGadget(number);

    // Set before the further calls on impl, because unsupported() puts both into its reports.
    impl->number = number;
    impl->kind = kind;
    QWidget* w = impl->widget();
    // Changing the parent hides a QWidget, which is one reason for the show() further down.
    if (w->parentWidget() != parent) w->setParent(parent);
    // Negative sizes become 0: a width of -5 gives an empty widget.
    w->setGeometry(x, y, std::max(0, width), std::max(0, height));
    // The number also travels on the widget as a dynamic property, so it can be read from a
    // QWidget alone.
    w->setProperty("orvane_gadget", number);
    // The default font is taken at creation; changing it later does not touch gadgets that already
    // exist.
    impl->applyFont(DefaultGadgetFont());
    // One filter object serves all gadgets and is kept once created.
    if (!gFocusFilter) gFocusFilter = new FocusFilter;
    if (impl->reportsFocus()) {
        impl->focusWidget()->installEventFilter(gFocusFilter);
        // Qt does not pass event filters on to children, so each inner widget needs its own.
        // Children added after this point are not covered by this loop.
        for (QWidget* child : impl->focusWidget()->findChildren<QWidget*>()) child->installEventFilter(gFocusFilter);
    }
    w->show();

    // The record is stored last. Until then PeekGadget does not know the number, so focus changes
    // caused by show() are dropped by FocusFilter.
    GadgetRec rec;
    rec.impl = std::move(impl);
    rec.window = CurrentGadgetListWindow();
    // Assigns a whole new record, so no data value or window of an earlier gadget survives.
    gGadgets[number] = std::move(rec);
    return number;
}

// Drops the records and event bindings of all gadgets created for the window, without deleting any
// widget here.
void ForgetGadgetsOfWindow(int window) {
    // The window's widget takes the gadgets' widgets with it.
    for (auto it = gGadgets.begin(); it != gGadgets.end();) {
        if (it->second.window == window) {
            ForgetBindingsOf(-1, it->first);
            // erase() returns the following entry; stepping on from the erased iterator would be
            // undefined.
            it = gGadgets.erase(it);
        } else {
            ++it;
        }
    }
}

void PostGadgetEvent(int gadget, int type, int64_t data) {
    Event ev;
    ev.kind = EVENT_GADGET;
    ev.gadget = gadget;
    ev.type = type;
    ev.data = data;
    PostGadgetEventFull(ev);
}

// Works on its own copy of the event and overwrites kind and window, so callers need not fill them
// in. The window is -1 when the gadget is not registered.
void PostGadgetEventFull(Event ev) {
    ev.kind = EVENT_GADGET;
    ev.window = WindowOfGadget(ev.gadget);
    // An event counts as the user's either by its own flag or because it arises while user input
    // is being delivered.
    if (ev.userInput || DeliveringUserInput()) NoteGadgetEventOfUser(ev.gadget, ev.type);
    Post(ev);
}

QFont DefaultGadgetFont() { return gDefaultFont ? *gDefaultFont : QApplication::font(); }

// Stores a copy, so the caller's font may change or go away afterwards.
void SetDefaultGadgetFont(const QFont& font) {
    if (!gDefaultFont) gDefaultFont = new QFont(font);
    else *gDefaultFont = font;
}

}  // namespace internal

// ---------------------------------------------------------------- every gadget

bool IsGadget(int number) { return gGadgets.count(number) > 0; }

// Removes a gadget together with all gadgets nested in it. The order matters: beforeFree, then the
// records, and the widget last, because the search for nested gadgets needs the widget tree
// intact.
void FreeGadget(int number) {
    auto it = gGadgets.find(number);
    if (it == gGadgets.end()) {
        ReportMisuse("FreeGadget", "gadget " + std::to_string(number) + " does not exist");
        return;
    }
    // Runs while the gadget is still registered, so it can still be looked up by its number.
    it->second.impl->beforeFree();
    // Moved out so that the object outlives its record; its widget is still needed below.
    std::unique_ptr<GadgetImpl> impl = std::move(it->second.impl);
    gGadgets.erase(it);
    ForgetBindingsOf(-1, number);
    // Gadgets inside it (containers, panels) go with its widget.
    QWidget* w = impl->widget();
    // isAncestorOf covers every depth, so one pass is enough. With panel 10 holding container 11
    // holding button 12, freeing 10 drops the records of 11 and 12 here, and deleting the widget
    // of 10 then deletes theirs.
    for (auto jt = gGadgets.begin(); jt != gGadgets.end();) {
        QWidget* cw = jt->second.impl->widget();
        if (cw && w && w->isAncestorOf(cw)) {
            ForgetBindingsOf(-1, jt->first);
            jt = gGadgets.erase(jt);
        } else {
            ++jt;
        }
    }
    // Deletes the nested widgets as well, since a QWidget deletes its children.
    DestroyGadgetWidget(impl.get());
}

// Answers GK_NONE for an unknown number without a report, so it can be used as a test.
int GadgetKindOf(int number) {
    GadgetImpl* g = PeekGadget(number);
    return g ? g->kind : GK_NONE;
}

int GadgetWindow(int number) { return WindowOfGadget(number); }

// IGNORE keeps the present value of a coordinate or size. From (10, 20) with 100 x 50, passing
// IGNORE, IGNORE, 200, -5 asks for (10, 20) with 200 x 0.
void ResizeGadget(int number, int x, int y, int width, int height) {
    GadgetImpl* g = FindGadget(number, "ResizeGadget");
    if (!g) return;
    QRect r = g->widget()->geometry();
    // moveLeft and moveTop shift the rectangle and keep its size; setLeft and setTop would change
    // the width and height instead.
    if (x != IGNORE) r.moveLeft(x);
    if (y != IGNORE) r.moveTop(y);
    if (width != IGNORE) r.setWidth(std::max(0, width));
    if (height != IGNORE) r.setHeight(std::max(0, height));
    g->widget()->setGeometry(r);
    // Called after the new geometry is set, so the gadget can arrange its contents by the new
    // size.
    g->resized();
}

// Relative to the parent widget, so for a gadget in a container it is not the position in the
// window; GadgetScreenX gives the position on the screen.
int GadgetX(int number) {
    GadgetImpl* g = FindGadget(number, "GadgetX");
    return g ? g->widget()->x() : 0;
}
int GadgetY(int number) {
    GadgetImpl* g = FindGadget(number, "GadgetY");
    return g ? g->widget()->y() : 0;
}
int GadgetWidth(int number) {
    GadgetImpl* g = FindGadget(number, "GadgetWidth");
    return g ? g->widget()->width() : 0;
}
int GadgetHeight(int number) {
    GadgetImpl* g = FindGadget(number, "GadgetHeight");
    return g ? g->widget()->height() : 0;
}
int GadgetScreenX(int number) {
    GadgetImpl* g = FindGadget(number, "GadgetScreenX");
    return g ? g->widget()->mapToGlobal(QPoint(0, 0)).x() : 0;
}
int GadgetScreenY(int number) {
    GadgetImpl* g = FindGadget(number, "GadgetScreenY");
    return g ? g->widget()->mapToGlobal(QPoint(0, 0)).y() : 0;
}

void HideGadget(int number, bool hide) {
    if (GadgetImpl* g = FindGadget(number, "HideGadget")) g->widget()->setHidden(hide);
}

void SetGadgetRedraw(int number, bool redraw) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetRedraw")) g->setRedraw(redraw);
}

// Tells whether the gadget itself was hidden: one that sits in a hidden container still answers
// false. An unknown gadget counts as hidden.
bool IsGadgetHidden(int number) {
    GadgetImpl* g = FindGadget(number, "IsGadgetHidden");
    return g ? g->widget()->isHidden() : true;
}

// True when the current event is user input for a gadget that is no longer shown, for instance a
// click that was queued before the gadget or its container was hidden.
bool IsInputToHiddenGadget() {
    const Event& e = CurrentEvent();
    const bool aboutAGadget = e.kind == EVENT_GADGET || e.kind == EVENT_DROP || e.kind == EVENT_CHAR ||
                              e.kind == EVENT_LBUTTON_DOWN || e.kind == EVENT_RBUTTON_DOWN;
    if (!e.userInput || !aboutAGadget || e.gadget < 0) return false;
    // A gadget freed in the meantime gives false, not true: this call answers only for gadgets
    // that still exist.
    GadgetImpl* g = PeekGadget(e.gadget);
    if (!g) return false;
    QWidget* w = g->widget();
    // Unlike isHidden(), this also sees hidden containers in between. Measuring against the window
    // leaves the window's own visibility out, so a hidden window alone does not make its gadgets
    // count as hidden.
    return !w->isVisibleTo(w->window());
}

void DisableGadget(int number, bool disable) {
    if (GadgetImpl* g = FindGadget(number, "DisableGadget")) g->widget()->setEnabled(!disable);
}

// Also true when a parent is disabled, as Qt disables the children with it. An unknown gadget
// counts as disabled.
bool IsGadgetDisabled(int number) {
    GadgetImpl* g = FindGadget(number, "IsGadgetDisabled");
    return g ? !g->widget()->isEnabled() : true;
}

// The focus goes to focusWidget(), the widget that RegisterGadget watches, which may differ from
// the outer widget().
void SetActiveGadget(int number) {
    if (GadgetImpl* g = FindGadget(number, "SetActiveGadget")) g->focusWidget()->setFocus(Qt::OtherFocusReason);
}

// -1 when no widget of this application has the keyboard focus.
int GetActiveGadget() {
    QWidget* f = QApplication::focusWidget();
    return f ? GadgetNumberOf(f) : -1;
}

void SetGadgetText(int number, const std::string& text) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetText")) g->setText(text);
}

std::string GetGadgetText(int number) {
    GadgetImpl* g = FindGadget(number, "GetGadgetText");
    return g ? g->text() : "";
}

void SetGadgetState(int number, int64_t state) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetState")) g->setState(state);
}

// -1 stands for an unknown gadget as well as for a kind without a state; only the report tells
// them apart.
int64_t GetGadgetState(int number) {
    GadgetImpl* g = FindGadget(number, "GetGadgetState");
    return g ? g->state() : -1;
}

// Handled in the record and not by GadgetImpl, so it works for every kind.
void SetGadgetData(int number, int64_t value) {
    if (GadgetRec* r = FindRec(number, "SetGadgetData")) r->data = value;
}

int64_t GetGadgetData(int number) {
    GadgetRec* r = FindRec(number, "GetGadgetData");
    return r ? r->data : 0;
}

void GadgetToolTip(int number, const std::string& text) {
    if (GadgetImpl* g = FindGadget(number, "GadgetToolTip")) g->widget()->setToolTip(Q(text));
}

std::string GetGadgetToolTip(int number) {
    GadgetImpl* g = FindGadget(number, "GetGadgetToolTip");
    return g ? g->widget()->toolTip().toStdString() : std::string();
}

// Font 0 means the application font. The font is resolved before the gadget is looked up, and an
// unknown font number changes nothing.
void SetGadgetFont(int number, int font) {
    QFont f = QApplication::font();
    if (font != 0) {
        const QFont* loaded = FontOf(font);
        if (!loaded) {
            ReportMisuse("SetGadgetFont", "font " + std::to_string(font) + " does not exist");
            return;
        }
        f = *loaded;
    }
    // This number stands for the default font and not for a gadget, so it must be caught before
    // FindGadget would report it. Only gadgets created afterwards pick the font up.
    if (number == DEFAULT_FONT_GADGET) {
        SetDefaultGadgetFont(f);
        return;
    }
    if (GadgetImpl* g = FindGadget(number, "SetGadgetFont")) g->applyFont(f);
}

void SetGadgetColor(int number, int colorType, int64_t colour) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetColor")) g->setColor(colorType, colour);
}

int64_t GetGadgetColor(int number, int colorType) {
    GadgetImpl* g = FindGadget(number, "GetGadgetColor");
    return g ? g->color(colorType) : NO_COLOR;
}

void SetGadgetAttribute(int number, int attribute, int64_t value) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetAttribute")) g->setAttribute(attribute, value);
}

int64_t GetGadgetAttribute(int number, int attribute) {
    GadgetImpl* g = FindGadget(number, "GetGadgetAttribute");
    return g ? g->attribute(attribute) : 0;
}

// ---------------------------------------------------------------- items

int AddGadgetItem(int number, int position, const std::string& text, int image, int flags) {
    // -1 means that nothing was added, both for an unknown gadget and for a kind without items.
    GadgetImpl* g = FindGadget(number, "AddGadgetItem");
    return g ? g->addItem(position, text, image, flags) : -1;
}

int AddGadgetRow(int number, int position, const ListCells& cells, int image) {
    GadgetImpl* g = FindGadget(number, "AddGadgetRow");
    return g ? g->addRow(position, cells, image) : -1;
}

void RemoveGadgetItem(int number, int item) {
    if (GadgetImpl* g = FindGadget(number, "RemoveGadgetItem")) g->removeItem(item);
}

// A negative row count is taken as 0, so a kind's setRowSource never sees one. The source is moved
// on, not copied.
void SetGadgetRowSource(int number, int rows, ListRowSource source) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetRowSource")) g->setRowSource(std::max(0, rows), std::move(source));
}

void ClearGadgetItems(int number) {
    if (GadgetImpl* g = FindGadget(number, "ClearGadgetItems")) g->clearItems();
}

int CountGadgetItems(int number) {
    GadgetImpl* g = FindGadget(number, "CountGadgetItems");
    return g ? g->countItems() : 0;
}

void SetGadgetItemText(int number, int item, const std::string& text, int column) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetItemText")) g->setItemText(item, text, column);
}

std::string GetGadgetItemText(int number, int item, int column) {
    GadgetImpl* g = FindGadget(number, "GetGadgetItemText");
    return g ? g->itemText(item, column) : "";
}

void SetGadgetItemData(int number, int item, int64_t value) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetItemData")) g->setItemData(item, value);
}

int64_t GetGadgetItemData(int number, int item) {
    GadgetImpl* g = FindGadget(number, "GetGadgetItemData");
    return g ? g->itemData(item) : 0;
}

void SetGadgetItemImage(int number, int item, int image) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetItemImage")) g->setItemImage(item, image);
}

int GetGadgetItemImage(int number, int item) {
    GadgetImpl* g = FindGadget(number, "GetGadgetItemImage");
    return g ? g->itemImage(item) : 0;
}

void SetGadgetItemState(int number, int item, int state) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetItemState")) g->setItemState(item, state);
}

int GetGadgetItemState(int number, int item) {
    GadgetImpl* g = FindGadget(number, "GetGadgetItemState");
    return g ? g->itemState(item) : 0;
}

void SetGadgetItemColor(int number, int item, int colorType, int64_t colour, int column) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetItemColor")) g->setItemColor(item, colorType, colour, column);
}

// NO_COLOR is the answer for an unknown gadget; for a kind without item colours it is the -1 of
// the base method.
int64_t GetGadgetItemColor(int number, int item, int colorType, int column) {
    GadgetImpl* g = FindGadget(number, "GetGadgetItemColor");
    return g ? g->itemColor(item, colorType, column) : NO_COLOR;
}

void SetGadgetItemAttribute(int number, int item, int attribute, int64_t value, int column) {
    if (GadgetImpl* g = FindGadget(number, "SetGadgetItemAttribute")) g->setItemAttribute(item, attribute, value, column);
}

int64_t GetGadgetItemAttribute(int number, int item, int attribute, int column) {
    GadgetImpl* g = FindGadget(number, "GetGadgetItemAttribute");
    return g ? g->itemAttribute(item, attribute, column) : 0;
}

// ---------------------------------------------------------------- list icon columns

void AddGadgetColumn(int number, int position, const std::string& title, int width) {
    if (GadgetImpl* g = FindGadget(number, "AddGadgetColumn")) g->addColumn(position, title, width);
}

void RemoveGadgetColumn(int number, int column) {
    if (GadgetImpl* g = FindGadget(number, "RemoveGadgetColumn")) g->removeColumn(column);
}

int CountGadgetColumns(int number) {
    GadgetImpl* g = FindGadget(number, "CountGadgetColumns");
    return g ? g->countColumns() : 0;
}

void SetColumnTitle(int number, int column, const std::string& title) {
    if (GadgetImpl* g = FindGadget(number, "SetColumnTitle")) g->setColumnTitle(column, title);
}

std::string GetColumnTitle(int number, int column) {
    GadgetImpl* g = FindGadget(number, "GetColumnTitle");
    return g ? g->columnTitle(column) : "";
}

void SetColumnWidth(int number, int column, int width) {
    if (GadgetImpl* g = FindGadget(number, "SetColumnWidth")) g->setColumnWidth(column, width);
}

int GetColumnWidth(int number, int column) {
    GadgetImpl* g = FindGadget(number, "GetColumnWidth");
    return g ? g->columnWidth(column) : 0;
}

void SetColumnAlign(int number, int column, int align) {
    if (GadgetImpl* g = FindGadget(number, "SetColumnAlign")) g->setColumnAlign(column, align);
}

// Both an unknown gadget and a kind without columns answer ALIGN_LEFT, so the result is a valid
// alignment even then.
int GetColumnAlign(int number, int column) {
    GadgetImpl* g = FindGadget(number, "GetColumnAlign");
    return g ? g->columnAlign(column) : ALIGN_LEFT;
}

// x and y are relative to the gadget's widget. row and column are set to -1 before the lookup, so
// they are defined even when the gadget is unknown or has no cells.
bool ListIconCellAt(int number, int x, int y, int& row, int& column) {
    row = -1;
    column = -1;
    GadgetImpl* g = FindGadget(number, "ListIconCellAt");
    return g ? g->cellAt(x, y, row, column) : false;
}

// Uses the cursor position at the time of the call, which may differ from where it was when the
// current event arose.
bool ListIconCellUnderCursor(int number, int& row, int& column) {
    row = -1;
    column = -1;
    GadgetImpl* g = FindGadget(number, "ListIconCellUnderCursor");
    if (!g) return false;
    // Turns screen coordinates into those of the gadget's widget, the same ones ListIconCellAt
    // takes. With the widget's corner at (300, 200) on the screen, a cursor at (310, 225) becomes
    // (10, 25).
    QPoint p = g->widget()->mapFromGlobal(QCursor::pos());
    return g->cellAt(p.x(), p.y(), row, column);
}

}  // namespace gui
