/*
 * Builds the main window with its module bar and pages, shows it in place of the splash window and
 * runs the event loop until the window is closed. The login comes first, because the user's rights
 * decide which bar entries and dashboard tiles there are. The pages are then built on top of one
 * another, all hidden but the dashboard, and filled with data while the window is still invisible.
 * They share one measured size in Page, and other modules reach their controls through the fixed
 * gadget numbers given here. Tiles, timers, the hot key and the process watch thread follow once
 * the window is shown.
 */
#include "app/main_window.h"

#include <initializer_list>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "addresses/address_filter.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/main_loop.h"
#include "app/named_actions.h"
#include "app/named_procedures.h"
#include "app/page_switching.h"
#include "app/plugin_host.h"
#include "app/reload.h"
#include "app/sample_data.h"
#include "app/startup.h"
#include "app/toolbar_config.h"
#include "archive/archive.h"
#include "core/column_widths.h"
#include "core/help.h"
#include "core/int_date.h"
#include "core/list_sort.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/process_watch.h"
#include "core/screenshot.h"
#include "core/settings.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "users/login.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"
#include "widgets/canvas_checkbox.h"
#include "widgets/list_edit_sort.h"

namespace {

constexpr int64_t WHITE = 0xFFFFFF;
constexpr const char* WEB_ADDRESS = "https://www.orvane.de";
constexpr const char* CONTACT_ADDRESS = "info@orvane.de";
constexpr const char* SQLITE_ADDRESS = "https://www.sqlite.org";

struct Column {
    const char* title;
    int width;
    int align = 0;   // 0 left, LISTEDIT_ALIGN_RIGHT, LISTEDIT_ALIGN_CENTER
};
constexpr int R = LISTEDIT_ALIGN_RIGHT;
constexpr int C = LISTEDIT_ALIGN_CENTER;

// A main list: report style with grid lines, full-row selection shown also without focus, single
// selection; column 0 untitled, 26 px, for the row image.
void CreateList(int number, int x, int y, int width, int height, std::initializer_list<Column> columns) {
    gui::ListIconGadget(number, x, y, width, height, "", 26,
                        gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    // Column 0 was made together with the list, so the given columns count from 1: in the address
    // list the name is column 1 and the e-mail column 4.
    int index = 1;
    for (const Column& column : columns) {
        gui::AddGadgetColumn(number, index, column.title, column.width);
        if (column.align != 0) ListEdit_SetColumnAlign(number, index, column.align);
        ++index;
    }
}

// Measured once in BuildMainWindow and passed to all page builders, so that the pages agree in
// size.
struct Page {
    int W, H;     // inner size of the main window
    int w, h;     // inner size of a page container
};

// Places the page below the module bar and makes it the parent of the gadgets created next. Each
// call needs a matching ClosePage, or the gadgets of the following page would end up inside this
// one.
void OpenPage(int number, const Page& page) {
    gui::ContainerGadget(number, 0, MODULE_BAR_HEIGHT, page.W, page.H - MODULE_BAR_HEIGHT, gui::CONT_BORDERLESS);
    gui::SetGadgetColor(number, gui::COLOR_BACK, WHITE);
    gui::OpenGadgetList(number);
}

// Leaves the page's gadget list and hides the page. As every page built this way starts hidden,
// the dashboard is the one seen first.
void ClosePage(int number) {
    gui::CloseGadgetList();
    gui::HideGadget(number, true);
}

// Colours the number the toolkit returns, not the one passed in: with gui::ANY the real number is
// known only after the call.
int WhiteText(int number, int x, int y, int width, int height, const std::string& text) {
    const int gadget = gui::TextGadget(number, x, y, width, height, text);
    gui::SetGadgetColor(gadget, gui::COLOR_BACK, WHITE);
    return gadget;
}

// Hyperlinks draw no background of their own, so the white page shows through.
int Link(int number, int x, int y, int width, int height, const std::string& text) {
    return gui::HyperLinkGadget(number, x, y, width, height, text, gui::RGB(0, 0, 0));
}

// With user management on, any dialog result other than 1 ends the program before the main window
// exists. With it off there is no dialog, and the group list is set to the fixed value "0".
void LoginGate() {
    if (gNutzerverwaltungAktiv == 1) {
        if (ShowLoginDialog() != 1) EndProgram(EXIT_CODE_OK);
    } else {
        gNutzerGruppen = "0";
    }
}

// The order of the steps matters: built-in entries, plug-in entries, the toolbar configuration,
// and the rights last, so that whatever the configuration does, a module without a right loses its
// entry.
void BuildModuleBar(const Page& page) {
    BlockToolbar_Create(GAD_MODULE_BAR, 0, 0, page.W, MODULE_BAR_HEIGHT);
    static const std::pair<int, const char*> kEntries[] = {
        {BAR_DASHBOARD, "Dashboard"}, {BAR_ADRESSEN, "Adressen"},   {BAR_PROJEKTE, "Projekte"},
        {BAR_TERMINE, "Termine"},     {BAR_AUFGABEN, "Aufgaben"},   {BAR_WAREN, "Waren"},
        {BAR_RECHNUNGEN, "Rechnungen"}, {BAR_ARCHIV, "Ablage / DMS"}, {BAR_ANGEBOTE, "Angebote"},
        {BAR_MAILS, "E-Mails"},       {BAR_EINSTELLUNGEN, "Einstellungen"}, {BAR_HILFE, "Hilfe"},
    };
    for (const auto& [id, text] : kEntries) BlockToolbar_AddItem(GAD_MODULE_BAR, id, text, 0);

    for (PluginData& plugin : gPluginList) {
        // BuildPluginPages makes the same test; keep the two alike, so that entry and page exist
        // together.
        if (plugin.barPosition <= 0) continue;
        plugin.barEntryId = BlockToolbar_AddItem(GAD_MODULE_BAR, -1, plugin.name, 0);
        // Plug-ins are placed one after another, so the position of a later one counts on the bar
        // as the earlier ones left it.
        BlockToolbar_MoveItem(GAD_MODULE_BAR, plugin.barEntryId, plugin.barPosition);
    }

    ApplyToolbarConfig(GAD_MODULE_BAR);

    // Read-only access keeps the entry; the pages of removed entries are still built.
    static const std::pair<int64_t, int> kRights[] = {
        {RECHT_ADRESSEN, BAR_ADRESSEN},   {RECHT_PROJEKTE, BAR_PROJEKTE},     {RECHT_TERMINE, BAR_TERMINE},
        {RECHT_AUFGABEN, BAR_AUFGABEN},   {RECHT_WAREN, BAR_WAREN},           {RECHT_RECHNUNGEN, BAR_RECHNUNGEN},
        {RECHT_ARCHIV, BAR_ARCHIV},       {RECHT_EINSTELLUNGEN, BAR_EINSTELLUNGEN},
        {RECHT_ANGEBOTE, BAR_ANGEBOTE},   {RECHT_MAILS, BAR_MAILS},
    };
    // Only a right of 0 takes the entry away. Dashboard and help have no row in the table, so
    // rights do not remove them.
    for (const auto& [module, id] : kRights)
        if (CheckRecht(module, 0, 0) == 0) BlockToolbar_RemoveItem(GAD_MODULE_BAR, id);
}

// The canvas is itself the page: it has no container and is not hidden. It accepts private drags
// of type 1 from within the program, not files.
void BuildDashboardCanvas(const Page& page) {
    gui::CanvasGadget(GAD_DASHBOARD, 0, MODULE_BAR_HEIGHT, page.W, page.H - MODULE_BAR_HEIGHT, gui::CANVAS_KEYBOARD);
    if (!gDashboardBGImage.empty()) Dashboard_LoadBackground();
    gui::EnableGadgetDrop(GAD_DASHBOARD, gui::DROP_PRIVATE, gui::DRAG_MOVE, 1);
}

// Builds each page between OpenPage and ClosePage. AddDatenfeldColumns comes after CreateList,
// because the list must exist before it can take more columns; the archive, quotation and incoming
// invoice lists get none. The header registration names the sort function of a list, and for the
// addresses also the function that opens the filter.
void BuildListPages(const Page& p) {
    const int w = p.w, h = p.h;

    OpenPage(GAD_PAGE_ADRESSEN, p);
    CreateList(GAD_ADRESSE_LIST, 5, 5, w - 10, h - 10,
               {{"Name", 260}, {"Anschrift", 240}, {"Typ", 140}, {"E-Mail", 200}});
    AddDatenfeldColumns(GAD_ADRESSE_LIST, DFREF_ADRESSEN);
    ListHeader_Register(GAD_ADRESSE_LIST, SortAdressList, AddressFilter_Open);
    // Without this no file drop is reported for the list. HandleDrop in the main loop imports the
    // files for the address in the row under the mouse.
    gui::EnableGadgetDrop(GAD_ADRESSE_LIST, gui::DROP_FILES, gui::DRAG_MOVE);
    ClosePage(GAD_PAGE_ADRESSEN);

    OpenPage(GAD_PAGE_PROJEKTE, p);
    CreateList(GAD_PROJEKT_LIST, 5, 5, w - 10, h - 10,
               {{"Name", 260}, {"Typ", 140}, {"Status", 120}, {"Projekt-Beginn", 120}});
    AddDatenfeldColumns(GAD_PROJEKT_LIST, DFREF_PROJEKTE);
    ListHeader_Register(GAD_PROJEKT_LIST, SortProjektList, nullptr);
    gui::EnableGadgetDrop(GAD_PROJEKT_LIST, gui::DROP_FILES, gui::DRAG_MOVE);
    ClosePage(GAD_PAGE_PROJEKTE);

    OpenPage(GAD_PAGE_TERMINE, p);
    gui::CanvasGadget(GAD_CALENDAR, 5, 5, w - 10, h - 10, gui::CANVAS_KEYBOARD);
    // Calendar and list take the same area. The list is hidden below, so the page starts with the
    // calendar.
    CreateList(GAD_TERMIN_LIST, 5, 5, w - 10, h - 10,
               {{"Von", 140}, {"Bis", 140}, {"Betreff", 200}, {"Ort", 140}, {"Adresse", 200}, {"Projekt", 200}});
    gui::HideGadget(GAD_TERMIN_LIST, true);
    AddDatenfeldColumns(GAD_TERMIN_LIST, DFREF_TERMINE);
    ClosePage(GAD_PAGE_TERMINE);

    OpenPage(GAD_PAGE_AUFGABEN, p);
    CreateList(GAD_AUFGABE_LIST, 5, 5, w - 10, h - 10,
               {{"Betreff", 300}, {"Status", 100}, {"Fällig am", 120}, {"Adresse", 225}, {"Projekt", 225}});
    AddDatenfeldColumns(GAD_AUFGABE_LIST, DFREF_AUFGABEN);
    ListHeader_Register(GAD_AUFGABE_LIST, SortAufgabenList, nullptr);
    ClosePage(GAD_PAGE_AUFGABEN);

    OpenPage(GAD_PAGE_DMS, p);
    gui::TreeGadget(GAD_DMS_TREE, 5, 5, 200, h - 10, gui::TREE_ALWAYS_SHOW_SELECTION);
    // The tree ends at 205, and 10 pixels stay free before the list. With w = 1000 the list is 775
    // wide and runs from 215 to 990.
    CreateList(GAD_DMS_LIST, 215, 5, w - 225, h - 10,
               {{"Datei-Name", 225}, {"Adresse", 225}, {"Projekt", 225}, {"Dokumententyp", 120},
                {"Größe", 125, R}, {"Datum", 150, R}});
    gui::EnableGadgetDrop(GAD_DMS_LIST, gui::DROP_FILES, gui::DRAG_COPY);
    ListHeader_Register(GAD_DMS_LIST, SortDokumentList, nullptr);
    ClosePage(GAD_PAGE_DMS);

    OpenPage(GAD_PAGE_WAREN, p);
    CreateList(GAD_WARE_LIST, 5, 5, w - 10, h - 10,
               {{"Bezeichnung", 260}, {"Menge", 80}, {"Netto", 100, R}, {"MwSt", 100, R}, {"Brutto", 100, R},
                {"Beschreibung", 300}});
    AddDatenfeldColumns(GAD_WARE_LIST, DFREF_WAREN);
    ListHeader_Register(GAD_WARE_LIST, SortWareList, nullptr);
    ClosePage(GAD_PAGE_WAREN);

    OpenPage(GAD_PAGE_RECHNUNGEN, p);
    // The check marks fit the lists below: outgoing invoices are on and their list is visible,
    // incoming ones are off and theirs starts hidden in the same place.
    CanvasCheckbox_Create(GAD_RECHNUNG_AUSGANG, 31, 7, 200, 20, "Ausgangsrechnungen", 1);
    CanvasCheckbox_Create(GAD_RECHNUNG_EINGANG, 250, 7, 200, 20, "Eingangsrechnungen", 0);
    gui::ComboBoxGadget(GAD_RECHNUNG_PERIOD, 470, 7, 200, 20);
    // The number is stored as item data and tells the period independently of the row: "Alle" is
    // row 4 but carries 0, "Benutzerdefiniert" is row 5 and carries -1.
    static const std::pair<const char*, int> kPeriods[] = {
        {"Letzter Monat", 1}, {"Letzten 3 Monate", 2}, {"Letzten 6 Monate", 3},
        {"Letzten 12 Monate", 4}, {"Alle", 0}, {"Benutzerdefiniert", -1},
    };
    for (const auto& [text, data] : kPeriods) {
        const int item = gui::AddGadgetItem(GAD_RECHNUNG_PERIOD, -1, text);
        gui::SetGadgetItemData(GAD_RECHNUNG_PERIOD, item, data);
    }
    // Selects by row, not by item data: row 0 is the last month. Another order of the table would
    // change the period chosen at the start.
    gui::SetGadgetState(GAD_RECHNUNG_PERIOD, 0);
    gui::ButtonGadget(GAD_EUER_BUTTON, 720, 7, 200, 20, "EÜR erstellen");
    // Starts at 35 to clear the controls above; the height h - 40 leaves the same 5 pixels at the
    // bottom as on the other pages.
    CreateList(GAD_RECHNUNG_LIST, 5, 35, w - 10, h - 40,
               {{"Rechnungs-Nr.", 140}, {"Datum", 120}, {"Adresse", 260}, {"Netto", 100, R}, {"MwSt", 100, R},
                {"Brutto", 100, R}, {"Positionen", 100, C}, {"Projekt", 220}, {"Status", 100}});
    AddDatenfeldColumns(GAD_RECHNUNG_LIST, DFREF_RECHNUNGEN);
    ListHeader_Register(GAD_RECHNUNG_LIST, SortRechnungList, nullptr);
    CreateList(GAD_EINGANGSRECHNUNG_LIST, 5, 35, w - 10, h - 40,
               {{"Rechnungs-Nr.", 140}, {"Datum", 100}, {"Bezeichnung", 180}, {"Netto", 100, R}, {"MwSt", 100, R},
                {"Brutto", 100, R}, {"Adresse", 200}, {"Projekt", 220}, {"Dauerrechnung", 160}});
    gui::HideGadget(GAD_EINGANGSRECHNUNG_LIST, true);
    ClosePage(GAD_PAGE_RECHNUNGEN);

    OpenPage(GAD_PAGE_ANGEBOTE, p);
    CreateList(GAD_ANGEBOT_LIST, 5, 5, w - 10, h - 10,
               {{"Nummer", 80}, {"Bezeichnung", 220}, {"Datum", 100}, {"Adresse", 200}, {"Projekt", 200},
                {"Netto", 90, R}, {"MwSt", 90, R}, {"Brutto", 90, R}, {"Positionen", 80, C}, {"Status", 120}});
    ListHeader_Register(GAD_ANGEBOT_LIST, SortAngebotList, nullptr);
    ClosePage(GAD_PAGE_ANGEBOTE);
}

void BuildSettingsPage(const Page& p) {
    OpenPage(GAD_PAGE_EINSTELLUNGEN, p);
    // The middle value is the top edge. Buttons of a group are 30 apart, and a step of 50 starts a
    // new group, as from 5 to 55 and from 115 to 165.
    static const std::tuple<int, int, const char*> kButtons[] = {
        {GAD_BTN_EINSTELLUNGEN, 5, "Einstellungen"},
        {GAD_BTN_ADRESS_TYPEN, 55, "Adress-Typen"},
        {GAD_BTN_ADRLINK_TYPEN, 85, "Adr-Verknpf.-Typen"},
        {GAD_BTN_MARKIERUNGEN, 115, "Adr-Markierungs-Felder"},
        {GAD_BTN_VERLAUF_TYPEN, 165, "Aktivitäts-Typen"},
        {GAD_BTN_AUFGABEN_STATUS, 195, "Aufgaben Status"},
        {GAD_BTN_NUTZER, 225, "Benutzer Verwaltung"},
        {GAD_BTN_DATENFELDER, 255, "Eigene Felder definieren"},
        {GAD_BTN_DOKUMENT_TYPEN, 285, "Dokumenten Typen"},
        {GAD_BTN_MAIL_ACCOUNTS, 315, "E-Mail Accounts"},
        {GAD_BTN_PROJEKT_TYPEN, 345, "Projekt-Typen"},
        {GAD_BTN_TABELLEN_VORLAGEN, 375, "(Word) Tabellen Vorlagen"},
        {GAD_BTN_MAHNSTUFEN, 405, "Mahnstufen"},
        {GAD_BTN_ZAEHLER, 435, "Zähler"},
        {GAD_BTN_AKTIONEN, 465, "Aktionen zuweisen"},
    };
    for (const auto& [number, y, text] : kButtons) gui::ButtonGadget(number, 5, y, 150, 25, text);

    // The size is the one in which LoadEmbeddedImages draws this image, so it appears unscaled.
    gui::ImageGadget(gui::ANY, 200, 5, 188, 61, IMG_ABOUT_LOGO);
    WhiteText(gui::ANY, 200, 70, 200, 15, "ORVANE CRM");
    // The version stands here as plain text and again in app/images.cpp for the splash picture; a
    // new version needs both changed.
    WhiteText(gui::ANY, 200, 90, 400, 15, "Version: 2.20 - Build: 80");
    WhiteText(gui::ANY, 200, 110, 400, 15, MakerNotice());
    WhiteText(gui::ANY, 200, 150, 100, 15, "Internet:");
    // The links have fixed numbers, unlike the texts around them, so that a click can be told
    // apart by its gadget.
    Link(GAD_LINK_WEB, 300, 150, 300, 15, WEB_ADDRESS);
    WhiteText(gui::ANY, 200, 170, 100, 15, "Kontakt:");
    Link(GAD_LINK_KONTAKT, 300, 170, 300, 15, CONTACT_ADDRESS);
    WhiteText(gui::ANY, 200, 210, 400, 40,
              std::string("ORVANE nutzt SQLite als Datenbank-Manager.\nMehr Informationen über SQLite unter: ") +
                  SQLITE_ADDRESS);
    ClosePage(GAD_PAGE_EINSTELLUNGEN);
}

void BuildHelpPage(const Page& p) {
    OpenPage(GAD_PAGE_HILFE, p);
    CreateList(GAD_HELP_LIST, 5, 5, p.w - 10, p.h - 10, {{"Titel", 300}, {"Beschreibung", 700}});
    Help_FillList();
    ClosePage(GAD_PAGE_HILFE);
}

void BuildMailPage(const Page& p) {
    const int w = p.w, h = p.h;
    OpenPage(GAD_PAGE_MAIL, p);
    WhiteText(gui::ANY, 5, 9, 100, 15, "Account:");
    gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 105, 7, 200, 20);
    gui::ButtonImageGadget(GAD_MAIL_REFRESH, 310, 7, 20, 20, IMG_REFRESH);
    gui::GadgetToolTip(GAD_MAIL_REFRESH, "Postfach aktualisieren");
    FillMailPageAccounts();
    WhiteText(gui::ANY, 350, 9, 100, 15, "Anzeige:");
    gui::ComboBoxGadget(GAD_MAIL_FILTER, 450, 7, 200, 20);
    gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Ungelesene E-Mails");
    gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Alle E-Mails");
    // Row 1 is "Alle E-Mails", so mails already read are shown from the start.
    gui::SetGadgetState(GAD_MAIL_FILTER, 1);
    gui::CanvasGadget(GAD_MAIL_PROGRESS, 670, 7, 200, 20);
    gui::CanvasGadget(GAD_MAIL_FOLDERS, 5, 35, 245, h - 40, gui::CANVAS_KEYBOARD);
    CreateList(GAD_MAIL_LIST, 255, 35, w - 260, h - 40,
               {{"", 10}, {"Absender", 260}, {"Betreff", 300}, {"Datum", 150}, {"Adresse", 180}});
    ListHeader_Register(GAD_MAIL_LIST, SortMailList, nullptr);
    // Position and height are only starting values; the splitter made further down arranges the
    // preview together with the list.
    gui::ContainerGadget(GAD_MAIL_PREVIEW, 0, 0, w - 260, 340, gui::CONT_FLAT);
    gui::OpenGadgetList(GAD_MAIL_PREVIEW);
    gui::CanvasGadget(GAD_MAIL_HEADER, 0, 0, w - 260, 45, gui::CANVAS_KEYBOARD);
    gui::HtmlGadget(GAD_MAIL_BODY, 0, 45, gui::GadgetWidth(GAD_MAIL_PREVIEW), 100);
    // Returns to the page's own gadget list, so that the splitter becomes a child of the page and
    // not of the preview.
    gui::CloseGadgetList();
    // Made after the list and the preview, because it takes over two gadgets that must already
    // exist.
    gui::SplitterGadget(GAD_MAIL_SPLITTER, 255, 35, w - 260, h - 40, GAD_MAIL_LIST, GAD_MAIL_PREVIEW,
                        gui::SPLIT_SEPARATOR);
    // Only now does the preview have the size the splitter gave it, so the body is fitted here:
    // full width, and the height below the 45 pixel header. A preview 340 high leaves 295. IGNORE
    // keeps the position.
    gui::ResizeGadget(GAD_MAIL_BODY, gui::IGNORE, gui::IGNORE, gui::GadgetWidth(GAD_MAIL_PREVIEW),
                      gui::GadgetHeight(GAD_MAIL_PREVIEW) - 45);
    DrawMailHeader(GAD_MAIL_HEADER, 0, 0);
    ClosePage(GAD_PAGE_MAIL);
}

// The page contents come from the plug-in host with the plug-in's library.
void BuildPluginPages(const Page& p) {
    for (PluginData& plugin : gPluginList) {
        if (plugin.barPosition <= 0) continue;
        // The toolkit picks the number, which is kept in the plug-in's record as the only
        // reference to this page.
        plugin.pageContainer =
            gui::ContainerGadget(gui::ANY, 0, MODULE_BAR_HEIGHT, p.W, p.H - MODULE_BAR_HEIGHT, gui::CONT_BORDERLESS);
        gui::OpenGadgetList(plugin.pageContainer);
        // The library is asked for a page of the container's actual size, read back from the
        // gadget.
        plugin.description = PluginPageDescription(plugin, gui::GadgetWidth(plugin.pageContainer),
                                                   gui::GadgetHeight(plugin.pageContainer));
        // An empty description leaves a blank page. ClosePage still has to follow, as the gadget
        // list was opened above.
        if (!plugin.description.empty()) BuildPluginPage(plugin);
        ClosePage(plugin.pageContainer);
    }
}

// Creates the window once, invisible and owned by WIN_MAIN. Its events are bound straight to the
// filter functions, since MainLoopPass has no case for closing this window: each change of the
// text calls AddressFilter_OnChange, and the close button calls AddressFilter_Close.
void BuildAddressFilterWindow() {
    gui::OpenWindow(WIN_ADDRESS_FILTER, 10, 20, 200, 30, "Filter",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_INVISIBLE, WIN_MAIN);
    gui::StringGadget(GAD_FILTER_TEXT, 5, 5, 190, 20, "");
    gui::BindGadgetEvent(GAD_FILTER_TEXT, AddressFilter_OnChange, gui::ET_CHANGE);
    gui::BindEvent(gui::EVENT_CLOSE_WINDOW, AddressFilter_Close, WIN_ADDRESS_FILTER);
}

// Measures from gSplashStart, so the time spent on loading counts. If the minimum were 2000 ms and
// loading took 1500, about 500 would remain; after a longer load only one delay of 5 ms is added.
// The wait runs inside RunKeepingWindowsDrawn, so that open windows are still painted meanwhile.
void WaitForSplashMinimum() {
    gui::RunKeepingWindowsDrawn([] {
        do {
            clk::Delay(5);
        } while (clk::ElapsedMs() <= gSplashStart + SPLASH_MINIMUM_MS);
    });
}

// Takes year, month and day from a single reading of the clock, so that they cannot fall on two
// sides of midnight.
int64_t Today() {
    const int64_t now = clk::Now();
    return mIntDate_Make(clk::Year(now), clk::Month(now), clk::Day(now));
}

}  // namespace

