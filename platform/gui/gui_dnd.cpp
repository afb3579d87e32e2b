// Drag and drop: drop targets are event filters on a gadget's drop widget (or a window's widget) that
// accept the enabled formats and post EVENT_DROP; drags start a QDrag from the current event's gadget.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui {

namespace {

// The private type number is written after this prefix, as in
// "application/x-orvane-private;type=7" for type 7. Because the number sits in the format name,
// PrivateTypeOf can match a drag by its format list alone, without reading the data.
const QString kPrivatePrefix = QStringLiteral("application/x-orvane-private;type=");

// Tests each flag on its own, so combined actions are carried over together and unknown bits are
// dropped.
Qt::DropActions ToQtActions(int actions) {
    Qt::DropActions qt;
    if (actions & DRAG_COPY) qt |= Qt::CopyAction;
    if (actions & DRAG_MOVE) qt |= Qt::MoveAction;
    if (actions & DRAG_LINK) qt |= Qt::LinkAction;
    return qt;
}

// Also takes a single Qt::DropAction, as matchDrag and StartDrag pass it. Qt::IgnoreAction sets
// none of the tested bits and so becomes DRAG_NONE.
int FromQtActions(Qt::DropActions qt) {
    int actions = DRAG_NONE;
    if (qt & Qt::CopyAction) actions |= DRAG_COPY;
    if (qt & Qt::MoveAction) actions |= DRAG_MOVE;
    if (qt & Qt::LinkAction) actions |= DRAG_LINK;
    return actions;
}

// Takes exactly one action. A combination such as DRAG_COPY | DRAG_MOVE matches no case and ends
// as Qt::IgnoreAction.
Qt::DropAction ToQtAction(int action) {
    switch (action) {
    case DRAG_COPY: return Qt::CopyAction;
    case DRAG_MOVE: return Qt::MoveAction;
    case DRAG_LINK: return Qt::LinkAction;
    }
    return Qt::IgnoreAction;
}

// Returns the first format whose suffix parses as a number. The value in type counts only when the
// result is true, since a failed parse overwrites it as well.
bool PrivateTypeOf(const QMimeData* mime, int& type) {
    for (const QString& format : mime->formats()) {
        if (!format.startsWith(kPrivatePrefix))
            continue;
        bool ok = false;
        type = format.mid(kPrivatePrefix.size()).toInt(&ok);
        if (ok)
            return true;
    }
    return false;
}

// Joins the paths with newlines, the same form MakeDragMimeData splits again. Web links are left
// out, so a drag with only such URLs gives an empty string, which matchDrag treats as no files.
std::string LocalFiles(const QMimeData* mime) {
    QStringList files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return internal::S(files.join('\n'));
}

struct DropEntry {
    int format;
    int actions;
    int privateType;
};

// What a drag offers to one target: the entry it fits and the action the target takes.
struct DropMatch {
    bool fits = false;
    int format = 0;
    int action = DRAG_NONE;
    int privateType = 0;
    std::string files;
    std::string text;
};

// Lower values win in matchDrag: private data, then files, then text.
int Preference(int format) { return format == DROP_PRIVATE ? 0 : format == DROP_FILES ? 1 : 2; }

// One filter serves all formats of one widget. The target is its QObject parent, so target_ stays
// valid as long as the filter lives. A gadget_ below 0 means the target is a window and window_
// identifies it.
class DropFilter : public QObject {
public:
    DropFilter(QWidget* target, int gadget, int window)
        : QObject(target), target_(target), gadget_(gadget), window_(window), acceptedBefore_(target->acceptDrops()) {}

    // A format has one entry, but private entries are keyed by their type too: types 3 and 5 can
    // be enabled side by side, and passing DRAG_NONE for 3 removes that one and leaves 5. Enabling
    // again replaces the old actions instead of adding to them.
    void enable(int format, int actions, int privateType) {
        std::erase_if(entries_, [&](const DropEntry& e) {
            return e.format == format && (format != DROP_PRIVATE || e.privateType == privateType);
        });
        if (actions != DRAG_NONE)
            entries_.push_back({format, actions, privateType});
        // When the last entry goes, the widget returns to the setting it had before the filter, so
        // a widget with drop handling of its own keeps it.
        target_->setAcceptDrops(!entries_.empty() || acceptedBefore_);
    }

