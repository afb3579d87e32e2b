/*
 * Shows a page of the main window, marks its entry in the module bar and, for the calendar and the
 * mail page, fills the view once the page is up.
 */
#include "app/named_actions.h"

#include "activities/activities.h"
#include "app/app_operations.h"
#include "app/page_switching.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"
#include "widgets/block_toolbar.h"

namespace {


// When the page is already shown ShowPage returns at once, but the bar entry is still marked.
void SwitchTo(int page, int barEntry) {
    ShowPage(page);
    BlockToolbar_SelectItem(GAD_MODULE_BAR, barEntry);
}

}  // namespace



void RunTime_Swtich2Calendar(int64_t) {
    SwitchTo(GAD_PAGE_TERMINE, BAR_TERMINE);
    gDispatch.DrawTerminMonth(GAD_CALENDAR);
}

void RunTime_IMAP_DASHBOARD_Clicked(int64_t accountID) {
    SwitchTo(GAD_PAGE_MAIL, BAR_MAILS);
    SelectItemByData(GAD_MAIL_ACCOUNT, accountID);
    gui::SetGadgetState(GAD_MAIL_FILTER, 0);   // "Ungelesene E-Mails"
    gDispatch.OpenMailAccountView(accountID, 0, "");
}

void RunTime_Swtich2Rechnung(int64_t) { SwitchTo(GAD_PAGE_RECHNUNGEN, BAR_RECHNUNGEN); }

void RunTime_Switch2Tasks(int64_t) { SwitchTo(GAD_PAGE_AUFGABEN, BAR_AUFGABEN); }
