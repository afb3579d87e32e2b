/*
 * Puts the question about unsaved work between a modal window's close events and the end of its
 * loop.
 */
#include "core/edit_window.h"

#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_modal.h"

bool MayCloseEditWindow(int window, const CloseQuestion& question) {
    // Changes in the part window are noted on this one first, since MayCloseWindow is asked about
    // this window alone.
    if (question.partWindow != -1 && gui::WindowHoldsUserChanges(question.partWindow)) gui::NoteUserChange(window);
    return gui::MayCloseWindow(window, question.saveButton, question.what, question.save);
}

void RunEditWindow(int window, const CloseQuestion& question, const std::function<bool(int event)>& onEvent,
                   unsigned events, const std::function<bool(int event)>& afterEachWait) {
    gui::RunModalWindow(window, [&](int event) {
        // False ends the loop, hence the negation.
        if (event == gui::EVENT_CLOSE_WINDOW) return !MayCloseEditWindow(window, question);
        return onEvent(event);
    }, events | gui::MODAL_CLOSE_EVENTS, afterEachWait);
}
