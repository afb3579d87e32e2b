// The loop of an edit window that holds the user's work: its close box and Escape ask before that
// work goes.
#pragma once

#include <functional>
#include <string>

// What an edit window asks at its close box and Escape (see gui::MayCloseWindow): its save button
// (-1: none), what it holds ("Die Aufgabe") and its save, true when stored (none: the question is
// whether to throw the changes away). The window's save button calls the same save. partWindow, when
// not -1, is a window of its own whose changes are part of this window's work (the custom fields
// beside an invoice).
struct CloseQuestion {
    int saveButton = -1;
    std::string what;
    std::function<bool()> save;
    int partWindow = -1;
};

// True when the window may close: it holds no changes, or the user let them go or had them saved.
bool MayCloseEditWindow(int window, const CloseQuestion& question);

// gui::RunModalWindow for an edit window: the close box and Escape ask the question, and end the loop
// when the window may close; onEvent gets the other events chosen.
void RunEditWindow(int window, const CloseQuestion& question, const std::function<bool(int event)>& onEvent,
                   unsigned events, const std::function<bool(int event)>& afterEachWait = {});
