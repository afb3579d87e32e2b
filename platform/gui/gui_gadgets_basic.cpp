// The simple gadgets: string, editor, buttons, check box, text, hyperlink, image, scroll bar, date,
// spin.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QValidator>
#include <QWidgetAction>
#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_requester.h"

namespace gui {
using namespace internal;

namespace {

using BasicGadget = LinkedGadget;

// Colours a program set on a gadget; NO_COLOR gives the role back to the style.
struct Colours {
    // The palette roles the two colours go to. They differ by widget: a field draws with Text on
    // Base, a button with ButtonText on Button, a label with WindowText on Window.
    QPalette::ColorRole frontRole = QPalette::WindowText;
    QPalette::ColorRole backRole = QPalette::Window;
    bool fillBack = false;   // widgets that paint no background of their own
    // Kept beside the palette, so that get can tell a colour the program set from one that comes
    // from the style.
    int64_t front = NO_COLOR;
    int64_t back = NO_COLOR;

    // Rebuilds the palette from an empty one, so a role whose colour went back to NO_COLOR takes
    // the inherited colour again instead of keeping the last one set.
    void apply(QWidget* w) const {
        w->setPalette(QPalette());
        QPalette p = w->palette();
        if (front != NO_COLOR) p.setColor(frontRole, ToQColor(front));
        if (back != NO_COLOR) p.setColor(backRole, ToQColor(back));
        w->setPalette(p);
        // Without a back colour the fill is switched off again, and the parent's background shows
        // through.
        if (fillBack) w->setAutoFillBackground(back != NO_COLOR);
    }
    // false: the colour type does not apply.
    bool set(QWidget* w, int type, int64_t colour) {
        // The colour is stored first and both are then applied together, because apply starts from
        // an empty palette and would otherwise lose the other one.
        if (type == COLOR_FRONT) front = colour;
        else if (type == COLOR_BACK) back = colour;
        else return false;
        apply(w);
        return true;
    }
    // Where no colour was set, the answer is the one the widget draws with now, so a caller gets a
    // real colour for front and back. NO_COLOR comes back for the other types alone.
    int64_t get(QWidget* w, int type) const {
        if (type == COLOR_FRONT) return front != NO_COLOR ? front : FromQColor(w->palette().color(frontRole));
        if (type == COLOR_BACK) return back != NO_COLOR ? back : FromQColor(w->palette().color(backRole));
        return NO_COLOR;
    }
};

// Leaves front and back at NO_COLOR, so a new gadget looks as the style draws it until the first
// setColor.
Colours MakeColours(QPalette::ColorRole front, QPalette::ColorRole back, bool fillBack) {
    Colours c;
    c.frontRole = front;
    c.backRole = back;
    c.fillBack = fillBack;
    return c;
}

// A gadget with a colour pair and nothing else special about colours.
class ColouredGadget : public BasicGadget {
public:
    // The widget does not exist yet at this point: the derived class makes it after this base is
    // built. The colours therefore reach it through setColor, and widget() must not be called from
    // here.
    explicit ColouredGadget(Colours c) : colours_(c) {}
    void setColor(int type, int64_t colour) override {
        if (!colours_.set(widget(), type, colour)) unsupported("SetGadgetColor");
    }
    int64_t color(int type) override {
        // Tested before get is asked, because NO_COLOR from get would not tell the caller that a
        // line or title colour has no meaning here.
        if (type != COLOR_FRONT && type != COLOR_BACK) {
            unsupported("GetGadgetColor");
            return NO_COLOR;
        }
        return colours_.get(widget(), type);
    }

protected:
    Colours colours_;
};

// ---------------------------------------------------------------- string

// Digits only and forced letter case, checked on every edit by the user.
class StringValidator : public QValidator {
public:
    StringValidator(unsigned flags, QObject* parent) : QValidator(parent), flags_(flags) {}
    // Invalid makes the line edit drop the whole edit, so pasting "12a" into a numeric field
    // changes nothing. An empty text passes, and the letter case is changed in place through the
    // reference.
    State validate(QString& input, int&) const override {
        if (flags_ & STR_NUMERIC) {
            for (QChar ch : input)
                if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return Invalid;
        }
        // With both case flags set, upper case wins.
        if (flags_ & STR_UPPERCASE) input = input.toUpper();
        else if (flags_ & STR_LOWERCASE) input = input.toLower();
        return Acceptable;
    }

private:
    unsigned flags_;
};

// A one-line text field. Edits by the user and setText by the program both post ET_CHANGE, but on
// two paths: the first through the signal, the second by hand.
class StringGadgetImpl final : public ColouredGadget {
public:
    StringGadgetImpl(const std::string& text, unsigned flags)
        : ColouredGadget(MakeColours(QPalette::Text, QPalette::Base, false)), edit_(new QLineEdit(Q(text))) {
        if (flags & STR_PASSWORD) edit_->setEchoMode(QLineEdit::Password);
        if (flags & STR_READONLY) edit_->setReadOnly(true);
        if (flags & STR_BORDERLESS) edit_->setFrame(false);
        // The validator is attached only when a flag needs one. It is a child of the field and is
        // deleted with it.
        if (flags & (STR_NUMERIC | STR_UPPERCASE | STR_LOWERCASE)) edit_->setValidator(new StringValidator(flags, edit_));
        // The lambda holds this and connect gets no context object, so Qt by itself would drop the
        // connection only with the sender; that is why the handle is passed to link. The signal
        // also fires for changes by the program, which settingText_ keeps out.
        link(QObject::connect(edit_, &QLineEdit::textChanged, [this] {
            if (!settingText_) post(ET_CHANGE);
        }));
    }
    ~StringGadgetImpl() override { DeleteIfOrphan(edit_); }

    QWidget* widget() override { return edit_; }
    bool reportsFocus() override { return true; }

    // Like the classic edit control, setting the text reports a change even when it stays the same.
    void setText(const std::string& text) override {
        // With the same text Qt sends no signal, with another text it sends one. Muting the signal
        // and posting afterwards gives exactly one ET_CHANGE in both cases.
        settingText_ = true;
        edit_->setText(Q(text));
        settingText_ = false;
        post(ET_CHANGE);
    }
    std::string text() override { return S(edit_->text()); }

    // Item -1 is the placeholder shown while the field is empty.
    void setItemText(int item, const std::string& text, int) override {
        if (item != -1) return unsupported("SetGadgetItemText");
        edit_->setPlaceholderText(Q(text));
    }
    std::string itemText(int item, int) override {
        if (item != -1) {
            unsupported("GetGadgetItemText");
            return "";
        }
        return S(edit_->placeholderText());
    }

