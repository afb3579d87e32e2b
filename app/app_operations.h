// The operations of the main window that its own loop and dispatch call, in one table, so that the
// loop and the dispatch can be tested apart from the pages they open.
#pragma once

#include "core/operations.h"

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
    /* Timer 4: asks about every ended program of the process watch, oldest first; returns how    \
       many (process_watch_questions.h). */                                                        \
    OP(int, ProcessWatch_OnFinished, ())                                                          \
    /* The entry editor of a block toolbar: order and visibility of its entries (toolbar_config.h). */ \
    OP(int, EditToolbarEntries, (int toolbar)) \
    /* "ORVANE Einstellungen"; returns 0 (settings_window.h). */ \
    OP(int, ShowSettingsDialog, ())

ORVANE_DECLARE_OPERATIONS(AppOperations, gAppOps, kAppOperations, APP_OPERATIONS)
