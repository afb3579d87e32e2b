// The search window "Suchen": a one-line field whose every change filters the list of the page that
// the main window shows, through that page's own filter. Its existence is the only search state.
#pragma once

#include "core/numbers/gadgets_app.h"

#include <functional>
#include <map>
#include <string>
#include "app/app_operations.h"

// The search field in WIN_SEARCH.

// A page's filter: takes the trimmed, lower-case search text and refills the page's list.
using PageFilter = std::function<int(const std::string& text)>;
// The filter of each page that has one, by page gadget number. Tests may replace entries.
extern std::map<int, PageFilter> gPageFilters;
// Puts the real filters back.
void ResetPageFilters();

// OpenSearchWindow (F5) opens the window with an empty field and the focus in it; it does nothing while
// the window is open. CloseSearchWindow (Esc or the close box) empties the field, shows all rows of the
// shown page and closes the window; nothing while it is closed. Both return 0 (app_operations.h).
// Runs the filter of gCurrentPage with the field's text: 1 when the page has a filter, else 0.
int ApplySearchFilter();