    // Returning true keeps the event from the widget, so its own handling does not run on a drop
    // that was taken here. Events that fit no entry, and kinds not listed, pass through unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != target_)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so the cast holds for both event kinds.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            DropMatch match = matchDrag(drag);
            if (!match.fits)
                return false;   // not ours: the widget may still take it in its own way
            // Paired with accept(), not acceptProposedAction(), which would put the proposed
            // action back in place of the chosen one.
            drag->setDropAction(ToQtAction(match.action));
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Matched afresh, since nothing is remembered from the moves: the modifiers, and with
            // them the proposed action, may have changed by now.
            DropMatch match = matchDrag(drop);
            if (!match.fits)
                return false;
            drop->setDropAction(ToQtAction(match.action));
            drop->accept();
            postDrop(match, drop->position().toPoint());
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Takes the base class QDropEvent, so enter, move and drop follow the same rules. The first
    // entry that fits is returned; without one, the result keeps fits == false.
    DropMatch matchDrag(const QDropEvent* drag) const {
        DropMatch match;
        const QMimeData* mime = drag->mimeData();
        if (!mime)
            return match;
        const int possible = FromQtActions(drag->possibleActions());
        const int proposed = FromQtActions(drag->proposedAction());
        // A drag may carry several formats (file managers add the names as text): the most
        // specific enabled one wins.
        std::vector<DropEntry> byPreference = entries_;
        std::stable_sort(byPreference.begin(), byPreference.end(), [](const DropEntry& a, const DropEntry& b) {
            return Preference(a.format) < Preference(b.format);
        });
        for (const DropEntry& entry : byPreference) {
            // Only actions that both the target and the source allow remain. Without a common one,
            // the next entry gets its chance.
            const int allowed = entry.actions & possible;
            if (allowed == DRAG_NONE)
                continue;
            // Built anew for each entry, so data read for an entry that then fails cannot leak
            // into the result. Inside the switch, continue moves on to the next entry, while break
            // goes on to choose the action.
            DropMatch m;
            switch (entry.format) {
            case DROP_FILES:
                if (!mime->hasUrls())
                    continue;
                m.files = LocalFiles(mime);
                if (m.files.empty())
                    continue;
                break;
            case DROP_TEXT:
                // Not hasText(): that is true for file lists too, which text targets do not take.
                if (!mime->hasFormat(QStringLiteral("text/plain")))
                    continue;
                m.text = internal::S(mime->text());
                break;
            case DROP_PRIVATE: {
                int type = 0;
                if (!PrivateTypeOf(mime, type) || type != entry.privateType)
                    continue;
                m.privateType = type;
                break;
            }
            default:
                continue;
            }
            m.fits = true;
            m.format = entry.format;
            // The proposed action wins if it is allowed; otherwise the order is copy, move, link.
            // If the target takes copy and move, the source offers copy and link and link is
            // proposed, allowed is copy alone and the result is DRAG_COPY.
            if (allowed & proposed)
                m.action = proposed;
            else
                m.action = (allowed & DRAG_COPY) ? DRAG_COPY : (allowed & DRAG_MOVE) ? DRAG_MOVE : DRAG_LINK;
            return m;
        }
        return match;
    }

    // The drop widget may sit inside the gadget (a list's viewport): report the point in the gadget.
    QPoint gadgetPoint(QPoint onTarget) const {
        QWidget* outer = nullptr;
        if (gadget_ >= 0) {
            // Looked up by number at every drop. If the gadget is not found, the point stays in
            // the target's coordinates.
            if (internal::GadgetImpl* g = internal::PeekGadget(gadget_))
                outer = g->widget();
        } else {
            outer = internal::WindowWidget(window_);
        }
        if (!outer || outer == target_)
            return onTarget;
        // mapTo() requires an ancestor. With a viewport at (2, 20) in its gadget, a drop at (5, 5)
        // is reported as (7, 25). Unrelated widgets are converted through screen coordinates
        // instead.
        if (outer->isAncestorOf(target_))
            return target_->mapTo(outer, onTarget);
        return outer->mapFromGlobal(target_->mapToGlobal(onTarget));
    }

