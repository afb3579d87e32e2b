// Work the user typed into a window and has not saved. The layer notes each change the user makes to a
// gadget that holds a value (typing, ticking, choosing an entry or a date), never what the program
// sets or fills; a window asks before it throws such work away.
#pragma once

#include <functional>
#include <string>

namespace gui {

bool WindowHoldsUserChanges(int window);
// After the window filled its gadgets anew and after it saved.
void ClearUserChanges(int window);
// A change the user made through the window's own code (a position added, an entry taken from a
// chooser); changes typed or ticked into its gadgets are noted by the layer.
void NoteUserChange(int window);
// A value the window's code set for the user while the window's own loop runs (an entry a chooser
// took, a field its button cleared) is the user's change; set while the window is filled before its
// loop runs, it is none.
void NoteValueSetInLoop(int gadget);
// A gadget whose value is no work of its window (a search field): what the user types there is none.
void IgnoreUserChangesOf(int gadget);

// Asked when a window holding changes is closed by its close box or Escape: title
// kSaveChangesTitle, text "<what> wurde geändert. Sollen die Änderungen gespeichert werden?", buttons
// Ja (save runs, with its own checks), Nein (the changes go) and Abbrechen (the window stays).
// True when the window may close: no changes, "Nein", or "Ja" and save() succeeded. A window whose
// save button (-1: none) is disabled, for a user who may only read, holds nothing to save. A window
// that saves nothing (no save given: a mail not sent) asks kDropChangesTitle, "<what> wurde geändert.
// Sollen die Änderungen verworfen werden?" with Ja (the changes go) and Nein (the window stays), Nein
// the default. Each question's default button keeps the work.
inline constexpr const char* kSaveChangesTitle = "Änderungen speichern?";
inline constexpr const char* kDropChangesTitle = "Änderungen verwerfen?";
bool MayCloseWindow(int window, int saveButton, const std::string& what, const std::function<bool()>& save);

// Escape closes the window as its close box does, also where no modal loop of its own runs it (a
// window of the main loop); a control that takes Escape itself keeps it.
void CloseWindowOnEscape(int window);

}   // namespace gui
