/*
 * Runs the small search window: each change of its field passes the cleaned text to the filter of
 * the page currently shown. The filters sit in a map keyed by page, so a page takes part simply by
 * having an entry there. Closing runs the filter once more with an empty text, which is why the
 * field has to outlive that step.
 */
#include "app/search_window.h"


#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "app/globals.h"
#include "archive/archive.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "invoicing/invoicing.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"

namespace {

std::map<int, PageFilter> RealFilters() {
    // A new map is made on each call, so a reset also drops entries that were added.
    return {
        {GAD_PAGE_ADRESSEN, FilterAdressList},     {GAD_PAGE_PROJEKTE, FilterProjektList},
        {GAD_PAGE_AUFGABEN, FilterAufgabenList},   {GAD_PAGE_WAREN, FilterWareList},
        {GAD_PAGE_RECHNUNGEN, FilterRechnungList}, {GAD_PAGE_DMS, FilterDokumentList},
        {GAD_PAGE_MAIL, FilterMailList},           {GAD_PAGE_ANGEBOTE, FilterAngebotList},
    };
}


}  // namespace

std::map<int, PageFilter> gPageFilters = RealFilters();

void ResetPageFilters() { gPageFilters = RealFilters(); }

int OpenSearchWindow() {
    if (gui::IsWindow(WIN_SEARCH)) return 0;
    // With a main window 1200 wide, x is 900 and the 280 wide window ends at 1180.
    gui::OpenWindow(WIN_SEARCH, gui::WindowWidth(WIN_MAIN) - 300, 50, 280, 30, "Suchen",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL, WIN_MAIN);
    gui::StringGadget(GAD_SEARCH_TEXT, 5, 5, 270, 20, "");
    gui::SetActiveGadget(GAD_SEARCH_TEXT);
    gui::BindGadgetEvent(GAD_SEARCH_TEXT, [] { ApplySearchFilter(); }, gui::ET_CHANGE);
    return 0;
}

int CloseSearchWindow() {
    if (!gui::IsWindow(WIN_SEARCH)) return 0;
    // The field is emptied and the filter run while the gadget still exists, since the filter text
    // is read from it.
    gui::SetGadgetText(GAD_SEARCH_TEXT, "");
    ApplySearchFilter();
    gui::UnbindGadgetEvent(GAD_SEARCH_TEXT);
    gui::CloseWindow(WIN_SEARCH);
    return 0;
}

int ApplySearchFilter() {
    const auto filter = gPageFilters.find(gCurrentPage);
    // A missing page and an entry holding an empty function are treated alike; calling an empty
    // std::function would throw.
    if (filter == gPageFilters.end() || !filter->second) return 0;
    filter->second(LowerText(TrimSpaces(gui::GetGadgetText(GAD_SEARCH_TEXT))));
    return 1;
}
