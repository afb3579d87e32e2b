#include "platform/gui/gui_changes.h"

#include <QVariant>
#include <QWidget>

#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_requester.h"

namespace gui {
using namespace internal;

namespace {

// Kept on the window's and gadget's own widgets, so that they go with them and a window opened
// again under its number starts without changes.
constexpr const char* kChangedProperty = "orvane_user_changes";
constexpr const char* kIgnoredProperty = "orvane_ignore_changes";
constexpr const char* kEscapeProperty = "orvane_escape_closes";

// The gadget events by which the user changes a value: text, a date or a number edited, an entry
// chosen, a box ticked. A list's ET_CHANGE is its selection and no change of work.
bool ChangesAValue(int kind, int type) {
    switch (kind) {
    case GK_STRING:
    case GK_EDITOR:
    case GK_COMBO_BOX:
    case GK_DATE:
    case GK_SPIN: return type == ET_CHANGE;
    case GK_CHECK_BOX: return type == ET_LEFT_CLICK;
    default: return false;
    }
}

}   // namespace

namespace internal {

void NoteGadgetEventOfUser(int gadget, int type) {
    GadgetImpl* g = PeekGadget(gadget);
    if (!g || !ChangesAValue(g->kind, type)) return;
    NoteTickOfUser(gadget);
}

void NoteTickOfUser(int gadget) {
    GadgetImpl* g = PeekGadget(gadget);
    if (!g || g->widget()->property(kIgnoredProperty).toBool()) return;
    NoteUserChange(WindowOfGadget(gadget));
}

bool ClosesOnEscape(const QWidget* window) { return window && window->property(kEscapeProperty).toBool(); }

}   // namespace internal

bool WindowHoldsUserChanges(int window) {
    const QWidget* w = WindowWidget(window);
    return w && w->property(kChangedProperty).toBool();
}

void ClearUserChanges(int window) {
    if (QWidget* w = WindowWidget(window)) w->setProperty(kChangedProperty, false);
}

void NoteUserChange(int window) {
    if (QWidget* w = WindowWidget(window)) w->setProperty(kChangedProperty, true);
}

void NoteValueSetInLoop(int gadget) {
    const int window = WindowOfGadget(gadget);
    if (window >= 0 && window == ModalWindow()) NoteUserChange(window);
}

void IgnoreUserChangesOf(int gadget) {
    if (GadgetImpl* g = FindGadget(gadget, "IgnoreUserChangesOf")) g->widget()->setProperty(kIgnoredProperty, true);
}

bool MayCloseWindow(int window, int saveButton, const std::string& what, const std::function<bool()>& save) {
    if (!WindowHoldsUserChanges(window)) return true;
    if (saveButton >= 0 && IsGadget(saveButton) && IsGadgetDisabled(saveButton)) return true;
    const std::string changed = what + " wurde geändert. ";
    if (!save)
        return MessageRequester(kDropChangesTitle, changed + "Sollen die Änderungen verworfen werden?",
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == ID_YES;
    const int answer =
        MessageRequester(kSaveChangesTitle, changed + "Sollen die Änderungen gespeichert werden?", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == ID_NO) return true;
    if (answer != ID_YES || !save()) return false;
    ClearUserChanges(window);
    return true;
}

void CloseWindowOnEscape(int window) {
    if (QWidget* w = WindowWidget(window)) w->setProperty(kEscapeProperty, true);
    else ReportMisuse("CloseWindowOnEscape", "no window " + std::to_string(window));
}

}   // namespace gui