    void setAttribute(int attribute, int64_t value) override {
        if (attribute == ATTR_STRING_CARET) {
            // For "Hello" the end is 5: the values -1 and 7 both put the caret at 5, and 2 puts it
            // after the "e".
            const int end = (int)edit_->text().size();
            edit_->deselect();
            edit_->setCursorPosition(value < 0 || value > end ? end : (int)value);
            return;
        }
        if (attribute != ATTR_STRING_MAX_LENGTH) return unsupported("SetGadgetAttribute");
        // 0 means no limit, as with the classic control.
        edit_->setMaxLength(value > 0 && value < 32767 ? (int)value : 32767);
    }
    int64_t attribute(int attribute) override {
        if (attribute == ATTR_STRING_CARET) return edit_->cursorPosition();
        if (attribute != ATTR_STRING_MAX_LENGTH) {
            unsupported("GetGadgetAttribute");
            return 0;
        }
        return edit_->maxLength();
    }

private:
    // A QPointer, since a parent widget that is destroyed first takes the field with it; the
    // pointer is then null instead of dangling.
    QPointer<QLineEdit> edit_;
    // True only while setText runs, so that the signal handler stays silent.
    bool settingText_ = false;
};

// ---------------------------------------------------------------- editor

// The fields of a form: Tab moves on as in every other field (a tab character in a remark would only
// travel into letters, lists and exports), and Control+Tab moves on as well.
class Editor final : public QPlainTextEdit {
public:
    Editor() { setTabChangesFocus(true); }

protected:
    // Control+Tab is caught here, ahead of the normal key handling, because the Tab setting of the
    // constructor does not cover it. IsControlTab also fills in the direction, and returning true
    // ends the event.
    bool event(QEvent* e) override {
        bool forward = true;
        if (e->type() == QEvent::KeyPress && IsControlTab(static_cast<QKeyEvent*>(e), forward)) {
            focusNextPrevChild(forward);
            return true;
        }
        return QPlainTextEdit::event(e);
    }
};

// A text of several lines whose items are its lines. The item calls edit the document through a
// cursor, so the lines they do not name stay as they are.
class EditorGadgetImpl final : public ColouredGadget {
public:
    explicit EditorGadgetImpl(unsigned flags)
        : ColouredGadget(MakeColours(QPalette::Text, QPalette::Base, false)), edit_(new Editor) {
        edit_->setReadOnly(flags & ED_READONLY);
        edit_->setLineWrapMode((flags & ED_WORDWRAP) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        // There is no guard as in the string gadget: a change of the document by the program,
        // through setText or the item calls, posts ET_CHANGE as typing does.
        link(QObject::connect(edit_, &QPlainTextEdit::textChanged, [this] { post(ET_CHANGE); }));
    }
    ~EditorGadgetImpl() override { DeleteIfOrphan(edit_); }

    QWidget* widget() override { return edit_; }
    bool reportsFocus() override { return true; }

    void setText(const std::string& text) override { edit_->setPlainText(Q(text)); }
    std::string text() override { return S(edit_->toPlainText()); }

    // Items are the lines of the text.
    int countItems() override {
        QTextDocument* d = edit_->document();
        // An empty document still has one block, so it is told apart here to count 0 lines. "a"
        // counts 1, and "a" with a line break after it counts 2.
        return d->isEmpty() ? 0 : d->blockCount();
    }
    int addItem(int position, const std::string& text, int, int) override {
        int n = countItems();
        // With no line to insert before or after, the position does not matter and the text
        // becomes the whole document.
        if (n == 0) {
            edit_->setPlainText(Q(text));
            return 0;
        }
        QTextDocument* d = edit_->document();
        // A position of -1 or past the last line appends. The lines so far are 0 to n-1, so the
        // new one gets number n, as long as the text has no line break of its own.
        if (position < 0 || position >= n) {
            QTextCursor c(d);
            c.movePosition(QTextCursor::End);
            c.insertText(QStringLiteral("\n") + Q(text));
            return n;
        }
        // The cursor stands at the start of the old line, which the added break pushes down. With
        // the lines A and B, adding X at 1 gives A, X, B and returns 1.
        QTextCursor c(d->findBlockByNumber(position));
        c.insertText(Q(text) + QStringLiteral("\n"));
        return position;
    }
    std::string itemText(int item, int) override {
        QTextBlock b = edit_->document()->findBlockByNumber(item);
        // The test against countItems keeps out the one block of an empty document, which is valid
        // for Qt but is no item here.
        return item >= 0 && item < countItems() && b.isValid() ? S(b.text()) : "";
    }
    void setItemText(int item, const std::string& text, int) override {
        if (item < 0 || item >= countItems()) return;
        QTextCursor c(edit_->document()->findBlockByNumber(item));
        // Selects the line without its break, so the new text replaces this line and does not join
        // it to the next one.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.insertText(Q(text));
    }
    // Takes a line break out together with the line, so no empty line stays behind. From A, B, C,
    // removing 1 deletes "B" and the break after it and leaves A, C.
    void removeItem(int item) override {
        int n = countItems();
        if (item < 0 || item >= n) return;
        QTextBlock b = edit_->document()->findBlockByNumber(item);
        QTextCursor c(b);
        if (item + 1 < n) {
            c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        } else {
            // The last line takes the line break before it.
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            // From A, B, C, removing 2 starts one position before "C", on the break that ends "B",
            // and leaves A, B. A single line has no break before it, so just its text goes and the
            // count becomes 0.
            if (item > 0) {
                c.setPosition(b.position() - 1);
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            }
        }
        c.removeSelectedText();
    }
    void clearItems() override { edit_->clear(); }

private:
    QPointer<QPlainTextEdit> edit_;
};

// ---------------------------------------------------------------- buttons

class ButtonGadgetImpl final : public ColouredGadget {
public:
    ButtonGadgetImpl(const std::string& text, int image, unsigned flags)
        : ColouredGadget(MakeColours(QPalette::ButtonText, QPalette::Button, false)),
          button_(new QPushButton(Q(text))), image_(image) {
        // Set before anything reads or writes the state: a button that is not checkable stays
        // unchecked.
        button_->setCheckable(flags & BTN_TOGGLE);
        // Return presses a push button that has the focus, as Space does, also outside a dialog.
        button_->setAutoDefault(!(flags & BTN_TOGGLE));
        // Qt acts on a default button inside a dialog. For other windows CreateButton adds the
        // DefaultButtonFilter, which does the same by an event filter.
        button_->setDefault(flags & BTN_DEFAULT);
        // BTN_LEFT wins over BTN_RIGHT. With neither, no style sheet is set and the style centres
        // the text.
        if (flags & BTN_LEFT) button_->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px;"));
        else if (flags & BTN_RIGHT) button_->setStyleSheet(QStringLiteral("text-align: right; padding-right: 4px;"));
        if (image) showImage();
        // The clicked signal comes from the user and from click(), which DefaultButtonFilter
        // calls, but not from setChecked, so setState posts nothing.
        link(QObject::connect(button_, &QPushButton::clicked, [this] { post(ET_LEFT_CLICK); }));
    }
    ~ButtonGadgetImpl() override { DeleteIfOrphan(button_); }

    QWidget* widget() override { return button_; }
    // For CreateButton, which needs the widget itself after the record has been handed over.
    QPushButton* button() { return button_; }

