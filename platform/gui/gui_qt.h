// The Qt objects behind the toolkit layer's numbers, for the few widgets built on Qt directly and for
// tests that look at what Qt shows. A pointer is good only until its number is freed.
#pragma once

#include <functional>
#include <string>

class QImage;
class QWidget;

namespace gui {

// nullptr when no gadget, window or image has the number (nothing is reported).
QWidget* QtWidgetOfGadget(int gadget);
QWidget* QtWidgetOfWindow(int window);
const QImage* QtImageOf(int image);
// Whether the window manager is told the owner of a top-level window of this type (under X11:
// WM_TRANSIENT_FOR): a dialog, a tool window, a pop-up; not a plain window, whatever its transient
// parent in Qt.
bool WindowTypeNamesOwner(const QWidget* topLevel);

// Ends a drag over a gadget as a real one would: DragEnter, DragMove and Drop go to the widget under
// (x, y) in the gadget's coordinates and travel up to a target. proposedAction: the action the user's
// modifier keys ask for. Returns the action the target took, DRAG_NONE when nothing took the drop.
int DropOnGadgetAsUser(int gadget, int format, const std::string& payload, int privateType, int actions,
                       int proposedAction, int x, int y);

// The HTML view: whether the text set last has finished loading and stands on the screen; what its
// engine refused and served; a script run in a world of its own beside the page's, whose scripts stay
// off (done gets the result as text; false without an engine); the engine's widget, nullptr before the
// first text.
bool HtmlViewShown(int gadget);
struct HtmlViewCounts {
    int refusedRequests = 0;
    int refusedNavigations = 0;
    int partsServed = 0;
    int pagesServed = 0;   // each time the engine fetched the page of a text
};
HtmlViewCounts HtmlViewCountsOf(int gadget);
bool HtmlViewRunScript(int gadget, const std::string& script, std::function<void(const std::string&)> done);
QWidget* HtmlViewWidget(int gadget);

}  // namespace gui
