// Gadgets that hold other gadgets: container, panel (tabs), splitter and scroll area.
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui {
using namespace internal;

namespace {

using HolderGadget = LinkedGadget;

// The background of a holder: NO_COLOR gives it back to the style.
void SetBackground(QWidget* w, int64_t colour) {
    w->setPalette(QPalette());
    if (colour != NO_COLOR) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, ToQColor(colour));
        w->setPalette(p);
    }
    w->setAutoFillBackground(colour != NO_COLOR);
}

// Frees the gadgets placed inside a widget that is about to go (a removed tab page), innermost first.
void FreeGadgetsInside(QWidget* holder) {
    const QList<QWidget*> inside = holder->findChildren<QWidget*>();
    std::vector<int> numbers;
    for (QWidget* w : inside) {
        QVariant v = w->property("orvane_gadget");
        if (v.isValid()) numbers.push_back(v.toInt());
    }
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it)
        if (IsGadget(*it)) FreeGadget(*it);
}

// ---------------------------------------------------------------- container

class ContainerGadgetImpl final : public HolderGadget {
public:
    explicit ContainerGadgetImpl(unsigned flags) : frame_(new QFrame) {
        if (flags & CONT_FLAT) frame_->setFrameStyle(QFrame::Box | QFrame::Plain);
        else if (flags & CONT_RAISED) frame_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        else if (flags & CONT_SINGLE) frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        else if (flags & CONT_DOUBLE) frame_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
        else frame_->setFrameStyle(QFrame::NoFrame);
        if (flags & CONT_DOUBLE) frame_->setLineWidth(2);
    }
    ~ContainerGadgetImpl() override { DeleteIfOrphan(frame_); }

    QWidget* widget() override { return frame_; }
    QWidget* childParent(int) override { return frame_; }
    void setColor(int type, int64_t colour) override {
        if (type != COLOR_BACK) return unsupported("SetGadgetColor");
        back_ = colour;
        SetBackground(frame_, colour);
    }
    int64_t color(int type) override {
        if (type != COLOR_BACK) {
            unsupported("GetGadgetColor");
            return NO_COLOR;
        }
        return back_ != NO_COLOR ? back_ : FromQColor(frame_->palette().color(QPalette::Window));
    }

private:
    QPointer<QFrame> frame_;
    int64_t back_ = NO_COLOR;
};

// ---------------------------------------------------------------- panel

class PanelGadgetImpl final : public HolderGadget {
public:
    PanelGadgetImpl() : tabs_(new QTabWidget) {
        link(QObject::connect(tabs_, &QTabWidget::currentChanged, [this] {
            if (!quiet_) post(ET_CHANGE);
        }));
    }
    ~PanelGadgetImpl() override { DeleteIfOrphan(tabs_); }

    QWidget* widget() override { return tabs_; }
    // Item -1 is the newest tab, so that gadgets made after each AddGadgetItem land on it (the panel
    // itself while it has no tab yet).
    QWidget* childParent(int item) override {
        if (item == -1) return tabs_->count() ? tabs_->widget(tabs_->count() - 1) : tabs_.data();
        return tabs_->widget(item);
    }

    int addItem(int position, const std::string& text, int image, int) override {
        auto* page = new QWidget;
        quiet_ = true;
        int at = position < 0 || position > tabs_->count() ? tabs_->count() : position;
        at = tabs_->insertTab(at, page, QIcon(PixmapOf(image)), Q(text));
        quiet_ = false;
        return at;
    }
    void removeItem(int item) override {
        QWidget* page = tabs_->widget(item);
        if (!page) return;
        FreeGadgetsInside(page);
        quiet_ = true;
        tabs_->removeTab(item);
        quiet_ = false;
        page->hide();
        page->deleteLater();
    }
    void clearItems() override {
        while (tabs_->count()) removeItem(tabs_->count() - 1);
    }
    int countItems() override { return tabs_->count(); }
    void setItemText(int item, const std::string& text, int) override { tabs_->setTabText(item, Q(text)); }
    std::string itemText(int item, int) override { return S(tabs_->tabText(item)); }
    void setItemImage(int item, int image) override { tabs_->setTabIcon(item, QIcon(PixmapOf(image))); }

    // The current tab; setting it reports no change (only the user's switch does).
    void setState(int64_t state) override {
        if (state < 0 || state >= tabs_->count()) return;
        quiet_ = true;
        tabs_->setCurrentIndex((int)state);
        quiet_ = false;
    }
    int64_t state() override { return tabs_->currentIndex(); }

private:
    QPointer<QTabWidget> tabs_;
    bool quiet_ = false;
};

// ---------------------------------------------------------------- splitter

class SplitterHandle final : public QSplitterHandle {
public:
    SplitterHandle(Qt::Orientation o, QSplitter* parent, bool line) : QSplitterHandle(o, parent), line_(line) {}

protected:
    void paintEvent(QPaintEvent* e) override {
        QSplitterHandle::paintEvent(e);
        if (!line_) return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        if (orientation() == Qt::Horizontal) p.drawLine(width() / 2, 0, width() / 2, height());
        else p.drawLine(0, height() / 2, width(), height() / 2);
    }

private:
    bool line_;
};