// Adds a module's tile only when the user's right to it is not 0. The first argument of each call
// is the key that ties the settings to their tile, so a renamed tile needs the new name in all of
// its calls.
void RegisterDashboardTiles() {
    if (CheckRecht(RECHT_AUFGABEN, 0, 0) != 0) {
        Dashboard_AddSqlItem("Aufgaben",
                             "SELECT * FROM Termine WHERE isAufgabe=1 AND aufgabeStatus=0 ORDER BY datum_bis DESC;", "betreff", 0);
        Dashboard_SetItemTitle("Aufgaben", "offene Aufgaben");
        Dashboard_SetItemIcon("Aufgaben", IMG_LIST);
        // The action is found by its text name, which the compiler cannot check, unlike a function
        // passed directly as in the appointments tile.
        Dashboard_SetItemAction("Aufgaben", FindNamedProcedure("RunTime_Switch2Tasks()"));
        Dashboard_SetItemPainter("Aufgaben", PaintAufgabenTile);
    }
    if (CheckRecht(RECHT_TERMINE, 0, 0) != 0) {
        // Today is bound at each reload, so that a program running past midnight counts the new day.
        Dashboard_AddSqlItem("Termine",
                             "SELECT * FROM Termine WHERE isAufgabe=0 AND datum_von<=? AND aufgabeStatus=0 "
                             "ORDER BY datum_von ASC;",
                             "betreff", 1);
        // Supplies the single ? of the query. Because the query compares with <=, open
        // appointments that began on earlier days are found too.
        Dashboard_SetItemSqlParams("Termine", [] { return DbParams{Today()}; });
        Dashboard_SetItemTitle("Termine", "Termine heute");
        Dashboard_SetItemColor("Termine", gui::RGB(255, 149, 149));
        Dashboard_SetItemIcon("Termine", IMG_CALENDAR);
        Dashboard_SetItemAction("Termine", ShowOffeneTermine);
        Dashboard_SetItemPainter("Termine", PaintTermineTile);
    }
    if (CheckRecht(RECHT_RECHNUNGEN, 0, 0) != 0) {
        Dashboard_AddSqlItem("Rechnungen", "SELECT * FROM Rechnungen WHERE status=0 ORDER BY re_datum ASC;", "renr", 1);
        Dashboard_SetItemTitle("Rechnungen", "offene Rechnungen");
        Dashboard_SetItemColor("Rechnungen", gui::RGB(255, 149, 149));
        Dashboard_SetItemIcon("Rechnungen", IMG_DOCUMENT);
        Dashboard_SetItemAction("Rechnungen", FindNamedProcedure("RunTime_Swtich2Rechnung()"));
        Dashboard_SetItemPainter("Rechnungen", PaintRechnungTile);
    }
    // This tile has no query and is added without a rights check, so every user gets it.
    Dashboard_AddItem("Schreiben verfassen", 0);
    Dashboard_SetItemPainter("Schreiben verfassen", Dashboard_PaintSchreibenTile);
    Dashboard_SetItemAction("Schreiben verfassen", Dashboard_OnSchreibenClick);
    RegisterMailTiles(RunTime_IMAP_DASHBOARD_Clicked);
    // Loaded after all tiles have been added, so that the layout meets the complete set; the
    // redraw then shows the result.
    Dashboard_LoadLayout();
    Dashboard_Redraw(0);
}

