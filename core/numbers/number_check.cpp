// Refuses to compile when two windows or two gadgets of the program share a number, naming both. Every
// gadget table of core/numbers/ belongs in the list below.
#include <cstddef>

#include "core/numbers/gadgets_activities.h"
#include "core/numbers/gadgets_address_links.h"
#include "core/numbers/gadgets_address_panes.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/gadgets_archive_branches.h"
#include "core/numbers/gadgets_archive_access.h"
#include "core/numbers/gadgets_archive_windows.h"
#include "core/numbers/gadgets_archive_preview.h"
#include "core/numbers/gadgets_core.h"
#include "core/numbers/gadgets_dashboard.h"
#include "core/numbers/gadgets_datenfelder.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/gadgets_history_dialog.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/gadgets_letters.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/gadgets_mail_compose.h"
#include "core/numbers/gadgets_offene_termine.h"
#include "core/numbers/gadgets_period.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/gadgets_project_panes.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/gadgets_projects.h"
#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/gadgets_settings.h"
#include "core/numbers/gadgets_task_window.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/gadgets_toolbar.h"
#include "core/numbers/gadgets_types.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"

namespace {

// Drops the name and keeps the number with a comma, so the rows for GAD_MODULE_BAR and
// GAD_DASHBOARD become "1, 14,". The comma left after the last row is allowed in a braced list.
#define ORVANE_NUMBER_VALUE(name, value) value,

// Passes X on to each table. Including a table's header is not enough: a table not named here is
// compared with nothing. Names that reuse a number on purpose, such as GAD_WARE_CHOOSER_LIST, stay
// outside the tables, since a second row with the same number would fail the check.
#define ORVANE_ALL_GADGETS(X) \
    ORVANE_MAIN_WINDOW_GADGETS(X) \
    ORVANE_CORE_GADGETS(X) \
    ORVANE_PERIOD_GADGETS(X) \
    ORVANE_SETTINGS_GADGETS(X) \
    ORVANE_USERS_GADGETS(X) \
    ORVANE_DATENFELDER_GADGETS(X) \
    ORVANE_ADDRESSES_GADGETS(X) \
    ORVANE_PROJECTS_GADGETS(X) \
    ORVANE_PROJECT_PANES_GADGETS(X) \
    ORVANE_PROJECT_WINDOW_GADGETS(X) \
    ORVANE_ADDRESS_LINKS_GADGETS(X) \
    ORVANE_ADDRESS_PANES_GADGETS(X) \
    ORVANE_ADDRESS_CHOOSERS_GADGETS(X) \
    ORVANE_ADDRESS_WINDOW_GADGETS(X) \
    ORVANE_ACTIVITIES_GADGETS(X) \
    ORVANE_HISTORY_DIALOG_GADGETS(X) \
    ORVANE_APP_GADGETS(X) \
    ORVANE_TOOLBAR_GADGETS(X) \
    ORVANE_TYPES_GADGETS(X) \
    ORVANE_TASK_WINDOW_GADGETS(X) \
    ORVANE_TERMIN_WINDOW_GADGETS(X) \
    ORVANE_OFFENE_TERMINE_GADGETS(X) \
    ORVANE_ARCHIVE_BRANCHES_GADGETS(X) \
    ORVANE_ARCHIVE_ACCESS_GADGETS(X) \
    ORVANE_MAIL_SETTINGS_GADGETS(X) \
    ORVANE_DASHBOARD_GADGETS(X) \
    ORVANE_INVOICING_GADGETS(X) \
    ORVANE_DUNNING_GADGETS(X) \
    ORVANE_PLACEHOLDER_FORM_GADGETS(X) \
    ORVANE_ARCHIVE_WINDOWS_GADGETS(X) \
    ORVANE_ARCHIVE_PREVIEW_GADGETS(X) \
    ORVANE_DESIGNER_GADGETS(X) \
    ORVANE_QUOTES_GADGETS(X) \
    ORVANE_RECHNUNG_GADGETS(X) \
    ORVANE_LETTERS_GADGETS(X) \
    ORVANE_MAIL_COMPOSE_GADGETS(X)

// Windows and gadgets are counted in separate arrays, so a window may have the same number as a
// gadget.
constexpr int kWindows[] = {ORVANE_WINDOW_NUMBERS(ORVANE_NUMBER_VALUE)};
constexpr int kGadgets[] = {ORVANE_ALL_GADGETS(ORVANE_NUMBER_VALUE)};

// Counts how often a value occurs in an array whose length is deduced from the argument. It has to
// be constexpr, as the arrays are, because static_assert needs the result at compile time.
template <std::size_t N>
constexpr int Holders(const int (&numbers)[N], int value) {
    int holders = 0;
    // The comparison adds 1 or 0. With GAD_RECHNUNG_CHOOSER_SUCHE alone on 263 the result is 1; a
    // second gadget on 263 would make it 2.
    for (int number : numbers) holders += number == value;
    return holders;
}

// One check for each window and gadget, whose message names it and its number: two that share a
// number fail both, so that the compiler names the two. tools/free-numbers lists the numbers still free.
#define ORVANE_CHECK_WINDOW(name, value) \
    static_assert(Holders(kWindows, value) == 1, #name " (" #value ") shares its number with another window");
// The checked number comes from the same table as the array, so it is found at least once, and a
// count other than 1 means a duplicate. The semicolon belongs to the macro because the table rows
// have none.
#define ORVANE_CHECK_GADGET(name, value) \
    static_assert(Holders(kGadgets, value) == 1, #name " (" #value ") shares its number with another gadget");
// These expansions must follow the arrays and Holders, which they use. They leave only
// static_asserts, so the checks cost nothing at run time.
ORVANE_WINDOW_NUMBERS(ORVANE_CHECK_WINDOW)
ORVANE_ALL_GADGETS(ORVANE_CHECK_GADGET)

}  // namespace