class Splitter final : public QSplitter {
public:
    Splitter(Qt::Orientation o, bool line) : QSplitter(o), line_(line) {}

protected:
    QSplitterHandle* createHandle() override { return new SplitterHandle(orientation(), this, line_); }

private:
    bool line_;
};

class SplitterGadgetImpl final : public HolderGadget {
public:
    SplitterGadgetImpl(QWidget* first, QWidget* second, unsigned flags)
        : splitter_(new Splitter((flags & SPLIT_VERTICAL) ? Qt::Horizontal : Qt::Vertical, flags & SPLIT_SEPARATOR)) {
        splitter_->setChildrenCollapsible(false);
        for (QWidget* w : {first, second}) {
            Part part;
            part.widget = w;
            part.home = w->parentWidget();
            part.geometry = w->geometry();
            part.policy = w->sizePolicy();
            part.minimum = w->minimumSize();
            parts_.push_back(part);
            // The bar may go anywhere unless the program sets a minimum.
            w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            w->setMinimumSize(0, 0);
            splitter_->addWidget(w);
            w->show();
        }
        // The fixed one keeps its size when the splitter grows or shrinks.
        int firstStretch = (flags & SPLIT_FIRST_FIXED) ? 0 : 1;
        int secondStretch = (flags & SPLIT_SECOND_FIXED) ? 0 : 1;
        splitter_->setStretchFactor(0, firstStretch);
        splitter_->setStretchFactor(1, secondStretch);
        link(QObject::connect(splitter_, &QSplitter::splitterMoved, [this] { post(ET_CHANGE); }));
    }
    ~SplitterGadgetImpl() override {
        if (!splitter_ || splitter_->parent()) return;
        // Never placed: the two gadgets go back where they were.
        for (Part& part : parts_) {
            if (!part.widget || part.widget->parentWidget() != splitter_) continue;
            part.widget->setParent(part.home);
            part.widget->setSizePolicy(part.policy);
            part.widget->setMinimumSize(part.minimum);
            part.widget->setGeometry(part.geometry);
            part.widget->show();
        }
        delete splitter_;
    }

    QWidget* widget() override { return splitter_; }
    void resized() override {
        // A hidden splitter gets no resize event until shown; lay the two gadgets out now.
        if (!splitter_->isVisible()) splitter_->setSizes(splitter_->sizes());
    }

    // The two gadgets stay gadgets of their own: they go back to the splitter's parent, in place.
    void beforeFree() override {
        QWidget* home = splitter_->parentWidget();
        for (Part& part : parts_) {
            if (!part.widget || part.widget->parentWidget() != splitter_) continue;
            bool hidden = part.widget->isHidden();
            QRect where = part.widget->geometry().translated(splitter_->pos());
            part.widget->setParent(home);
            part.widget->setSizePolicy(part.policy);
            part.widget->setMinimumSize(part.minimum);
            part.widget->setGeometry(where);
            if (!hidden) part.widget->show();
        }
    }

    // The state is the position of the bar: the size of the first gadget in pixels.
    void setState(int64_t position) override {
        int total = along(splitter_->size()) - splitter_->handleWidth();
        int first = (int)std::clamp<int64_t>(position, 0, std::max(0, total));
        splitter_->setSizes({first, std::max(0, total - first)});
    }
    int64_t state() override {
        QList<int> sizes = splitter_->sizes();
        return sizes.isEmpty() ? 0 : sizes[0];
    }
    void setAttribute(int attribute, int64_t value) override {
        int index = attribute == ATTR_SPLITTER_FIRST_MIN ? 0 : attribute == ATTR_SPLITTER_SECOND_MIN ? 1 : -1;
        if (index < 0) return unsupported("SetGadgetAttribute");
        parts_[index].minimumAlong = (int)std::max<int64_t>(0, value);
        if (QWidget* w = parts_[index].widget) {
            if (splitter_->orientation() == Qt::Horizontal) w->setMinimumWidth(parts_[index].minimumAlong);
            else w->setMinimumHeight(parts_[index].minimumAlong);
        }
    }
    int64_t attribute(int attribute) override {
        if (attribute == ATTR_SPLITTER_FIRST_MIN) return parts_[0].minimumAlong;
        if (attribute == ATTR_SPLITTER_SECOND_MIN) return parts_[1].minimumAlong;
        unsupported("GetGadgetAttribute");
        return 0;
    }

    // After registration: the bar starts in the middle.
    void centreBar() { setState((along(splitter_->size()) - splitter_->handleWidth()) / 2); }

private:
    int along(QSize s) const { return splitter_->orientation() == Qt::Horizontal ? s.width() : s.height(); }

    struct Part {
        QPointer<QWidget> widget;
        QPointer<QWidget> home;
        QRect geometry;
        QSizePolicy policy;
        QSize minimum;
        int minimumAlong = 0;
    };
    QPointer<Splitter> splitter_;
    std::vector<Part> parts_;
};