namespace {

// The position is left to the centring flag. The window closes on Escape or through its close
// event in MainLoopPass, and it belongs to WIN_MAIN.
void OpenHintWindow() {
    gui::OpenWindow(WIN_HINT, gui::IGNORE, gui::IGNORE, 800, 600, "Hinweis zur Bedienung",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, WIN_MAIN);
    gui::CloseWindowOnEscape(WIN_HINT);
    gui::ImageGadget(gui::ANY, 0, 0, 800, 600, IMG_HINT);
}

}  // namespace

// The year is read at each call, but the settings page keeps the text it got when it was built.
std::string MakerNotice() {
    return "© " + std::to_string(clk::Year(clk::Now())) + " ORVANE Software. Alle Rechte vorbehalten.";
}

void BuildMainWindow() {
    LoginGate();

    // Made for the mail page's web view from the start: maximising makes its native window at once.
    gui::OpenWindow(WIN_MAIN, gui::IGNORE, gui::IGNORE, MAIN_WINDOW_WIDTH, MAIN_WINDOW_HEIGHT, MAIN_WINDOW_TITLE,
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_MINIMIZE_GADGET | gui::WF_MAXIMIZE_GADGET |
                        gui::WF_MAXIMIZE | gui::WF_INVISIBLE | gui::WF_WEB_VIEW);
    Page page;
    // Read back from the window instead of using the constants, because it opens maximised and its
    // inner size then depends on the screen.
    page.W = gui::WindowWidth(WIN_MAIN);
    page.H = gui::WindowHeight(WIN_MAIN);
    page.w = page.W;
    page.h = page.H - MODULE_BAR_HEIGHT;

    BuildModuleBar(page);
    BuildDashboardCanvas(page);
    BuildListPages(page);
    BuildSettingsPage(page);
    BuildHelpPage(page);
    BuildMailPage(page);
    BuildPluginPages(page);
    BuildAddressFilterWindow();

    // Needs all lists to exist. It runs while the window is invisible, so the filling is not seen
    // and its time counts towards the splash minimum.
    ReloadAllData();

    WaitForSplashMinimum();
    gui::HideWindow(WIN_MAIN, false);
    gui::SetWindowState(WIN_MAIN, gui::WS_MAXIMIZE);
    // Closed only after the main window is visible, so that no gap shows between the two. The test
    // covers a start without a splash window.
    if (gui::IsWindow(WIN_SPLASH)) gui::CloseWindow(WIN_SPLASH);
    gui::FlushWindowEvents();

    RegisterDashboardTiles();
    gCurrentPage = GAD_DASHBOARD;
    // Bound only now, so that size changes during building do not call ResizeMainWindow on
    // unfinished pages.
    gui::BindEvent(gui::EVENT_SIZE_WINDOW, [] { ResizeMainWindow(); }, WIN_MAIN);
    // Comes after all lists are built, as it replaces the widths they were created with.
    // RunMainEventLoop saves the widths when it ends.
    ApplyColumnWidths();
    // Looks at the addresses as they were loaded, so it must stay before the sample data is
    // created. A list with a single address still brings up the hint.
    if (gAdressList.size() <= 1) OpenHintWindow();
    gDispatch.CreateSampleData();

    // HandleTimer removes this timer at its first tick, so the check starts once, 30 seconds after
    // this point. The process watch timer below is not removed there and ticks every second.
    gui::AddWindowTimer(WIN_MAIN, TIMER_UPDATE_CHECK, 30000);
    gui::AddWindowTimer(WIN_MAIN, TIMER_PROCESS_WATCH, 1000);
    // Ctrl+2 takes a screenshot; RunMainEventLoop releases the key again at the end.
    gui::RegisterHotKey(HOTKEY_SCREENSHOT, gui::MOD_CONTROL, gui::VK_2);
    // Serves the hot key while a modal window is open and the main loop does not receive it. It
    // passes a fixed size of 1920 x 1030, whereas the main loop takes the whole screen.
    gui::SetModalHotKeyHandler([](int) { SaveScreenshot(0, 0, 1920, 1030); });
    // Assigning to a std::thread that is still joinable calls std::terminate, so a thread already
    // started is left alone.
    if (!gProcessWatchThread.joinable()) gProcessWatchThread = std::thread(ProcessWatch_Thread, 12);
}

// Returns only after WIN_MAIN has been closed; the loop closes it itself after saving the column
// widths.
void RunMainWindow() {
    BuildMainWindow();
    RunMainEventLoop();
}
