// The canvas gadget: a persistent backing image that the drawing module paints into, and the mouse,
// wheel and key events of the canvas, each with a snapshot of the input state.
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include "platform/gui/gui_internal.h"

namespace gui {
using namespace internal;

namespace {

// Combines the held buttons into one mask, so left and middle together give BUTTON_LEFT |
// BUTTON_MIDDLE. Any further button Qt knows, such as a side button, adds nothing.
int ButtonsOf(Qt::MouseButtons b) {
    int r = 0;
    if (b & Qt::LeftButton) r |= BUTTON_LEFT;
    if (b & Qt::RightButton) r |= BUTTON_RIGHT;
    if (b & Qt::MiddleButton) r |= BUTTON_MIDDLE;
    return r;
}

int ModifiersOf(Qt::KeyboardModifiers m) {
    int r = 0;
    if (m & Qt::AltModifier) r |= MOD_ALT;
    if (m & Qt::ControlModifier) r |= MOD_CONTROL;
    if (m & Qt::ShiftModifier) r |= MOD_SHIFT;
    return r;
}

// Values without a case, CURSOR_DEFAULT among them, get the plain arrow; setAttribute below
// handles CURSOR_DEFAULT before it comes here.
Qt::CursorShape CursorShapeOf(int cursor) {
    switch (cursor) {
    case CURSOR_CROSS: return Qt::CrossCursor;
    case CURSOR_IBEAM: return Qt::IBeamCursor;
    case CURSOR_HAND: return Qt::PointingHandCursor;
    case CURSOR_BUSY: return Qt::WaitCursor;
    case CURSOR_DENIED: return Qt::ForbiddenCursor;
    case CURSOR_ARROWS: return Qt::SizeAllCursor;
    case CURSOR_LEFT_RIGHT: return Qt::SizeHorCursor;
    case CURSOR_UP_DOWN: return Qt::SizeVerCursor;
    case CURSOR_INVISIBLE: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
    }
}

// The Qt widget behind a canvas gadget. Its handlers translate Qt events: make() takes the
// snapshot of mouse, buttons and modifiers, and send() adds the gadget number and posts it.
// Painting only copies the backing image, so a repaint needs no help from the program.
class CanvasWidget final : public QFrame {
public:
    CanvasWidget(unsigned flags, int width, int height) : flags_(flags) {
        if (flags & CANVAS_BORDER) {
            setFrameStyle(QFrame::Box | QFrame::Plain);
            setLineWidth(1);
        }
        // Qt then skips erasing the background before each paint, which is right only because the
        // frame and the image together cover the whole widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, Qt reports moves only while a button is held.
        setMouseTracking(true);
        // A keyboard canvas takes the focus by click and by Tab, a mere Tab stop by Tab only. With
        // both flags set, the keyboard case wins.
        setFocusPolicy((flags & CANVAS_KEYBOARD)   ? Qt::StrongFocus
                       : (flags & CANVAS_TAB_STOP) ? Qt::TabFocus
                                                   : Qt::NoFocus);
        // The frame takes one pixel on each side, so a bordered canvas of 200 x 100 has an image
        // of 198 x 98. The lower limit of 1 x 1 keeps the image from being null, as a null image
        // cannot be painted on.
        int border = (flags & CANVAS_BORDER) ? 2 : 0;
        image = QImage(QSize(width - border, height - border).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // Runs before the member image is destroyed, since a painter must not outlive the image it
    // draws on.
    ~CanvasWidget() override { EndDrawingOnImage(&image); }

    QImage image;
    int gadget = 0;   // set once the canvas is registered; its events carry this number
    bool keepsEscape = false;   // ATTR_CANVAS_KEEP_ESCAPE
    int keepsTab = 0;           // ATTR_CANVAS_KEEP_TAB

    // The backing image follows the canvas size, keeping its content at the top left.
    void syncImage() {
        QSize want = contentsRect().size().expandedTo(QSize(1, 1));
        // Makes the call cheap when nothing changed, so that every path that may see a new size
        // can call it, and keeps ET_RESIZE to real changes of size.
        if (image.size() == want) return;
        // Drawing has to end on the old image before that image is replaced below.
        EndDrawingOnImage(&image);
        QImage next(want, QImage::Format_RGB32);
        // A new QImage holds undefined pixels. Growing from 100 to 120 wide leaves a white strip
        // of 20 at the right; shrinking to 80 loses the right 20 columns for good.
        next.fill(Qt::white);
        {
            // The inner block ends this painter before next is moved away.
            QPainter p(&next);
            p.drawImage(0, 0, image);
        }
        image = std::move(next);
        update();
        send(make(ET_RESIZE, mouseNow(), QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()));
    }

    // Relative to the image, not the frame; negative or beyond the image size while the pointer is
    // outside.
    QPoint mouseNow() const { return mapFromGlobal(QCursor::pos()) - contentsRect().topLeft(); }

protected:
    // Tab has to be caught here, because QWidget::event uses it to move the focus before
    // keyPressEvent would see it.
    bool event(QEvent* e) override {
        if (takesKeys() && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            bool forward = true;
            if (IsControlTab(k, forward)) {
                focusNextPrevChild(forward);
                return true;
            }
            // A keyboard canvas takes Tab itself instead of passing the focus on; a Tab stop passes it
            // on unless it keeps that Tab for a stop inside it.
            const bool tab = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
            // Qt usually reports Shift+Tab as Key_Backtab; the form with Key_Tab and the Shift
            // modifier counts the same.
            const bool backtab = k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
            const bool kept = (tab && (keepsTab & KEEP_TAB_FORWARD)) || (backtab && (keepsTab & KEEP_TAB_BACKWARD));
            // With both flags and only KEEP_TAB_FORWARD kept, Tab reaches the program as a key
            // while Shift+Tab still moves the focus back. With CANVAS_KEYBOARD alone, both
            // directions reach the program.
            if ((flags_ & CANVAS_KEYBOARD) && (tab || backtab) && (!(flags_ & CANVAS_TAB_STOP) || kept)) {
                keyPressEvent(k);
                return true;
            }
        }
        return QFrame::event(e);
    }
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        QPainter p(this);
        p.drawImage(contentsRect().topLeft(), image);
    }
    void resizeEvent(QResizeEvent* e) override {
        QFrame::resizeEvent(e);
        syncImage();
    }

    void enterEvent(QEnterEvent* e) override {
        send(make(ET_MOUSE_ENTER, toCanvas(e->position()), QGuiApplication::mouseButtons(), e->modifiers()));
    }
    void leaveEvent(QEvent*) override {
        send(make(ET_MOUSE_LEAVE, mouseNow(), QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        send(make(ET_MOUSE_MOVE, toCanvas(e->position()), e->buttons(), e->modifiers()));
    }
    void mousePressEvent(QMouseEvent* e) override {
        int down = DownType(e->button());
        if (!down) return;
        // Remembers that the press began on this canvas; the release makes a click only then.
        pressedHere_ |= e->button();
        send(make(down, toCanvas(e->position()), e->buttons(), e->modifiers()));
    }
    // The second press of a double click: the button goes down, the double click follows, and the
    // release after it makes no further click.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        int down = DownType(e->button());
        if (!down) return;
        // Clearing the mark suppresses the second click. A left double click therefore arrives as
        // down, up, click, down, double click, up.
        pressedHere_ &= ~e->button();
        QPoint p = toCanvas(e->position());
        send(make(down, p, e->buttons(), e->modifiers()));
        if (e->button() == Qt::LeftButton) send(make(ET_LEFT_DOUBLE_CLICK, p, e->buttons(), e->modifiers()));
        else if (e->button() == Qt::RightButton) send(make(ET_RIGHT_DOUBLE_CLICK, p, e->buttons(), e->modifiers()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        int up = e->button() == Qt::LeftButton ? ET_LEFT_BUTTON_UP
                 : e->button() == Qt::RightButton ? ET_RIGHT_BUTTON_UP
                 : e->button() == Qt::MiddleButton ? ET_MIDDLE_BUTTON_UP : 0;
        if (!up) return;
        QPoint p = toCanvas(e->position());
        send(make(up, p, e->buttons(), e->modifiers()));
        // Qt sends the release to the widget that was pressed, even when the pointer has left it,
        // so dragging off the canvas before letting go cancels the click. The border counts as
        // inside.
        bool click = (pressedHere_ & e->button()) && rect().contains(e->position().toPoint());
        pressedHere_ &= ~e->button();
        if (!click) return;
        if (e->button() == Qt::LeftButton) send(make(ET_LEFT_CLICK, p, e->buttons(), e->modifiers()));
        else if (e->button() == Qt::RightButton) send(make(ET_RIGHT_CLICK, p, e->buttons(), e->modifiers()));
    }
    // The keyboard's context-menu event (the context-menu key, Shift+F10) on the focused canvas is
    // the right click at the point Qt gives it (the canvas's middle), where its menu opens; the
    // mouse's right click is reported by the release above.
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (e->reason() == QContextMenuEvent::Mouse || !hasFocus() || gadget <= 0) return QFrame::contextMenuEvent(e);
        e->accept();
        Event ev = make(ET_RIGHT_CLICK, toCanvas(e->pos()), QGuiApplication::mouseButtons(), e->modifiers());
        // This event does not pass through send(), so its number is set here, and the check for a
        // registered gadget stands in the condition above.
        ev.gadget = gadget;
        PostKeyboardRightClick(ev, e->globalPos());
    }
    void wheelEvent(QWheelEvent* e) override {
        // Fine-grained wheels send parts of a notch; report whole notches, away from the user positive.
        wheelRest_ += e->angleDelta().y();
        // One notch is 120 units. Three steps of 50 add up to 150, which reports one notch and
        // keeps 30. Division rounds towards zero, so -130 gives -1 and keeps -10.
        int notches = wheelRest_ / 120;
        wheelRest_ -= notches * 120;
        e->accept();
        if (!notches) return;
        Event ev = make(ET_MOUSE_WHEEL, toCanvas(e->position()), e->buttons(), e->modifiers());
        ev.wheelDelta = notches;
        ev.data = notches;
        send(ev);
    }

    // One key press can post two events: ET_KEY_DOWN if the key has a virtual key code, then
    // ET_INPUT if it produced text. A key without a code can still deliver its character.
    void keyPressEvent(QKeyEvent* e) override {
        if (!takesKeys() || GoesOnToTheWindow(e)) return QFrame::keyPressEvent(e);
        e->accept();
        Event base = make(ET_KEY_DOWN, mouseNow(), QGuiApplication::mouseButtons(), e->modifiers());
        int vk = VirtualKeyFromQtKey(e->key());
        if (vk) {
            Event ev = base;
            ev.key = vk;
            send(ev);
        }
        QString text = e->text();
        // Combinations with Control or Alt are commands, not typing, and post no ET_INPUT.
        if (!text.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Event ev = base;
            ev.type = ET_INPUT;
            ev.key = vk;
            // The conversion joins surrogate pairs, so a character outside the 16-bit range
            // arrives as one code point. Only the first code point of the text is reported.
            ev.character = (int)text.toUcs4().value(0);
            send(ev);
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!takesKeys() || GoesOnToTheWindow(e)) return QFrame::keyReleaseEvent(e);
        e->accept();
        int vk = VirtualKeyFromQtKey(e->key());
        // Qt can send a release with each repeat of a held key. Skipping those gives the program
        // repeated ET_KEY_DOWN events but a single ET_KEY_UP.
        if (!vk || e->isAutoRepeat()) return;
        Event ev = make(ET_KEY_UP, mouseNow(), QGuiApplication::mouseButtons(), e->modifiers());
        ev.key = vk;
        send(ev);
    }
    void focusInEvent(QFocusEvent* e) override {
        QFrame::focusInEvent(e);
        // A popup menu borrows the focus and returns it. Neither this handler nor focusOutEvent
        // reports that, so the program sees no loss of focus when a menu opens.
        if (e->reason() == Qt::PopupFocusReason) return;
        Event ev = make(ET_FOCUS, mouseNow(), QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
        ev.data = e->reason() == Qt::TabFocusReason       ? FOCUS_BY_TAB
                  : e->reason() == Qt::BacktabFocusReason ? FOCUS_BY_BACKTAB
                                                          : FOCUS_OTHERWISE;
        send(ev);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QFrame::focusOutEvent(e);
        if (e->reason() != Qt::PopupFocusReason)
            send(make(ET_LOST_FOCUS, mouseNow(), QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers()));
    }

private:
    bool takesKeys() const { return flags_ & (CANVAS_KEYBOARD | CANVAS_TAB_STOP); }
    // Escape goes on to the window, which a dialog closes by, unless the canvas keeps it; so do the
    // function keys but F4, which opens a canvas's own list: F1, F5 and F9 are the window's and the
    // program's, as they are in a text field.
    bool GoesOnToTheWindow(const QKeyEvent* e) const {
        if (e->key() == Qt::Key_Escape) return !keepsEscape;
        // For example F5 goes on to the window, while F4 and ordinary letters stay with the
        // canvas.
        return e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35 && e->key() != Qt::Key_F4;
    }
    // Returns 0 for other buttons, which the callers take as the sign to ignore the press.
    static int DownType(Qt::MouseButton b) {
        return b == Qt::LeftButton ? ET_LEFT_BUTTON_DOWN
               : b == Qt::RightButton ? ET_RIGHT_BUTTON_DOWN
               : b == Qt::MiddleButton ? ET_MIDDLE_BUTTON_DOWN : 0;
    }
    QPoint toCanvas(QPointF widgetPos) const { return widgetPos.toPoint() - contentsRect().topLeft(); }
    // Leaves the gadget number unset; whoever posts the event fills it in.
    Event make(int type, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const {
        Event ev;
        ev.kind = EVENT_GADGET;
        ev.type = type;
        ev.mouseX = p.x();
        ev.mouseY = p.y();
        ev.buttons = ButtonsOf(buttons);
        ev.modifiers = ModifiersOf(modifiers);
        return ev;
    }
    void send(Event ev) const {
        // Drops events before registration has set the number and after the gadget's destructor
        // has reset it to 0.
        if (gadget <= 0) return;
        ev.gadget = gadget;
        PostGadgetEventFull(ev);
    }

    unsigned flags_;
    Qt::MouseButtons pressedHere_;
    // Wheel movement not yet reported, in eighths of a degree; less than one notch in either
    // direction between events.
    int wheelRest_ = 0;
};

// Connects the gadget interface to the widget. The widget can be destroyed by its Qt parent first,
// which is why it is held by a QPointer that then turns null.
class CanvasGadgetImpl final : public GadgetImpl {
public:
    CanvasGadgetImpl(unsigned flags, int width, int height)
        : canvas_(new CanvasWidget(flags, width, height)), container_(flags & CANVAS_CONTAINER) {}
    ~CanvasGadgetImpl() override {
        if (!canvas_) return;
        // Destroying the widget can still cause events such as a lost focus; with number 0 they
        // are not posted for a gadget that is going away.
        canvas_->gadget = 0;
        // A widget with a parent is left for that parent to delete; deleting it here is needed
        // only when it has none.
        if (!canvas_->parent()) delete canvas_;
    }

    QWidget* widget() override { return canvas_; }
    QWidget* childParent(int) override { return container_ ? canvas_.data() : nullptr; }
    void resized() override { canvas_->syncImage(); }

    void setAttribute(int attribute, int64_t value) override {
        if (attribute == ATTR_CANVAS_KEEP_ESCAPE) {
            canvas_->keepsEscape = value != 0;
            return;
        }
        if (attribute == ATTR_CANVAS_KEEP_TAB) {
            // Keeps only the two known bits of the value.
            canvas_->keepsTab = (int)value & (KEEP_TAB_FORWARD | KEEP_TAB_BACKWARD);
            return;
        }
        if (attribute != ATTR_CANVAS_CURSOR) return unsupported("SetGadgetAttribute");
        cursor_ = (int)value;
        // Unsetting lets the canvas show its parent's cursor again, which setting an arrow would
        // not do.
        if (cursor_ == CURSOR_DEFAULT) canvas_->unsetCursor();
        else canvas_->setCursor(CursorShapeOf(cursor_));
    }
    // Inside a handler of this canvas's event: the snapshot of that event; otherwise the live state.
    int64_t attribute(int attribute) override {
        const Event& current = CurrentEvent();
        // A handler that runs after the mouse has moved on still reads the position of its own
        // click. Events of other gadgets do not count, so there the live state is read.
        bool own = current.kind == EVENT_GADGET && current.gadget == number;
        QPoint live = own ? QPoint() : canvas_->mouseNow();
        switch (attribute) {
        case ATTR_CANVAS_MOUSE_X: return own ? current.mouseX : live.x();
        case ATTR_CANVAS_MOUSE_Y: return own ? current.mouseY : live.y();
        case ATTR_CANVAS_BUTTONS: return own ? current.buttons : ButtonsOf(QGuiApplication::mouseButtons());
        case ATTR_CANVAS_MODIFIERS: return own ? current.modifiers : ModifiersOf(QGuiApplication::keyboardModifiers());
        case ATTR_CANVAS_WHEEL_DELTA: return own ? current.wheelDelta : 0;
        case ATTR_CANVAS_KEY: return own ? current.key : 0;
        // Only ET_INPUT carries a character; a handler of ET_KEY_DOWN reads 0 here.
        case ATTR_CANVAS_INPUT: return own && current.type == ET_INPUT ? current.character : 0;
        case ATTR_CANVAS_CURSOR: return cursor_;
        case ATTR_CANVAS_KEEP_ESCAPE: return canvas_->keepsEscape ? 1 : 0;
        case ATTR_CANVAS_KEEP_TAB: return canvas_->keepsTab;
        default: unsupported("GetGadgetAttribute"); return 0;
        }
    }

    CanvasWidget* canvas() { return canvas_; }

private:
    QPointer<CanvasWidget> canvas_;
    bool container_;
    int cursor_ = CURSOR_DEFAULT;
};

CanvasWidget* CanvasOf(int gadget) {
    GadgetImpl* g = PeekGadget(gadget);
    // The check of the kind is what makes the cast below valid. A number without a gadget, or of
    // another kind, gives null.
    if (!g || g->kind != GK_CANVAS) return nullptr;
    return static_cast<CanvasGadgetImpl*>(g)->canvas();
}

}  // namespace

namespace internal {

QImage* CanvasImage(int gadget) {
    CanvasWidget* c = CanvasOf(gadget);
    if (!c) return nullptr;
    // Brings the image to the current size first, so drawing never starts on an outdated one. The
    // pointer stays the widget's, and a later resize replaces the image's content behind it.
    c->syncImage();
    return &c->image;
}

void CanvasChanged(int gadget) {
    // update() only schedules a repaint, and Qt merges several requests into one, so calling this
    // after each drawing step is cheap.
    if (CanvasWidget* c = CanvasOf(gadget)) c->update();
}

}  // namespace internal

int CanvasGadget(int number, int x, int y, int width, int height, unsigned flags) {
    auto impl = std::make_unique<CanvasGadgetImpl>(flags, width, height);
    // Taken before impl is moved into the registration; afterwards impl is empty.
    CanvasWidget* canvas = impl->canvas();
    int n = RegisterGadget(number, GK_CANVAS, std::move(impl), x, y, width, height);
    if (n) {
        // The size is settled while the number is still 0, so creating a canvas posts no
        // ET_RESIZE. When registration returns 0, the widget is not touched again.
        canvas->syncImage();
        canvas->gadget = n;
    }
    return n;
}

}  // namespace gui
