// Refuses to compile when two windows or two gadgets of the program share a number. Every gadget table
// of core/numbers/ belongs in the list below.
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

struct NumberEntry {
    const char* name;
    int value;
};

#define ORVANE_NUMBER_ENTRY(name, value) NumberEntry{#name, value},

constexpr NumberEntry kWindows[] = {ORVANE_WINDOW_NUMBERS(ORVANE_NUMBER_ENTRY)};
constexpr NumberEntry kGadgets[] = {
    ORVANE_MAIN_WINDOW_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_CORE_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_PERIOD_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_SETTINGS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_USERS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_DATENFELDER_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ADDRESSES_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_PROJECTS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_PROJECT_PANES_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_PROJECT_WINDOW_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ADDRESS_LINKS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ADDRESS_PANES_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ADDRESS_CHOOSERS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ADDRESS_WINDOW_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ACTIVITIES_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_HISTORY_DIALOG_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_APP_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_TOOLBAR_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_TYPES_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_TASK_WINDOW_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_TERMIN_WINDOW_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_OFFENE_TERMINE_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ARCHIVE_BRANCHES_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ARCHIVE_ACCESS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_MAIL_SETTINGS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_DASHBOARD_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_INVOICING_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_DUNNING_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_PLACEHOLDER_FORM_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ARCHIVE_WINDOWS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_ARCHIVE_PREVIEW_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_DESIGNER_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_QUOTES_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_RECHNUNG_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_LETTERS_GADGETS(ORVANE_NUMBER_ENTRY)
    ORVANE_MAIL_COMPOSE_GADGETS(ORVANE_NUMBER_ENTRY)
};

// Not constexpr: reaching it in a constant expression stops the compilation at the duplicate.
int NumberTakenTwice(const char* first, const char* second) { return 0; }

template <std::size_t N>
constexpr bool AllNumbersDistinct(const NumberEntry (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (table[i].value == table[j].value) return NumberTakenTwice(table[i].name, table[j].name) != 0;
    return true;
}

static_assert(AllNumbersDistinct(kWindows), "two windows share a number");
static_assert(AllNumbersDistinct(kGadgets), "two gadgets share a number");

}  // namespace
