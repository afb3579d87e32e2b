// Autocomplete_v1: a suggestion popup under a one-line string field. While the user types into the
// field, a borderless list window opens below it (not activated, so the typing goes on in the field;
// text the program sets opens none, and refills one that is open) and a caller's provider fills it
// for the typed text; Down and Up move through the rows, Enter or a
// double click takes one through the caller's pick procedure, Esc closes the popup. The field's text
// at the time it got the focus is the base text and is left out of the search, so that a field can
// collect several entries; once the user takes that text apart (selects it and types over it, cuts,
// pastes, deletes into it), the base is the whole entries the field still holds before the word being
// typed, so that a row taken replaces that word and brings back nothing the field no longer holds.
// While the list is open, its keys are taken before the field and its
// window see them: an Escape that closes the list does only that. A key taken while the list was open
// that comes once it has closed goes on to the field and its window. The list closes when the focus
// goes anywhere but the field and the list: to another gadget, another window, another program.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>

// The provider replaces the list's rows with the suggestions for searchText (the widget clears
// nothing itself); the pick procedure takes the row at index. Results are not looked at.
using AutocompleteProvider = std::function<void(int field, int list, const std::string& searchText)>;
using AutocompletePick = std::function<void(int field, int list, int index)>;

struct AutocompleteData {
    int64_t field = 0;          // the string gadget; the registry key
    int64_t window = -1;        // owner of the popup: the window active at registration
    std::string searchText;     // the field's text without the base text, trimmed
    int64_t popupWindow = 0;    // 0 = closed
    int64_t popupList = 0;
    AutocompletePick pick;
    AutocompleteProvider provider;
    std::string baseText;       // the field's text when it last got the focus
    bool baseHeld = true;       // the field has begun with baseText every time it was looked at since
};

extern std::list<AutocompleteData> gAutocompleteList;

constexpr int AUTOCOMPLETE_POPUP_HEIGHT = 200;

// 1, or 0 when the field is registered already (nothing changes then).
int Autocomplete_Register(int field, AutocompleteProvider provider, AutocompletePick pick);
// Closes the popup and drops the record; returns 0.
int Autocomplete_Unregister(int field);
// The base text as the field holds it now (see above); "" when not registered.
std::string Autocomplete_GetBaseText(int field);
int Autocomplete_ClosePopup(int field);            // returns 0
AutocompleteData* Autocomplete_Find(int field);    // the last record of that field, nullptr when none
int Autocomplete_FillList(AutocompleteData* record);
void Autocomplete_OnKey();   // the field's ET_KEY_DOWN: a key the open list took
void Autocomplete_OnFocus();
void Autocomplete_OnFocusGone();   // the field's ET_LOST_FOCUS and its window's deactivation
void Autocomplete_OnChange();
void Autocomplete_OnListEvent();