    void setText(const std::string& text) override { button_->setText(Q(text)); }
    std::string text() override { return S(button_->text()); }
    // Toggle buttons: 0 up, 1 down. Plain buttons have no state.
    void setState(int64_t state) override {
        // Qt ignores setChecked on a button that is not checkable; the test says so openly for
        // plain buttons.
        if (button_->isCheckable()) button_->setChecked(state != 0);
    }
    int64_t state() override { return button_->isChecked() ? 1 : 0; }

private:
    void showImage() {
        QPixmap pm = PixmapOf(image_);
        button_->setIcon(QIcon(pm));
        // An icon is drawn at the style's small icon size unless told otherwise, so a larger
        // picture would be scaled down. Without a picture the style's size stays.
        if (!pm.isNull()) button_->setIconSize(pm.size());
    }
    QPointer<QPushButton> button_;
    int image_ = 0;
};

// Return that no gadget of the window took (a string gadget, a list or the window itself had the
// focus) presses the window's default button, as it does in a dialog.
class DefaultButtonFilter final : public QObject {
public:
    explicit DefaultButtonFilter(QPushButton* button) : QObject(button), button_(button) {}
    // The filter sits on the window. A key goes first to the widget with the focus and climbs
    // through its parents while it is ignored, so a Return seen here was taken by nobody below.
    // Returning false lets the window handle the event as usual.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        // The Enter key of the number pad carries KeypadModifier and is let through. Return with
        // Control, Shift or Alt is left to the window.
        if (k->modifiers() & ~Qt::KeypadModifier) return false;
        // isVisibleTo asks whether the button would show if its window did, so a button on a
        // hidden page is not pressed. The Return then goes on.
        if (!button_->isEnabled() || !button_->isVisibleTo(button_->window())) return false;
        // The repeats of a held key are still swallowed by the return below; they merely do not
        // click.
        if (!k->isAutoRepeat()) button_->click();   // a held Return presses once
        return true;
    }

private:
    QPushButton* button_;   // the filter is its child and goes with it
};

// ---------------------------------------------------------------- check box

class CheckBox final : public QCheckBox {
public:
    CheckBox(const QString& text, bool threeState) : QCheckBox(text), threeState_(threeState) {}

protected:
    // A click goes unchecked -> checked -> in between -> unchecked, as the classic control does.
    void nextCheckState() override {
        // A box with two states that the program put in between goes to unchecked on the next
        // click, since it is not unchecked now.
        Qt::CheckState s = checkState();
        if (threeState_ && s == Qt::Checked) setCheckState(Qt::PartiallyChecked);
        else setCheckState(s == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }

private:
    // Kept apart from Qt's own tristate property, which Qt switches on by itself as soon as the
    // in-between state is set, as setState(2) does.
    bool threeState_;
};

// A check box with two or three states. It posts clicks of the user alone, and setState changes it
// silently.
class CheckBoxGadgetImpl final : public ColouredGadget {
public:
    CheckBoxGadgetImpl(const std::string& text, unsigned flags)
        : ColouredGadget(MakeColours(QPalette::WindowText, QPalette::Window, true)),
          box_(new CheckBox(Q(text), flags & CB_THREE_STATE)) {
        // A right-to-left layout puts the box to the right of its text.
        if (flags & CB_RIGHT) box_->setLayoutDirection(Qt::RightToLeft);
        link(QObject::connect(box_, &QCheckBox::clicked, [this] { post(ET_LEFT_CLICK); }));
    }
    ~CheckBoxGadgetImpl() override { DeleteIfOrphan(box_); }