    void postDrop(const DropMatch& match, QPoint onTarget) const {
        Event ev;
        ev.kind = EVENT_DROP;
        ev.gadget = gadget_;
        // For a gadget, the window is asked for at the time of the drop; the stored window_ is
        // used for window targets only.
        ev.window = gadget_ >= 0 ? internal::WindowOfGadget(gadget_) : window_;
        ev.dropFormat = match.format;
        ev.dropAction = match.action;
        ev.dropPrivateType = match.privateType;
        ev.dropFiles = match.files;
        ev.dropText = match.text;
        QPoint p = gadgetPoint(onTarget);
        ev.dropX = p.x();
        ev.dropY = p.y();
        internal::Post(ev);
    }

    QWidget* target_;
    int gadget_;
    int window_;
    bool acceptedBefore_;
    std::vector<DropEntry> entries_;
};

// InstallDropTarget looks here before it creates a filter, which keeps it to one per widget. The
// class has no Q_OBJECT macro, so dynamic_cast identifies it rather than qobject_cast.
DropFilter* FilterOf(QWidget* target) {
    for (QObject* child : target->children())
        if (auto* filter = dynamic_cast<DropFilter*>(child))
            return filter;
    return nullptr;
}

int StartDrag(const char* operation, QMimeData* mime, int actions) {
    // Takes ownership first, so every early return below frees the data.
    std::unique_ptr<QMimeData> data(mime);
    const int source = internal::DragSourceGadget();
    if (source < 0) {
        ReportMisuse(operation, "the current event has no gadget to drag from");
        return DRAG_NONE;
    }
    internal::GadgetImpl* gadget = internal::FindGadget(source, operation);
    if (!gadget || (actions & (DRAG_COPY | DRAG_MOVE | DRAG_LINK)) == 0)
        return DRAG_NONE;
    // The offscreen platform has no drag session to run.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return DRAG_NONE;
    auto* drag = new QDrag(gadget->widget());   // Qt deletes it when the drag is over
    // QDrag owns the mime data from here on, hence release().
    drag->setMimeData(data.release());
    // Blocks until the drag ends. A cancelled drag returns Qt::IgnoreAction, which becomes
    // DRAG_NONE.
    Qt::DropAction taken = drag->exec(ToQtActions(actions));
    return FromQtActions(taken);
}

// Modifier keys that make the platform propose the action, as a user's keys would.
Qt::KeyboardModifiers ModifiersProposing(int action) {
    switch (action) {
    case DRAG_MOVE: return Qt::ShiftModifier;
    case DRAG_LINK: return Qt::ControlModifier | Qt::ShiftModifier;
    }
    return Qt::NoModifier;
}

// Plays a whole drag through Qt's event delivery, so the installed filters run as they do for a
// real one. The coordinates are relative to outer.
int SendDrop(QWidget* outer, int format, const std::string& payload, int privateType, int actions,
             int proposedAction, int x, int y) {
    // The events only borrow this data, so it has to outlive all of them.
    std::unique_ptr<QMimeData> mime(internal::MakeDragMimeData(format, payload, privateType));
    // Starts at the deepest child under the point, as a real drag would. Qt offers an enter event
    // to the parents as long as nobody accepts it.
    QWidget* under = outer->childAt(x, y);
    if (!under)
        under = outer;
    const QPoint at = under == outer ? QPoint(x, y) : under->mapFrom(outer, QPoint(x, y));
    const Qt::DropActions possible = ToQtActions(actions);
    const Qt::KeyboardModifiers modifiers = ModifiersProposing(proposedAction);

    QDragEnterEvent enter(at, possible, mime.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(under, &enter);
    // The order enter, move, drop must be kept, and a refusal ends the sequence with a leave
    // event, so no widget is left believing that a drag hovers over it.
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(under, &leave);
        return DRAG_NONE;
    }
    QDragMoveEvent move(at, possible, mime.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(under, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(under, &leave);
        return DRAG_NONE;
    }
    QDropEvent drop(QPointF(at), possible, mime.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(under, &drop);
    return drop.isAccepted() ? FromQtActions(drop.dropAction()) : DRAG_NONE;
}

}  // namespace

namespace internal {

void InstallDropTarget(QWidget* target, int gadget, int window, int format, int actions, int privateType) {
    if (!target)
        return;
    if (format != DROP_FILES && format != DROP_TEXT && format != DROP_PRIVATE) {
        ReportMisuse("EnableDrop", "unknown drop format " + std::to_string(format));
        return;
    }
    DropFilter* filter = FilterOf(target);
    if (!filter) {
        filter = new DropFilter(target, gadget, window);   // owned by the target
        target->installEventFilter(filter);
    }
    // The mask removes stray bits first, so a value without a known action arrives as DRAG_NONE
    // and switches the format off.
    filter->enable(format, actions & (DRAG_COPY | DRAG_MOVE | DRAG_LINK), privateType);
}

int DragSourceGadget() { return CurrentEvent().gadget; }

// The caller owns the result. A format outside the three cases gives empty mime data, which no
// entry fits.
QMimeData* MakeDragMimeData(int format, const std::string& payload, int privateType) {
    auto* mime = new QMimeData();
    switch (format) {
    case DROP_FILES: {
        QList<QUrl> urls;
        // Empty lines are skipped: "a\n\nb\n" gives two URLs.
        for (const QString& file : Q(payload).split('\n', Qt::SkipEmptyParts))
            urls << QUrl::fromLocalFile(file);
        mime->setUrls(urls);
        break;
    }
    case DROP_TEXT:
        mime->setText(Q(payload));
        break;
    case DROP_PRIVATE:
        mime->setData(kPrivatePrefix + QString::number(privateType), QByteArray::number(privateType));
        break;
    }
    return mime;
}

// The point is relative to the gadget's outer widget, not to its drop widget; SendDrop finds the
// child that lies there.
int SimulateDrop(int gadget, int format, const std::string& payload, int privateType, int actions,
                 int proposedAction, int x, int y) {
    GadgetImpl* g = FindGadget(gadget, "SimulateDrop");
    if (!g)
        return DRAG_NONE;
    return SendDrop(g->widget(), format, payload, privateType, actions, proposedAction, x, y);
}

int SimulateWindowDrop(int window, int format, const std::string& payload, int privateType, int actions,
                       int proposedAction, int x, int y) {
    QWidget* w = WindowWidget(window);
    if (!w) {
        ReportMisuse("SimulateWindowDrop", "window " + std::to_string(window) + " does not exist");
        return DRAG_NONE;
    }
    return SendDrop(w, format, payload, privateType, actions, proposedAction, x, y);
}

}  // namespace internal

void EnableGadgetDrop(int number, int format, int actions, int privateType) {
    internal::GadgetImpl* gadget = internal::FindGadget(number, "EnableGadgetDrop");
    if (!gadget)
        return;
    internal::InstallDropTarget(gadget->dropWidget(), number, internal::WindowOfGadget(number), format, actions,
                                privateType);
}

void EnableWindowDrop(int window, int format, int actions, int privateType) {
    QWidget* w = internal::WindowWidget(window);
    if (!w) {
        ReportMisuse("EnableWindowDrop", "window " + std::to_string(window) + " does not exist");
        return;
    }
    // The gadget number -1 marks a window target: drop points are then reported relative to the
    // window's widget.
    internal::InstallDropTarget(w, -1, window, format, actions, privateType);
}

int DragFiles(const std::string& files, int actions) {
    return StartDrag("DragFiles", internal::MakeDragMimeData(DROP_FILES, files), actions);
}

int DragText(const std::string& text, int actions) {
    return StartDrag("DragText", internal::MakeDragMimeData(DROP_TEXT, text), actions);
}

int DragPrivate(int privateType, int actions) {
    return StartDrag("DragPrivate", internal::MakeDragMimeData(DROP_PRIVATE, "", privateType), actions);
}

}  // namespace gui