// ---------------------------------------------------------------- scroll area

class ScrollAreaGadgetImpl final : public HolderGadget {
public:
    ScrollAreaGadgetImpl(int innerWidth, int innerHeight, int step, unsigned flags)
        : area_(new QScrollArea), inner_(new QWidget) {
        inner_->resize(std::max(0, innerWidth), std::max(0, innerHeight));
        area_->setWidgetResizable(false);
        area_->setWidget(inner_);
        if (flags & SA_BORDERLESS) area_->setFrameShape(QFrame::NoFrame);
        else if (flags & SA_FLAT) area_->setFrameStyle(QFrame::Box | QFrame::Plain);
        area_->horizontalScrollBar()->setSingleStep(std::max(1, step));
        area_->verticalScrollBar()->setSingleStep(std::max(1, step));
        for (QScrollBar* bar : {area_->horizontalScrollBar(), area_->verticalScrollBar()})
            link(QObject::connect(bar, &QScrollBar::valueChanged, [this] {
                if (!quiet_) post(ET_CHANGE);
            }));
    }
    ~ScrollAreaGadgetImpl() override { DeleteIfOrphan(area_); }

    QWidget* widget() override { return area_; }
    QWidget* childParent(int) override { return inner_; }

    void setAttribute(int attribute, int64_t value) override {
        int v = (int)std::max<int64_t>(0, value);
        quiet_ = true;
        switch (attribute) {
        case ATTR_SCROLL_AREA_INNER_WIDTH: inner_->resize(v, inner_->height()); break;
        case ATTR_SCROLL_AREA_INNER_HEIGHT: inner_->resize(inner_->width(), v); break;
        case ATTR_SCROLL_AREA_X: area_->horizontalScrollBar()->setValue(v); break;
        case ATTR_SCROLL_AREA_Y: area_->verticalScrollBar()->setValue(v); break;
        default: unsupported("SetGadgetAttribute");
        }
        quiet_ = false;
    }
    int64_t attribute(int attribute) override {
        switch (attribute) {
        case ATTR_SCROLL_AREA_INNER_WIDTH: return inner_->width();
        case ATTR_SCROLL_AREA_INNER_HEIGHT: return inner_->height();
        case ATTR_SCROLL_AREA_X: return area_->horizontalScrollBar()->value();
        case ATTR_SCROLL_AREA_Y: return area_->verticalScrollBar()->value();
        default: unsupported("GetGadgetAttribute"); return 0;
        }
    }
    void setColor(int type, int64_t colour) override {
        if (type != COLOR_BACK) return unsupported("SetGadgetColor");
        back_ = colour;
        SetBackground(inner_, colour);
        // The scroll area fills its page itself; keep that when the colour goes back to the style.
        inner_->setAutoFillBackground(true);
    }
    int64_t color(int type) override {
        if (type != COLOR_BACK) {
            unsupported("GetGadgetColor");
            return NO_COLOR;
        }
        return back_ != NO_COLOR ? back_ : FromQColor(inner_->palette().color(QPalette::Window));
    }

private:
    QPointer<QScrollArea> area_;
    QPointer<QWidget> inner_;
    int64_t back_ = NO_COLOR;
    bool quiet_ = false;
};

}  // namespace

// ---------------------------------------------------------------- creation

int ContainerGadget(int number, int x, int y, int width, int height, unsigned flags) {
    return RegisterGadget(number, GK_CONTAINER, std::make_unique<ContainerGadgetImpl>(flags), x, y, width, height);
}

int PanelGadget(int number, int x, int y, int width, int height) {
    return RegisterGadget(number, GK_PANEL, std::make_unique<PanelGadgetImpl>(), x, y, width, height);
}

int SplitterGadget(int number, int x, int y, int width, int height, int gadget1, int gadget2, unsigned flags) {
    GadgetImpl* first = FindGadget(gadget1, "SplitterGadget");
    GadgetImpl* second = FindGadget(gadget2, "SplitterGadget");
    if (!first || !second) return 0;
    if (gadget1 == gadget2 || gadget1 == number || gadget2 == number) {
        ReportMisuse("SplitterGadget", "a splitter needs two other gadgets");
        return 0;
    }
    auto impl = std::make_unique<SplitterGadgetImpl>(first->widget(), second->widget(), flags);
    SplitterGadgetImpl* splitter = impl.get();
    int n = RegisterGadget(number, GK_SPLITTER, std::move(impl), x, y, width, height);
    if (n) splitter->centreBar();
    return n;
}

int ScrollAreaGadget(int number, int x, int y, int width, int height, int innerWidth, int innerHeight,
                     int scrollStep, unsigned flags) {
    return RegisterGadget(number, GK_SCROLL_AREA,
                          std::make_unique<ScrollAreaGadgetImpl>(innerWidth, innerHeight, scrollStep, flags), x, y,
                          width, height);
}

}  // namespace gui