    QWidget* widget() override { return box_; }
    void setText(const std::string& text) override { box_->setText(Q(text)); }
    std::string text() override { return S(box_->text()); }
    // 0 unchecked, 1 checked, 2 in between.
    void setState(int64_t state) override {
        // Any value other than 1 and 2 clears the box. The in-between state can be set without
        // CB_THREE_STATE as well.
        box_->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    int64_t state() override {
        switch (box_->checkState()) {
        case Qt::Checked: return 1;
        case Qt::PartiallyChecked: return 2;
        default: return 0;
        }
    }

private:
    QPointer<CheckBox> box_;
};

// ---------------------------------------------------------------- text

Qt::Alignment TextAlignment(unsigned flags) {
    // TXT_CENTER wins over TXT_RIGHT. The text starts at the top, so in a gadget higher than its
    // text the free space is below.
    Qt::Alignment h = (flags & TXT_CENTER) ? Qt::AlignHCenter : (flags & TXT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    return h | Qt::AlignTop;
}

// A static text that wraps at the gadget's width. It posts no events of its own and fills its
// background only once a back colour is set.
class TextGadgetImpl final : public ColouredGadget {
public:
    TextGadgetImpl(const std::string& text, unsigned flags)
        : ColouredGadget(MakeColours(QPalette::WindowText, QPalette::Window, true)), label_(new QLabel) {
        // By default a label guesses whether a text is rich text, and one such as "<b>x</b>" would
        // lose its tags. As plain text it is shown as given.
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setAlignment(TextAlignment(flags));
        if (flags & TXT_BORDER) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label_->setText(Q(text));
    }
    ~TextGadgetImpl() override { DeleteIfOrphan(label_); }

    QWidget* widget() override { return label_; }
    void setText(const std::string& text) override { label_->setText(Q(text)); }
    std::string text() override { return S(label_->text()); }

private:
    QPointer<QLabel> label_;
};

// ---------------------------------------------------------------- hyperlink

// A label the user presses: while Tab has brought the focus to it a dotted frame shows, and Space and
// Return press it as a left click does.
class PressableLabel : public QLabel {
protected:
    void keyPressEvent(QKeyEvent* e) override {
        const bool press = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // A label without a focus policy, such as an image that is no button, leaves its keys to
        // QLabel, and so does a Return or Space with Control, Shift or Alt.
        if (focusPolicy() == Qt::NoFocus || !press || (e->modifiers() & ~Qt::KeypadModifier)) return QLabel::keyPressEvent(e);
        // Accepted even when nothing is posted, as for the repeats of a held key. Otherwise the
        // Return would climb to the window and could press its default button too.
        e->accept();
        const int n = GadgetNumberOf(this);
        if (n > 0 && !e->isAutoRepeat()) PostGadgetEvent(n, ET_LEFT_CLICK);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLabel::focusInEvent(e);
        // The dotted frame depends on the focus, so the label has to be painted again when the
        // focus comes, and in focusOutEvent when it goes.
        update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QLabel::focusOutEvent(e);
        update();
    }
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (!hasFocus()) return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // A pen one pixel wide draws the right and bottom edges one pixel past the rectangle. For
        // a label of 100 by 20 the shrunk rectangle ends at 99 and 19, still inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The label of a hyperlink, with a normal colour and one for the mouse over it.
// HyperLinkGadgetImpl writes the colours and must call showColour afterwards, since nothing else
// but the mouse entering or leaving brings them to the palette.
class HyperLabel final : public PressableLabel {
public:
    // Tab reaches the link, while a click on it leaves the focus where it was.
    HyperLabel() { setFocusPolicy(Qt::TabFocus); }

    int64_t normal = NO_COLOR;
    int64_t hover = NO_COLOR;
    // Just a note for HyperLinkGadgetImpl::applyFont; the label does not read it.
    bool underline = false;

    void showColour() {
        // Without a hover colour the normal one stays under the mouse. If that is NO_COLOR too,
        // the emptied palette gives the inherited colour.
        int64_t c = hovering_ && hover != NO_COLOR ? hover : normal;
        setPalette(QPalette());
        if (c != NO_COLOR) {
            QPalette p = palette();
            p.setColor(QPalette::WindowText, ToQColor(c));
            setPalette(p);
        }
    }

protected:
    void enterEvent(QEnterEvent* e) override {
        QLabel::enterEvent(e);
        hovering_ = true;
        showColour();
    }
    void leaveEvent(QEvent* e) override {
        QLabel::leaveEvent(e);
        hovering_ = false;
        showColour();
    }
    // Qt's default double click handler calls this as well, so two quick clicks post two left
    // clicks.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) pressed_ = true;
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A click needs the press and the release on the label: dragging off before letting go
        // cancels it. It is worked out before pressed_ is cleared on the next line.
        bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
        if (e->button() == Qt::LeftButton) pressed_ = false;
        int n = GadgetNumberOf(this);
        if (click && n > 0) PostGadgetEvent(n, ET_LEFT_CLICK);
        e->accept();
    }

private:
    bool hovering_ = false;
    bool pressed_ = false;
};

// Not a ColouredGadget, because the front colour switches with the mouse and the label has to
// choose it. A back colour is not supported.
class HyperLinkGadgetImpl final : public BasicGadget {
public:
    HyperLinkGadgetImpl(const std::string& text, int64_t hoverColour, unsigned flags) : label_(new HyperLabel) {
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label_->setCursor(Qt::PointingHandCursor);
        label_->hover = hoverColour;
        label_->underline = flags & HL_UNDERLINE;
        label_->setText(Q(text));
    }
    ~HyperLinkGadgetImpl() override { DeleteIfOrphan(label_); }

    QWidget* widget() override { return label_; }
    void applyFont(const QFont& font) override {
        QFont f = font;
        // The underline is added to a copy of whatever font comes in, so the link keeps it when
        // its font changes. The constructor merely notes the flag.
        if (label_->underline) f.setUnderline(true);
        label_->setFont(f);
    }
    void setText(const std::string& text) override { label_->setText(Q(text)); }
    std::string text() override { return S(label_->text()); }

    void setColor(int type, int64_t colour) override {
        if (type != COLOR_FRONT) return unsupported("SetGadgetColor");
        label_->normal = colour;
        label_->showColour();
    }
    int64_t color(int type) override {
        if (type != COLOR_FRONT) {
            unsupported("GetGadgetColor");
            return NO_COLOR;
        }
        return label_->normal != NO_COLOR ? label_->normal : FromQColor(label_->palette().color(QPalette::WindowText));
    }
    void setAttribute(int attribute, int64_t value) override {
        if (attribute != ATTR_HYPERLINK_HOVER_COLOR) return unsupported("SetGadgetAttribute");
        label_->hover = value;
        // Applied at once, so a link that has the mouse over it now shows the new colour without
        // waiting for the next move.
        label_->showColour();
    }
    int64_t attribute(int attribute) override {
        if (attribute != ATTR_HYPERLINK_HOVER_COLOR) {
            unsupported("GetGadgetAttribute");
            return 0;
        }
        return label_->hover;
    }

private:
    QPointer<HyperLabel> label_;
};

// ---------------------------------------------------------------- image

class ImageLabel final : public PressableLabel {
public:
    // IMGG_BUTTON: Tab reaches it, a focus frame shows, Space and Return press it as a click does.
    explicit ImageLabel(bool button) {
        // Otherwise the label keeps NoFocus, its default, and PressableLabel passes the keys on.
        if (button) setFocusPolicy(Qt::TabFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Holds the last button pressed. When a second button goes down before the first is let
        // go, it replaces the first, and neither release then posts a click.
        pressed_ = e->button();
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        bool inside = rect().contains(e->position().toPoint());
        int n = GadgetNumberOf(this);
        if (n > 0 && inside && pressed_ == e->button()) {
            if (e->button() == Qt::LeftButton) PostGadgetEvent(n, ET_LEFT_CLICK);
            else if (e->button() == Qt::RightButton) PostGadgetEvent(n, ET_RIGHT_CLICK);
        }
        pressed_ = Qt::NoButton;
        e->accept();
    }
    // Qt sends press, release, double click, release. This handler leaves pressed_ empty, so the
    // last release posts nothing, and a double click gives one ET_LEFT_CLICK followed by one
    // ET_LEFT_DOUBLE_CLICK.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        int n = GadgetNumberOf(this);
        if (n > 0 && e->button() == Qt::LeftButton) PostGadgetEvent(n, ET_LEFT_DOUBLE_CLICK);
        e->accept();
    }

private:
    Qt::MouseButton pressed_ = Qt::NoButton;
};

// Shows a picture by its number. The state is that number, so changing the picture is a setState
// call, which does not resize the gadget.
class ImageGadgetImpl final : public BasicGadget {
public:
    ImageGadgetImpl(int image, unsigned flags) : label_(new ImageLabel(flags & IMGG_BUTTON)) {
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (flags & IMGG_BORDER) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setState(image);
    }
    ~ImageGadgetImpl() override { DeleteIfOrphan(label_); }

    QWidget* widget() override { return label_; }
    // The state is the number of the image shown; 0 shows none.
    void setState(int64_t image) override {
        image_ = (int)image;
        label_->setPixmap(PixmapOf(image_));
    }
    int64_t state() override { return image_; }

private:
    QPointer<ImageLabel> label_;
    int image_ = 0;
};

// ---------------------------------------------------------------- scroll bar

class ScrollBarGadgetImpl final : public BasicGadget {
public:
    ScrollBarGadgetImpl(int minimum, int maximum, int page, unsigned flags)
        : bar_(new QScrollBar((flags & SB_VERTICAL) ? Qt::Vertical : Qt::Horizontal)),
          min_(minimum), max_(maximum), page_(page) {
        // The range is set before the signal is connected, so creating the bar posts nothing.
        applyRange();
        // valueChanged fires for the user and the program alike; quiet_ marks the changes of the
        // program.
        link(QObject::connect(bar_, &QScrollBar::valueChanged, [this] {
            if (!quiet_) post(ET_CHANGE);
        }));
    }
    ~ScrollBarGadgetImpl() override { DeleteIfOrphan(bar_); }

    QWidget* widget() override { return bar_; }
    void setState(int64_t state) override {
        quiet_ = true;
        // Qt clamps the value to the range set by applyRange, so state() may return less than was
        // asked for.
        bar_->setValue((int)state);
        quiet_ = false;
    }
    int64_t state() override { return bar_->value(); }

    void setAttribute(int attribute, int64_t value) override {
        // The three values are kept as given, because the maximum of the bar itself is already
        // reduced by the page and could not be given back to the caller.
        switch (attribute) {
        case ATTR_SCROLL_MIN: min_ = (int)value; break;
        case ATTR_SCROLL_MAX: max_ = (int)value; break;
        case ATTR_SCROLL_PAGE: page_ = (int)value; break;
        default: return unsupported("SetGadgetAttribute");
        }
        applyRange();
    }
    int64_t attribute(int attribute) override {
        switch (attribute) {
        case ATTR_SCROLL_MIN: return min_;
        case ATTR_SCROLL_MAX: return max_;
        case ATTR_SCROLL_PAGE: return page_;
        default: unsupported("GetGadgetAttribute"); return 0;
        }
    }

private:
    // Classic scroll bars: the thumb covers a page, so the value reaches at most max - page + 1.
    void applyRange() {
        // With 0 to 99 and a page of 10 the value goes from 0 to 90. A page of 200 leaves a range
        // of 0 to 0, and a page of 0 counts as 1. A new range can move the value, which quiet_
        // keeps from being reported.
        quiet_ = true;
        int page = std::max(1, page_);
        bar_->setPageStep(page);
        bar_->setRange(min_, std::max(min_, max_ - page + 1));
        quiet_ = false;
    }
    QPointer<QScrollBar> bar_;
    int min_, max_, page_;
    bool quiet_ = false;
};

// ---------------------------------------------------------------- date

// Offsets of the mask's parts in the text it writes: token and first character (in characters).
struct MaskPart {
    // The token with its percent sign, as it stands in the mask.
    std::string token;
    int start;
    int width;
};
// "%dd.%mm.%yyyy" gives parts that start at 0, 3 and 6 with widths 2, 2 and 4, which are the
// places in "05.11.2024".
std::vector<MaskPart> MaskParts(const std::string& mask) {
    // "%yyyy" has to stand before "%yy", which also matches its beginning; the first match is
    // taken.
    static const char* const tokens[] = {"%yyyy", "%yy", "%mm", "%dd", "%hh", "%ii", "%ss"};
    std::vector<MaskPart> parts;
    int at = 0;
    for (size_t i = 0; i < mask.size();) {
        const char* found = nullptr;
        for (const char* token : tokens)
            if (mask.compare(i, std::char_traits<char>::length(token), token) == 0) {
                found = token;
                break;
            }
        if (found) {
            const int width = std::string(found) == "%yyyy" ? 4 : 2;
            parts.push_back({found, at, width});
            at += width;
            i += std::char_traits<char>::length(found);
        } else {
            // In UTF-8 the following bytes of a character have the form 10xxxxxx and are not
            // counted, so an umlaut in the mask moves the next part by one place, not two.
            if ((static_cast<unsigned char>(mask[i]) & 0xC0) != 0x80) ++at;   // one per character
            ++i;
        }
    }
    return parts;
}

// QChar::isDigit would also take the digits of other scripts.
bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Hours, minutes, seconds and days are fixed numbers of seconds and are simply added, so they
// carry over into the larger parts. Months and years differ in length and go through the calendar.
// Steps may be negative.
int64_t StepDatePart(int64_t date, const std::string& token, int steps) {
    if (token == "%hh") return date + steps * int64_t{3600};
    if (token == "%ii") return date + steps * int64_t{60};
    if (token == "%ss") return date + steps;
    if (token != "%mm" && token != "%yyyy" && token != "%yy") return date + steps * int64_t{86400};
    int year = clk::Year(date), month = clk::Month(date);
    if (token == "%mm") {
        // Months are counted through from year 0. November 2024 plus 3 is 24298 + 3 = 24301, which
        // gives year 2025 and remainder 1, February. January 2025 minus 1 is 24299, December 2024.
        const int months = year * 12 + (month - 1) + steps;
        year = months / 12;
        month = months % 12 + 1;
    } else {
        year += steps;
    }
    // The day is cut to the length of the new month: 31 January plus one month gives the last day
    // of February, and 29 February 2024 plus one year gives 28 February 2025.
    const int day = std::min(clk::Day(date), clk::DaysInMonth(year, month));
    return clk::MakeDate(year, month, day, clk::Hour(date), clk::Minute(date), clk::Second(date));
}

// A date field that takes a date typed whole. While typing the text is free (digits and the mask's
// separators) and a complete valid date counts at once; the first key typed into the date as shown
// starts a new one, wherever the cursor stands. A text that is no date is refused visibly: the field
// turns red with the reason as its tip and keeps the typed text, the last date stays its value, and
// refusedText() tells the saves that read it. Up and Down (and the arrows) step the part under the cursor.
class DateBox final : public QAbstractSpinBox {
public:
    DateBox(const std::string& mask, std::function<void()> changed)
        : mask_(mask), parts_(MaskParts(mask)), changed_(std::move(changed)) {
        // For "%dd.%mm.%yyyy" this comes to 8 digits, and the loop after it finds the dot as the
        // one separator. validate lets nothing else be typed.
        for (const MaskPart& part : parts_) maskDigits_ += part.width;
        for (char c : mask)
            if (c != '%' && !std::isalpha(static_cast<unsigned char>(c))) separators_ += QLatin1Char(c);
        // textEdited is sent for typing alone, so the texts that showValue writes do not come back
        // through onEdited.
        QObject::connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { onEdited(text); });
        // Sent on Return and when the field loses the focus, which is when a text still open is
        // taken or refused.
        QObject::connect(this, &QAbstractSpinBox::editingFinished, this, [this] { commit(); });
    }

    int64_t value() const { return value_; }
    // By the program: no change is reported.
    void setValue(int64_t date) {
        // Set before showValue, which formats it. A refused text still in the field is replaced,
        // and its mark goes too.
        value_ = date;
        markRefused(QString());
        showValue();
    }
    // With a calendar: Alt+Down (or Alt+Up) and F4 open it, as with every drop-down field.
    void setCalendarOpener(std::function<void()> open) { openCalendar_ = std::move(open); }
    // Both handlers reach into the DateGadgetImpl and must be dropped before it goes. take and
    // keyPressEvent test them, so the box goes on working without them.
    void forgetChangeHandler() {
        changed_ = nullptr;
        openCalendar_ = nullptr;
    }
    // The text shown when it is no date (the date kept is then not what the field shows).
    std::optional<std::string> refusedText() const {
        // Judged from the text as it stands now, not from the red mark, so a date half typed
        // counts as refused even before the field is left.
        const QString typed = lineEdit()->text();
        if (typed == shownText() || clk::ParseTypedDate(mask_, S(typed), value_) >= 0) return std::nullopt;
        return S(typed);
    }
    std::string maskHintText() const { return S(maskHint()); }

    void stepBy(int steps) override {
        // Read before commit, because writing the text moves the cursor to the end. It is put back
        // below, so holding Up goes on stepping the same part.
        const int cursor = lineEdit()->cursorPosition();
        // A typed date is taken first, so the step starts from what the user sees.
        commit();
        // The day is stepped when the cursor is in none of the parts.
        std::string token = "%dd";
        // Both ends of a part belong to it. In "05.11.2024" the cursor at 2, just behind the day,
        // still steps the day; at 3 it steps the month.
        for (const MaskPart& part : parts_)
            if (cursor >= part.start && cursor <= part.start + part.width) {
                token = part.token;
                break;
            }
        take(StepDatePart(value_, token, steps));
        showValue();
        lineEdit()->setCursorPosition(cursor);
    }
    // A date chosen in the calendar keeps the time of day.
    void takeDay(const QDate& day) {
        // take ignores a date equal to the present one, so the mark and the text are reset below
        // in any case. Choosing the day already set thus still clears a refused text.
        take(clk::MakeDate(day.year(), day.month(), day.day(), clk::Hour(value_), clk::Minute(value_),
                           clk::Second(value_)));
        markRefused(QString());
        showValue();
    }
    // A typed date counts (or is refused) before anything else reads the value.
    void commit() {
        const QString typed = lineEdit()->text();
        // Nothing was typed, or the text already reads as the value does.
        if (typed == shownText()) return;
        const int64_t date = clk::ParseTypedDate(mask_, S(typed), value_);
        if (date < 0) {
            // Sets the tool tip that the next line shows below the field at once, without the
            // mouse having to rest on it. Text and value both stay.
            markRefused(typed);
            QToolTip::showText(mapToGlobal(QPoint(0, height())), lineEdit()->toolTip(), this);
            return;
        }
        // Before showValue, which formats the new value: a date accepted without separators then
        // appears in the form of the mask.
        take(date);
        markRefused(QString());
        showValue();
    }

protected:
    StepEnabled stepEnabled() const override {
        // There is no lowest or highest date, so both directions stay open while the field can be
        // edited.
        return isEnabled() && !isReadOnly() ? (StepUpEnabled | StepDownEnabled) : StepNone;
    }
    QValidator::State validate(QString& input, int&) const override {
        if (clk::ParseTypedDate(mask_, S(input), value_) >= 0) return QValidator::Acceptable;
        int digits = 0;
        for (QChar c : input) {
            if (IsAsciiDigit(c)) ++digits;
            else if (!separators_.contains(c)) return QValidator::Invalid;
        }
        // Intermediate lets unfinished text stand, an empty field included; Invalid drops the key.
        // With "%dd.%mm.%yyyy" that means at most 8 digits and 10 characters.
        return digits <= maskDigits_ && input.size() <= shownText().size() ? QValidator::Intermediate
                                                                            : QValidator::Invalid;
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool altArrow = (event->modifiers() & Qt::AltModifier) &&
                              (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up);
        // F4 with Alt, Control or Shift is left alone, so Alt+F4 still reaches the window. Without
        // a calendar F4 goes to the base class.
        const bool f4 = event->key() == Qt::Key_F4 && !(event->modifiers() & ~Qt::KeypadModifier);
        if (altArrow || (f4 && openCalendar_)) {
            // Alt with an arrow never steps the date, calendar or not.
            event->accept();
            // A held key opens the calendar once.
            if (openCalendar_ && !event->isAutoRepeat()) openCalendar_();
            return;
        }
        const QString text = event->text();
        // Backspace, Delete and the arrow keys give no printable text, so they edit the date in
        // place instead of starting a new one.
        const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // With everything selected, the key replaces the whole date. After it the text differs
        // from the shown date, so the next keys add to it. A selection the user made is left as it
        // is.
        if (typing && !lineEdit()->hasSelectedText() && lineEdit()->text() == shownText()) lineEdit()->selectAll();
        QAbstractSpinBox::keyPressEvent(event);
    }

private:
    // The text the field has when nothing is typed. commit, refusedText and keyPressEvent compare
    // with it to see whether the user changed something.
    QString shownText() const { return Q(clk::FormatDate(mask_, value_)); }
    // The mask as German users read it: "TT.MM.JJJJ".
    QString maskHint() const {
        QString hint = Q(mask_);
        const std::pair<const char*, const char*> names[] = {{"%yyyy", "JJJJ"}, {"%yy", "JJ"}, {"%mm", "MM"},
                                                             {"%dd", "TT"},     {"%hh", "hh"}, {"%ii", "mm"},
                                                             {"%ss", "ss"}};
        // The order counts: with "%yy" first, "%yyyy" would turn into "JJyy".
        for (const auto& [token, name] : names) hint.replace(QLatin1String(token), QLatin1String(name));
        return hint;
    }
    void showValue() { lineEdit()->setText(shownText()); }
    // The one place where a change is reported. A date equal to the present one is dropped, so a
    // date taken while typing is not reported again by commit. The value is set before the handler
    // runs, which may read it.
    void take(int64_t date) {
        if (date == value_) return;
        value_ = date;
        if (changed_) changed_();
    }
    void onEdited(const QString& text) {
        const int64_t date = clk::ParseTypedDate(mask_, S(text), value_);
        // The value follows while the text stays as typed, so the cursor is not moved under the
        // user's hands.
        if (date >= 0) take(date);
        int digits = 0;
        for (QChar c : text) digits += IsAsciiDigit(c) ? 1 : 0;
        // While fewer digits are typed than the mask has, the date is merely unfinished and stays
        // unmarked. With "%dd.%mm.%yyyy" the eighth digit turns a wrong date red at once; a
        // shorter one waits for commit.
        markRefused(date < 0 && digits >= maskDigits_ ? text : QString());
    }
    // An empty text takes the mark away: the fresh palette gives the field its usual colour, and
    // the tip is emptied.
    void markRefused(const QString& typed) {
        QPalette palette;
        if (!typed.isEmpty()) palette.setColor(QPalette::Base, QColor(255, 200, 200));
        lineEdit()->setPalette(palette);
        lineEdit()->setToolTip(typed.isEmpty() ? QString()
                                               : QStringLiteral("Kein gültiges Datum: ") + typed +
                                                     QStringLiteral("\nBitte als ") + maskHint() +
                                                     QStringLiteral(" eingeben, mit oder ohne Trennzeichen."));
    }

    std::string mask_;
    std::vector<MaskPart> parts_;
    std::function<void()> changed_;
    std::function<void()> openCalendar_;
    int maskDigits_ = 0;
    QString separators_;
    // The last date taken. setValue and take are the two places that write it.
    int64_t value_ = 0;
};

// A DateBox, alone or in a row with a check box before it and a calendar button after it. The box
// holds the date; this class decides whether it counts and passes changes on as ET_CHANGE.
class DateGadgetImpl final : public BasicGadget {
public:
    DateGadgetImpl(const std::string& mask, int64_t date, unsigned flags)
        : mask_(mask), box_(new DateBox(mask, [this] { post(ET_CHANGE); })) {
        // 0 stands for the present moment here, time of day included. setValue does not report, so
        // creation posts nothing.
        box_->setValue(date ? date : clk::Now());
        const bool popup = !(flags & DATE_UPDOWN);
        // The calendar button takes the place of the small arrows; the Up and Down keys still step
        // the date.
        if (popup) box_->setButtonSymbols(QAbstractSpinBox::NoButtons);
        // With arrows and no check box nothing stands beside the field, so no row is built and
        // widget() returns the box itself.
        if (!popup && !(flags & DATE_CHECKBOX)) return;
        outer_ = new QWidget;
        auto* row = new QHBoxLayout(outer_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        if (flags & DATE_CHECKBOX) {
            check_ = new QCheckBox(outer_);
            // Starts ticked, so the date given at creation counts.
            check_->setChecked(true);
            row->addWidget(check_);
            // clicked is not sent for setChecked, so setState can tick or clear the box without an
            // event.
            link(QObject::connect(check_, &QCheckBox::clicked, [this](bool on) {
                enableDate(on);
                post(ET_CHANGE);
            }));
        }
        row->addWidget(box_, 1);
        if (popup) row->addWidget(calendarButton());
    }
    ~DateGadgetImpl() override {
        if (box_) box_->forgetChangeHandler();   // the box may outlive this record
        DeleteIfOrphan(widget());
    }

    QWidget* widget() override { return outer_ ? outer_.data() : static_cast<QWidget*>(box_.data()); }
    // The keyboard belongs to the date field, not to the row around it, which takes no keys.
    QWidget* focusWidget() override { return box_; }

    // With the check box, 0 is "no date" (unchecked).
    void setState(int64_t date) override {
        if (check_) {
            check_->setChecked(date != 0);
            enableDate(date != 0);
            // The box keeps its last date while it is disabled, so ticking the check box again
            // brings that date back.
            if (date == 0) return;
        }
        // Without the check box 0 is stored like any other date; the constructor alone reads it as
        // the present.
        box_->setValue(date);
    }
    // The last date taken: a text being typed counts once it is a whole date.
    int64_t state() override {
        if (check_ && !check_->isChecked()) return 0;
        return box_->value();
    }
    // The date in the gadget's mask; setting it reads it in the mask.
    std::string text() override {
        if (check_ && !check_->isChecked()) return "";
        return clk::FormatDate(mask_, box_->value());
    }
    void setText(const std::string& text) override {
        int64_t d = clk::ParseDate(mask_, text);
        // A text that ParseDate rejects with a negative result leaves the gadget as it was, and
        // nothing is reported.
        if (d >= 0) setState(d);
    }
    std::optional<std::string> refusedText() const {
        // Unticked means that no date is wanted, so whatever text stands in the disabled field is
        // no obstacle.
        if (check_ && !check_->isChecked()) return std::nullopt;
        return box_ ? box_->refusedText() : std::nullopt;
    }
    std::string maskHint() const { return box_ ? box_->maskHintText() : std::string(); }

private:
    void enableDate(bool on) {
        box_->setEnabled(on);
        // There is no button without the calendar, hence the test.
        if (button_) button_->setEnabled(on);
    }
    // The calendar drops down from its button, which Tab reaches and Space presses, or from the field
    // by Alt+Down or F4. It opens with the keyboard in its month view (arrows move by day and week,
    // Page Up and Down by month); a click or Return takes the day, Escape closes the calendar alone.
    QToolButton* calendarButton() {
        // Needs outer_ as its parent, so the constructor builds the row first. Menu and calendar
        // hang below the button and are deleted with it.
        button_ = new QToolButton(outer_);
        button_->setArrowType(Qt::DownArrow);
        button_->setFixedWidth(18);
        button_->setFocusPolicy(Qt::TabFocus);
        button_->setToolTip(QStringLiteral("Kalender öffnen (Alt+Pfeil nach unten oder F4)"));
        // Popped up by hand: a menu set on the button would add a second arrow.
        auto* menu = new QMenu(button_);
        auto* calendar = new QCalendarWidget(menu);
        auto* action = new QWidgetAction(menu);
        action->setDefaultWidget(calendar);
        menu->addAction(action);
        auto open = [this, menu, action, calendar] {
            // The calendar is not opened a second time while it shows.
            if (menu->isVisible()) return;
            // Lines up the right edges: with a menu 250 wide and the button 18 wide it starts 232
            // to the left of the button, just below it.
            menu->popup(button_->mapToGlobal(QPoint(button_->width() - menu->sizeHint().width(), button_->height())));
            menu->setActiveAction(action);
            // The active action alone leaves the focus in the field under a window system, where the
            // keys go to the focus widget: the month view takes it.
            calendar->setFocus(Qt::PopupFocusReason);
        };
        box_->setCalendarOpener(open);
        link(QObject::connect(button_, &QToolButton::clicked, open));
        link(QObject::connect(menu, &QMenu::aboutToShow, [this, calendar] {
            // A typed date is taken first, so that the calendar opens on it and not on the date
            // before.
            box_->commit();
            const int64_t date = box_->value();
            calendar->setSelectedDate(QDate(clk::Year(date), clk::Month(date), clk::Day(date)));
        }));
        auto take = [this, menu](const QDate& day) {
            box_->takeDay(day);
            menu->hide();
        };
        link(QObject::connect(calendar, &QCalendarWidget::clicked, take));
        // Should both signals come for one choice, the second finds the date already set and posts
        // nothing.
        link(QObject::connect(calendar, &QCalendarWidget::activated, take));   // Return
        return button_;
    }

    std::string mask_;
    QPointer<DateBox> box_;
    QPointer<QWidget> outer_;
    QPointer<QCheckBox> check_;
    QPointer<QToolButton> button_;
};

// ---------------------------------------------------------------- spin

// A spin box whose text may differ from its value: without SPIN_NUMERIC the program writes the text
// itself and the arrows only move the value, as the classic spin gadget does.
class SpinBox final : public QAbstractSpinBox {
public:
    // Written directly by SpinGadgetImpl, which keeps minimum <= value <= maximum. stepBy and its
    // clamp rely on that order of the limits.
    int minimum = 0, maximum = 0, value = 0;
    bool numeric = false;
    // Called after value and text are up to date, so the handler can read them.
    std::function<void(int)> stepped;

