// The one table through which the main window's loop, menus, gadgets and named actions call: its own
// operations and those of the parts below marked OP in their lists, so that the loop and the dispatch
// can be tested apart from the pages they open (tests put recorders in its place as a whole). Code
// below app calls the operations directly.
#pragma once

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/core.h"
#include "core/operations.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "users/master_types.h"
#include "users/settings_windows.h"
#include "windows/windows.h"

#define APP_OPERATIONS(OP, FN)                                                                     \
    /* Shows a page of the main window (its container gadget) and hides the others (page_switching.h). */ \
    OP(int, ShowPage, (int page))                                                                  \
    /* Handles the current EVENT_GADGET of WIN_MAIN (gadget_dispatch.h). */                        \
    OP(void, DispatchMainGadgetEvent, ())                                                          \
    /* Handles the current EVENT_MENU (menu_dispatch.h); 1 when the item is one of the main        \
       window's, 0 for an item of another window. */                                               \
    OP(int, DispatchMainMenuEvent, ())                                                             \
    /* The search window "Suchen" (search_window.h). */                                            \
    OP(int, OpenSearchWindow, ())                                                                  \
    OP(int, CloseSearchWindow, ())                                                                 \
    /* Reloads every list from the database (reload.h). */                                         \
    OP(int, ReloadAllData, ())                                                                     \
    /* The samples of a new database while the address list is empty (sample_data.h). */          \
    OP(int, CreateSampleData, ())                                                                  \
    /* Timer 4: asks about every ended program of the process watch, oldest first; returns how    \
       many (process_watch_questions.h). */                                                        \
    OP(int, ProcessWatch_OnFinished, ())                                                          \
    /* The entry editor of a block toolbar: order and visibility of its entries (toolbar_config.h). */ \
    OP(int, EditToolbarEntries, (int toolbar)) \
    /* "ORVANE Einstellungen"; returns 0 (settings_window.h). */ \
    OP(int, ShowSettingsDialog, ())

ORVANE_DECLARE_FUNCTIONS(APP_OPERATIONS)

// Every list whose OP entries the table holds.
#define ORVANE_DISPATCH_LISTS(X)                                                                    \
    X(APP_OPERATIONS)                                                                              \
    X(ACTIVITIES_OPERATIONS)                                                                       \
    X(ADDRESSES_OPERATIONS)                                                                        \
    X(ARCHIVE_OPERATIONS)                                                                          \
    X(CORE_OPERATIONS)                                                                             \
    X(INVOICING_OPERATIONS)                                                                        \
    X(LETTERS_OPERATIONS)                                                                          \
    X(MAIL_OPERATIONS)                                                                             \
    X(TYPE_LOADER_OPERATIONS)                                                                      \
    X(USERS_OPERATIONS)                                                                            \
    X(WINDOWS_OPERATIONS)

#define ORVANE_DISPATCH_FIELDS(LIST) LIST(ORVANE_OPERATION_FIELD, ORVANE_NOT_IN_SEAM)
struct DispatchOperations {
    ORVANE_DISPATCH_LISTS(ORVANE_DISPATCH_FIELDS)
};
#undef ORVANE_DISPATCH_FIELDS

extern DispatchOperations gDispatch;
extern const DispatchOperations kDispatch;
