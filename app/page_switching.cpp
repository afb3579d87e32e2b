#include "app/page_switching.h"

#include <tuple>
#include <utility>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/search_window.h"
#include "archive/archive.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "widgets/block_toolbar.h"

namespace {

// A gadget keeps its position and takes the page's size less the margins.
void FitInPage(int gadget, int w, int h, int widthLess, int heightLess) {
    gui::ResizeGadget(gadget, gui::IGNORE, gui::IGNORE, w - widthLess, h - heightLess);
}

void ScaleDashboardPicture() {
    if (gDashboardBGImageNr == 0 || !gui::IsImage(gDashboardBGImageNr)) return;
    gDashboardBGCanvasWidth = gui::GadgetWidth(GAD_DASHBOARD);
    gDashboardBGCanvasHeight = gui::GadgetHeight(GAD_DASHBOARD);
    const PictureSize size =
        DashboardPictureCoverSize(gDashboardBGCanvasWidth, gDashboardBGCanvasHeight,
                                  gui::ImageWidth(gDashboardBGImageNr), gui::ImageHeight(gDashboardBGImageNr));
    // Scaled from its current pixels: the file is not read again.
    if (size.width > 0 && size.height > 0)
        gui::ResizeImage(gDashboardBGImageNr, static_cast<int>(size.width), static_cast<int>(size.height), true);
}

void LayOutPages(int W, int H) {
    const int pageHeight = H - MODULE_BAR_HEIGHT;
    auto page = [&](int container) {
        gui::ResizeGadget(container, gui::IGNORE, gui::IGNORE, W, pageHeight);
        return std::pair{gui::GadgetWidth(container), gui::GadgetHeight(container)};
    };

    auto [w, h] = page(GAD_PAGE_ADRESSEN);
    FitInPage(GAD_ADRESSE_LIST, w, h, 10, 10);

    std::tie(w, h) = page(GAD_PAGE_PROJEKTE);
    FitInPage(GAD_PROJEKT_LIST, w, h, 10, 10);

    std::tie(w, h) = page(GAD_PAGE_TERMINE);
    FitInPage(GAD_CALENDAR, w, h, 10, 10);
    FitInPage(GAD_TERMIN_LIST, w, h, 10, 10);
    DrawTerminMonth(GAD_CALENDAR);

    std::tie(w, h) = page(GAD_PAGE_AUFGABEN);
    FitInPage(GAD_AUFGABE_LIST, w, h, 10, 10);

    std::tie(w, h) = page(GAD_PAGE_DMS);
    gui::ResizeGadget(GAD_DMS_TREE, gui::IGNORE, gui::IGNORE, gui::IGNORE, h - 10);
    FitInPage(GAD_DMS_LIST, w, h, 225, 10);

    std::tie(w, h) = page(GAD_PAGE_WAREN);
    FitInPage(GAD_WARE_LIST, w, h, 10, 10);

    std::tie(w, h) = page(GAD_PAGE_RECHNUNGEN);
    FitInPage(GAD_RECHNUNG_LIST, w, h, 10, 40);
    FitInPage(GAD_EINGANGSRECHNUNG_LIST, w, h, 10, 40);

    std::tie(w, h) = page(GAD_PAGE_ANGEBOTE);
    FitInPage(GAD_ANGEBOT_LIST, w, h, 10, 10);

    page(GAD_PAGE_EINSTELLUNGEN);   // buttons and about block keep their fixed places

    // Also the help, mail and plug-in pages, so that no page keeps its old size after a size change.
    std::tie(w, h) = page(GAD_PAGE_HILFE);
    FitInPage(GAD_HELP_LIST, w, h, 10, 10);

    std::tie(w, h) = page(GAD_PAGE_MAIL);
    gui::ResizeGadget(GAD_MAIL_FOLDERS, gui::IGNORE, gui::IGNORE, gui::IGNORE, h - 40);
    FitInPage(GAD_MAIL_SPLITTER, w, h, 260, 40);
    const int previewWidth = gui::GadgetWidth(GAD_MAIL_PREVIEW);
    gui::ResizeGadget(GAD_MAIL_HEADER, gui::IGNORE, gui::IGNORE, previewWidth, gui::IGNORE);
    gui::ResizeGadget(GAD_MAIL_BODY, gui::IGNORE, gui::IGNORE, previewWidth, gui::GadgetHeight(GAD_MAIL_PREVIEW) - 45);

    // A plug-in page keeps the gadgets it was built with; only its container follows the window.
    for (const PluginData& plugin : gPluginList)
        if (plugin.pageContainer != 0) page(plugin.pageContainer);
}

}  // namespace

int ShowPage(int page) {
    if (page == gCurrentPage) return 0;
    if (gui::IsWindow(WIN_SEARCH)) {
        // gCurrentPage still names the old page, whose list becomes complete again.
        gui::SetGadgetText(GAD_SEARCH_TEXT, "");
        ApplySearchFilter();
    }
    if (gui::IsWindow(WIN_PREVIEW)) PreviewImage_ClosePopup();
    if (gCurrentPage != 0) gui::HideGadget(gCurrentPage, true);
    gui::HideGadget(page, false);
    // Paint the new page before anything else runs. Input the user gave the old page meanwhile stays
    // queued but acts on nothing: the loops pass over input to a gadget no longer shown.
    gui::FlushWindowEvents();
    gCurrentPage = page;
    return 0;
}

int ResizeMainWindow() {
    if (!gui::IsWindow(WIN_MAIN)) return 0;
    const int W = gui::WindowWidth(WIN_MAIN), H = gui::WindowHeight(WIN_MAIN);

    gui::ResizeGadget(GAD_MODULE_BAR, gui::IGNORE, gui::IGNORE, W, gui::IGNORE);
    BlockToolbar_Resize(GAD_MODULE_BAR);

    gui::ResizeGadget(GAD_DASHBOARD, gui::IGNORE, gui::IGNORE, W, H - MODULE_BAR_HEIGHT);
    ScaleDashboardPicture();
    Dashboard_Redraw(0);

    LayOutPages(W, H);
    return 0;
}