    // lineEdit() is protected in the base class; this opens it to SpinGadgetImpl.
    QLineEdit* edit() const { return lineEdit(); }
    void showValue() {
        if (numeric) lineEdit()->setText(QString::number(value));
    }
    void stepBy(int steps) override {
        // Clamped, so ten steps from 95 with a maximum of 100 end at 100. The handler then gets
        // the 10 steps asked for, not the 5 moved. At the limit nothing changes and nothing is
        // reported.
        int v = std::clamp(value + steps, minimum, maximum);
        if (v == value) return;
        value = v;
        showValue();
        if (stepped) stepped(steps);
    }

protected:
    // Asks for the limits and whether the box is enabled, not for a read-only text, so the arrows
    // work on such a field too.
    StepEnabled stepEnabled() const override {
        StepEnabled s = StepNone;
        if (!isEnabled()) return s;
        if (value < maximum) s |= StepUpEnabled;
        if (value > minimum) s |= StepDownEnabled;
        return s;
    }
    QValidator::State validate(QString& input, int&) const override {
        if (!numeric) return QValidator::Acceptable;
        // An empty field and a lone minus sign are the beginnings of a number.
        if (input.isEmpty() || input == QLatin1String("-")) return QValidator::Intermediate;
        bool ok = false;
        int v = input.toInt(&ok);
        if (!ok) return QValidator::Invalid;
        // A number outside the limits may stand while typing: with 10 to 50 the user has to pass
        // through "1" to reach "15".
        return v >= minimum && v <= maximum ? QValidator::Acceptable : QValidator::Intermediate;
    }
    void fixup(QString& input) const override {
        // Replaces a text that is not acceptable when editing ends. With 10 to 50, typing 99 has
        // already set the value to 50, so "50" is put in its place.
        if (numeric) input = QString::number(value);
    }
};

// Keeps the limits and the value of a SpinBox in order and posts its changes. Changes by the
// program, through setState, setText or setAttribute, post nothing.
class SpinGadgetImpl final : public BasicGadget {
public:
    SpinGadgetImpl(int minimum, int maximum, unsigned flags) : spin_(new SpinBox) {
        spin_->minimum = minimum;
        // A maximum below the minimum is raised to it, since clamp needs its limits in order.
        spin_->maximum = std::max(minimum, maximum);
        spin_->value = minimum;
        spin_->numeric = flags & SPIN_NUMERIC;
        // Read-only: the text cannot be typed, the arrows still work.
        if (flags & SPIN_READONLY) spin_->edit()->setReadOnly(true);
        spin_->showValue();
        // Arrows post ET_CHANGE with the steps taken as data (+1 up, -1 down); typing posts data 0.
        spin_->stepped = [this](int steps) { post(ET_CHANGE, steps); };
        // textEdited is sent for typing alone, not for texts set by the program or by showValue.
        link(QObject::connect(spin_->edit(), &QLineEdit::textEdited, [this](const QString& t) {
            if (spin_->numeric) {
                bool ok = false;
                int v = t.toInt(&ok);
                // Just the value is clamped; the text stays as typed, so that the number can be
                // finished. A text that is no number, such as "-", leaves the last value.
                if (ok) spin_->value = std::clamp(v, spin_->minimum, spin_->maximum);
            }
            post(ET_CHANGE, 0);
        }));
    }
    ~SpinGadgetImpl() override {
        // The widget may outlive this record, and the handler holds this.
        if (spin_) spin_->stepped = nullptr;
        DeleteIfOrphan(spin_);
    }

    QWidget* widget() override { return spin_; }
    void setState(int64_t state) override {
        // Clamped in 64 bits before it is narrowed, so a state too large for an int ends at the
        // maximum instead of wrapping round.
        spin_->value = (int)std::clamp<int64_t>(state, spin_->minimum, spin_->maximum);
        spin_->showValue();
    }
    int64_t state() override { return spin_->value; }
    void setText(const std::string& text) override {
        QString t = Q(text);
        // The text is shown as given, even outside the limits: with 0 to 10, "15" stays in the
        // field while the value becomes 10. Without SPIN_NUMERIC the value is not touched at all.
        spin_->edit()->setText(t);
        bool ok = false;
        int v = t.toInt(&ok);
        if (spin_->numeric && ok) spin_->value = std::clamp(v, spin_->minimum, spin_->maximum);
    }
    std::string text() override { return S(spin_->edit()->text()); }
    void setAttribute(int attribute, int64_t value) override {
        if (attribute == ATTR_SPIN_MIN) spin_->minimum = (int)value;
        else if (attribute == ATTR_SPIN_MAX) spin_->maximum = (int)value;
        else return unsupported("SetGadgetAttribute");
        // A minimum set above the maximum pulls the maximum up with it, and a maximum set below
        // the minimum ends at the minimum.
        spin_->maximum = std::max(spin_->minimum, spin_->maximum);
        // Brings the value inside the new limits and shows it: with a value of 80, a new maximum
        // of 50 makes it 50.
        setState(spin_->value);
    }
    int64_t attribute(int attribute) override {
        if (attribute == ATTR_SPIN_MIN) return spin_->minimum;
        if (attribute == ATTR_SPIN_MAX) return spin_->maximum;
        unsupported("GetGadgetAttribute");
        return 0;
    }

private:
    QPointer<SpinBox> spin_;
};

// The finished record is moved on to RegisterGadget, so a caller that still needs something from
// it has to take that beforehand.
template <class Impl>
int Create(int number, int kind, std::unique_ptr<Impl> impl, int x, int y, int width, int height) {
    return RegisterGadget(number, kind, std::move(impl), x, y, width, height);
}

int CreateButton(int number, int kind, const std::string& text, int image, unsigned flags, int x, int y, int width,
                 int height) {
    auto impl = std::make_unique<ButtonGadgetImpl>(text, image, flags);
    // Taken before the record is moved away, after which impl is empty.
    QPushButton* button = impl->button();
    // When this is 0 the creation failed, and the button must not be touched any more.
    const int made = Create(number, kind, std::move(impl), x, y, width, height);
    // Placed now, the button knows its window.
    if (made && (flags & BTN_DEFAULT)) button->window()->installEventFilter(new DefaultButtonFilter(button));
    return made;
}

}  // namespace

// ---------------------------------------------------------------- creation

int StringGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags) {
    return Create(number, GK_STRING, std::make_unique<StringGadgetImpl>(text, flags), x, y, width, height);
}

int EditorGadget(int number, int x, int y, int width, int height, unsigned flags) {
    return Create(number, GK_EDITOR, std::make_unique<EditorGadgetImpl>(flags), x, y, width, height);
}

int ButtonGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags) {
    // Image 0 keeps the button from setting an icon.
    return CreateButton(number, GK_BUTTON, text, 0, flags, x, y, width, height);
}

int ButtonImageGadget(int number, int x, int y, int width, int height, int image, unsigned flags) {
    return CreateButton(number, GK_BUTTON_IMAGE, "", image, flags, x, y, width, height);
}

int CheckBoxGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags) {
    return Create(number, GK_CHECK_BOX, std::make_unique<CheckBoxGadgetImpl>(text, flags), x, y, width, height);
}

int TextGadget(int number, int x, int y, int width, int height, const std::string& text, unsigned flags) {
    return Create(number, GK_TEXT, std::make_unique<TextGadgetImpl>(text, flags), x, y, width, height);
}

int HyperLinkGadget(int number, int x, int y, int width, int height, const std::string& text, int64_t hoverColour,
                    unsigned flags) {
    return Create(number, GK_HYPERLINK, std::make_unique<HyperLinkGadgetImpl>(text, hoverColour, flags), x, y, width,
                  height);
}

int ImageGadget(int number, int x, int y, int width, int height, int image, unsigned flags) {
    // A size of 0 takes the image's own size.
    QPixmap pm = PixmapOf(image);
    // Width and height are settled separately: for an image of 16 by 16, a size of 0 by 40 gives
    // 16 by 40. Without a picture the size stays as passed.
    if (width <= 0 && !pm.isNull()) width = pm.width();
    if (height <= 0 && !pm.isNull()) height = pm.height();
    return Create(number, GK_IMAGE, std::make_unique<ImageGadgetImpl>(image, flags), x, y, width, height);
}

int ScrollBarGadget(int number, int x, int y, int width, int height, int minimum, int maximum, int pageLength,
                    unsigned flags) {
    return Create(number, GK_SCROLL_BAR, std::make_unique<ScrollBarGadgetImpl>(minimum, maximum, pageLength, flags),
                  x, y, width, height);
}

int DateGadget(int number, int x, int y, int width, int height, const std::string& mask, int64_t date,
               unsigned flags) {
    return Create(number, GK_DATE, std::make_unique<DateGadgetImpl>(mask, date, flags), x, y, width, height);
}

std::optional<std::string> RefusedDateText(int number) {
    // The cast gives null for a gadget of another kind, and for a null pointer too, so in both
    // cases the answer is that nothing is refused.
    auto* date = dynamic_cast<DateGadgetImpl*>(FindGadget(number, "RefusedDateText"));
    return date ? date->refusedText() : std::nullopt;
}

bool RefuseTypedDate(int number, const std::string& fieldLabel) {
    auto* date = dynamic_cast<DateGadgetImpl*>(FindGadget(number, "RefuseTypedDate"));
    const std::optional<std::string> typed = date ? date->refusedText() : std::nullopt;
    // Covers a valid date, an unticked check box and a gadget that is no date gadget: no message
    // comes and the save may go on.
    if (!typed) return false;
    const std::string field = "Im Feld \"" + fieldLabel + "\" ";
    MessageRequester("Ungültiges Datum",
                     (typed->empty() ? field + "fehlt das Datum." : field + "steht kein gültiges Datum: " + *typed) +
                         "\rBitte als " + date->maskHint() + " eingeben. Es wurde nichts gespeichert.",
                     MB_OK | MB_ICONWARNING);
    // Puts the user into the field that has to be corrected; the refused text still stands there,
    // as nothing here changed it.
    SetActiveGadget(number);
    return true;
}

int SpinGadget(int number, int x, int y, int width, int height, int minimum, int maximum, unsigned flags) {
    return Create(number, GK_SPIN, std::make_unique<SpinGadgetImpl>(minimum, maximum, flags), x, y, width, height);
}

}  // namespace gui
