/*
 * Starts the application over a test database and checks first what the start leaves behind, then
 * what BuildMainWindow makes of it. The start fills the fixed tables and opens the splash window
 * and the database; the build replaces the splash with the main window, loads the records and
 * fills bar, pages and lists. The two steps share global state such as gDB and gNutzerRechte, so
 * whatever a build is to see must be stored before BuildMainWindow runs. A second build within a
 * test follows a CloseMainWindow. One fixture keeps the sample records of a first start, the other
 * suppresses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "app/app_operations.h"
#include "app/entry.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "core/column_widths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/process_watch.h"
#include "core/settings.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "started_app.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"
#include "widgets/canvas_checkbox.h"

namespace {

// Reads the IDs in the order of the bar's entries, so that a comparison covers the order as well
// as the set.
std::vector<int64_t> BarEntryIds() {
    std::vector<BlockToolbarItemInfo> items;
    BlockToolbar_GetItems(GAD_MODULE_BAR, items);
    std::vector<int64_t> ids;
    for (const BlockToolbarItemInfo& item : items) ids.push_back(item.itemID);
    return ids;
}

using InitAppTest = StartedAppTest;
// These look at the main window over an empty database; the samples of a first start have a test of
// their own.
class MainWindowTest : public StartedAppTest {
protected:
    // The stub goes in before the base fixture runs, so neither the start nor a later build can
    // write sample records. Tests that count addresses or rows rely on this.
    void SetUp() override {
        gDispatch.CreateSampleData = [] { return 0; };
        StartedAppTest::SetUp();
    }
    // The real function comes back from kDispatch only after the base class has cleaned up.
    // Without this line the stub would stay in gDispatch, and the test of the first start would
    // find no samples.
    void TearDown() override {
        StartedAppTest::TearDown();
        gDispatch.CreateSampleData = kDispatch.CreateSampleData;
    }
};

}  // namespace

// Calls nothing itself: the fixture's SetUp has already run the start, and the test reads the
// state before any main window is built.
TEST_F(InitAppTest, FixedTablesFontsAndSplash) {
    std::vector<std::pair<std::string, std::string>> links;
    // The entries are copied into pairs because those compare and print as a whole, order
    // included.
    for (const TableLabelData& entry : gVerlaufLinkTables) links.emplace_back(entry.label, entry.table);
    const std::vector<std::pair<std::string, std::string>> expectedLinks = {
        {"Adressen", "Kunden"}, {"Dokumente", "Dok_Archiv"}, {"Projekte", "Projekte"}, {"Termine", "Termine"}};
    EXPECT_EQ(links, expectedLinks);

    // This must stop the test on a mismatch, since the loop below reads four elements by index.
    ASSERT_EQ(gProjektStatusList.size(), 4u);
    const char* states[] = {"in Bearbeitung", "Konzeption", "Abschluß", "Beendet"};
    for (size_t i = 0; i < 4; ++i) {
        // The IDs count from 1 while the list counts from 0: entry 0, \"in Bearbeitung\", has ID 1
        // and entry 3, \"Beendet\", has ID 4.
        EXPECT_EQ(gProjektStatusList[i].id, static_cast<int64_t>(i + 1));
        EXPECT_EQ(gProjektStatusList[i].text, states[i]);
    }
    EXPECT_EQ(gRowColors[0], gui::RGB(255, 255, 255));
    EXPECT_EQ(gRowColors[1], gui::RGB(245, 245, 255));
    // Slot 0 stays empty so that a month's number is its index: 3 gives \"März\" without
    // subtracting one.
    EXPECT_EQ(gMonthNames[0], "");
    EXPECT_EQ(gMonthNames[1], "Januar");
    EXPECT_EQ(gMonthNames[3], "März");
    EXPECT_EQ(gMonthNames[12], "Dezember");

    // The period is held as a number in the form year, month, day, so 20240517 is the same 17 May
    // 2024 that gCalendarDate holds as a date with a time. From and to are equal, a period of one
    // day.
    EXPECT_EQ(gPeriodFrom, 20240517);
    EXPECT_EQ(gPeriodTo, 20240517);
    EXPECT_EQ(gCalendarDate, clk::MakeDate(2024, 5, 17, 10, 0, 0));
    EXPECT_EQ(gCalendarView, CALENDAR_VIEW_MONTH);
    // As an index starts at 0, -1 stands for no dragged item.
    EXPECT_EQ(gDashboardDragIndex, -1);
    for (int column : {gAdresseSortColumn, gProjektSortColumn, gAufgabeSortColumn, gRechnungSortColumn, gWareSortColumn})
        EXPECT_EQ(column, 1);

    // The loop depends on the font numbers running without a gap from FONT_8 to FONT_20_BOLD; a
    // font numbered outside this range is not checked.
    for (int font = FONT_8; font <= FONT_20_BOLD; ++font) EXPECT_TRUE(gui::IsFont(font)) << font;

    ASSERT_TRUE(gui::IsWindow(WIN_SPLASH));
    EXPECT_EQ(gui::GetWindowTitle(WIN_SPLASH), "OrVaNe Laden");
    EXPECT_EQ(gui::WindowWidth(WIN_SPLASH), gui::ImageWidth(IMG_SPLASH));
    EXPECT_EQ(gui::WindowHeight(WIN_SPLASH), gui::ImageHeight(IMG_SPLASH));
    EXPECT_EQ(gSplashStart, 100000);
    // The start alone does not create the main window; that is left to BuildMainWindow.
    EXPECT_FALSE(gui::IsWindow(WIN_MAIN));
    EXPECT_NE(gDB, 0);
}

TEST_F(MainWindowTest, WindowModuleBarAndSplash) {
    // The library keeps the last misuse in one place. Clearing it here keeps anything from the
    // start out of the check, which then speaks for the build alone.
    gui::ClearLastMisuse();
    BuildMainWindow();
    EXPECT_EQ(gui::LastMisuse(), "") << "every gadget, image and window the build uses exists";
    ASSERT_TRUE(gui::IsWindow(WIN_MAIN));
    EXPECT_EQ(gui::GetWindowTitle(WIN_MAIN), "ORVANE Customer Relationship Management - Version: 2.20");
    EXPECT_FALSE(gui::IsWindowHidden(WIN_MAIN));
    EXPECT_EQ(gui::GetWindowState(WIN_MAIN), gui::WS_MAXIMIZE);
    EXPECT_FALSE(gui::IsWindow(WIN_SPLASH));
    // The splash has to stay for a minimum time, so the build may not end before it is over: with
    // gSplashStart at 100000 the clock must be past 100000 + SPLASH_MINIMUM_MS.
    EXPECT_GT(clk::ElapsedMs(), gSplashStart + SPLASH_MINIMUM_MS);
    EXPECT_EQ(gCurrentPage, GAD_DASHBOARD);
    EXPECT_EQ(gNutzerGruppen, "0");

    std::vector<BlockToolbarItemInfo> items;
    BlockToolbar_GetItems(GAD_MODULE_BAR, items);
    // The order counts here, as the vectors are compared element by element. These are the twelve
    // entries of a user whose rights remove none.
    const std::vector<std::pair<int64_t, std::string>> expected = {
        {BAR_DASHBOARD, "Dashboard"}, {BAR_ADRESSEN, "Adressen"},     {BAR_PROJEKTE, "Projekte"},
        {BAR_TERMINE, "Termine"},     {BAR_AUFGABEN, "Aufgaben"},     {BAR_WAREN, "Waren"},
        {BAR_RECHNUNGEN, "Rechnungen"}, {BAR_ARCHIV, "Ablage / DMS"}, {BAR_ANGEBOTE, "Angebote"},
        {BAR_MAILS, "E-Mails"},       {BAR_EINSTELLUNGEN, "Einstellungen"}, {BAR_HILFE, "Hilfe"},
    };
    std::vector<std::pair<int64_t, std::string>> actual;
    for (const BlockToolbarItemInfo& item : items) actual.emplace_back(item.itemID, item.text);
    EXPECT_EQ(actual, expected);
    const BlockToolbarData* bar = BlockToolbar_Find(GAD_MODULE_BAR);
    ASSERT_NE(bar, nullptr);
    // The first entry is the dashboard, so the bar's selection agrees with gCurrentPage checked
    // above.
    EXPECT_EQ(bar->items.front().selected, 1);
    EXPECT_EQ(gui::GadgetHeight(GAD_MODULE_BAR), MODULE_BAR_HEIGHT);

    // The dashboard shows; every page lies below the bar, hidden, as large as the dashboard (the
    // window's size at creation; the layout after a size change is the resize handler's).
    EXPECT_FALSE(gui::IsGadgetHidden(GAD_DASHBOARD));
    // The width is taken from the bar and not written as a number, because the window is maximized
    // and its size depends on the display.
    const int W = gui::GadgetWidth(GAD_MODULE_BAR);
    EXPECT_EQ(gui::GadgetWidth(GAD_DASHBOARD), W);
    EXPECT_EQ(gui::GadgetY(GAD_DASHBOARD), MODULE_BAR_HEIGHT);
    for (int page : {GAD_PAGE_ADRESSEN, GAD_PAGE_PROJEKTE, GAD_PAGE_TERMINE, GAD_PAGE_AUFGABEN, GAD_PAGE_DMS,
                     GAD_PAGE_WAREN, GAD_PAGE_RECHNUNGEN, GAD_PAGE_ANGEBOTE, GAD_PAGE_EINSTELLUNGEN,
                     GAD_PAGE_HILFE, GAD_PAGE_MAIL}) {
        EXPECT_TRUE(gui::IsGadgetHidden(page)) << page;
        EXPECT_EQ(gui::GadgetX(page), 0) << page;
        EXPECT_EQ(gui::GadgetY(page), MODULE_BAR_HEIGHT) << page;
        EXPECT_EQ(gui::GadgetWidth(page), W) << page;
        EXPECT_EQ(gui::GadgetHeight(page), gui::GadgetHeight(GAD_DASHBOARD)) << page;
        EXPECT_EQ(gui::GetGadgetColor(page, gui::COLOR_BACK), 0xFFFFFF) << page;
    }
    // Two lists share a page with another view and begin hidden: the appointment list behind the
    // month view, the list of incoming invoices behind that of the outgoing ones.
    EXPECT_TRUE(gui::IsGadgetHidden(GAD_TERMIN_LIST));
    EXPECT_TRUE(gui::IsGadgetHidden(GAD_EINGANGSRECHNUNG_LIST));

    // The filter window exists invisibly; with no address the usage hint opens.
    ASSERT_TRUE(gui::IsWindow(WIN_ADDRESS_FILTER));
    EXPECT_TRUE(gui::IsWindowHidden(WIN_ADDRESS_FILTER));
    EXPECT_EQ(gui::GetWindowTitle(WIN_ADDRESS_FILTER), "Filter");
    EXPECT_TRUE(gui::IsGadget(GAD_FILTER_TEXT));
    ASSERT_TRUE(gui::IsWindow(WIN_HINT));
    EXPECT_EQ(gui::GetWindowTitle(WIN_HINT), "Hinweis zur Bedienung");
    EXPECT_EQ(gui::ParentWindow(WIN_HINT), WIN_MAIN);
}

TEST_F(MainWindowTest, ListColumnsWidthsAndAlignments) {
    BuildMainWindow();
    // The alignment defaults to left, so the tables below name it only for right-aligned and
    // centred columns.
    struct Col {
        std::string title;
        int width;
        int align = gui::ALIGN_LEFT;
    };
    constexpr int R = gui::ALIGN_RIGHT, C = gui::ALIGN_CENTER;
    // Column 0 is left out of the tables because it is the same in each list, untitled and 26
    // wide; the loop checks it separately.
    struct ListCase {
        int list;
        std::vector<Col> columns;   // from column 1
    };
    const ListCase cases[] = {
        {GAD_ADRESSE_LIST, {{"Name", 260}, {"Anschrift", 240}, {"Typ", 140}, {"E-Mail", 200}}},
        {GAD_PROJEKT_LIST, {{"Name", 260}, {"Typ", 140}, {"Status", 120}, {"Projekt-Beginn", 120}}},
        {GAD_TERMIN_LIST,
         {{"Von", 140}, {"Bis", 140}, {"Betreff", 200}, {"Ort", 140}, {"Adresse", 200}, {"Projekt", 200}}},
        {GAD_AUFGABE_LIST, {{"Betreff", 300}, {"Status", 100}, {"Fällig am", 120}, {"Adresse", 225}, {"Projekt", 225}}},
        {GAD_DMS_LIST,
         {{"Datei-Name", 225}, {"Adresse", 225}, {"Projekt", 225}, {"Dokumententyp", 120}, {"Größe", 125, R},
          {"Datum", 150, R}}},
        {GAD_WARE_LIST,
         {{"Bezeichnung", 260}, {"Menge", 80}, {"Netto", 100, R}, {"MwSt", 100, R}, {"Brutto", 100, R},
          {"Beschreibung", 300}}},
        {GAD_RECHNUNG_LIST,
         {{"Rechnungs-Nr.", 140}, {"Datum", 120}, {"Adresse", 260}, {"Netto", 100, R}, {"MwSt", 100, R},
          {"Brutto", 100, R}, {"Positionen", 100, C}, {"Projekt", 220}, {"Status", 100}}},
        {GAD_EINGANGSRECHNUNG_LIST,
         {{"Rechnungs-Nr.", 140}, {"Datum", 100}, {"Bezeichnung", 180}, {"Netto", 100, R}, {"MwSt", 100, R},
          {"Brutto", 100, R}, {"Adresse", 200}, {"Projekt", 220}, {"Dauerrechnung", 160}}},
        {GAD_ANGEBOT_LIST,
         {{"Nummer", 80}, {"Bezeichnung", 220}, {"Datum", 100}, {"Adresse", 200}, {"Projekt", 200}, {"Netto", 90, R},
          {"MwSt", 90, R}, {"Brutto", 90, R}, {"Positionen", 80, C}, {"Status", 120}}},
        {GAD_HELP_LIST, {{"Titel", 300}, {"Beschreibung", 700}}},
        {GAD_MAIL_LIST, {{"", 10}, {"Absender", 260}, {"Betreff", 300}, {"Datum", 150}, {"Adresse", 180}}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE("list " + std::to_string(c.list));
        ASSERT_EQ(gui::GadgetKindOf(c.list), gui::GK_LIST_ICON);
        // The added 1 is column 0: the address list names four columns here and must have five.
        // This stops the test before a column that does not exist is read.
        ASSERT_EQ(gui::CountGadgetColumns(c.list), static_cast<int>(c.columns.size()) + 1);
        EXPECT_EQ(gui::GetColumnTitle(c.list, 0), "");
        EXPECT_EQ(gui::GetColumnWidth(c.list, 0), 26);
        for (size_t i = 0; i < c.columns.size(); ++i) {
            // Entry 0 of the table describes column 1, so the index is shifted by one.
            const int column = static_cast<int>(i) + 1;
            EXPECT_EQ(gui::GetColumnTitle(c.list, column), c.columns[i].title) << column;
            EXPECT_EQ(gui::GetColumnWidth(c.list, column), c.columns[i].width) << column;
            EXPECT_EQ(gui::GetColumnAlign(c.list, column), c.columns[i].align) << column;
        }
        // An empty database fills no row; the help list shows the seven manuals.
        EXPECT_EQ(gui::CountGadgetItems(c.list), c.list == GAD_HELP_LIST ? 7 : 0);
    }

    // Geometry inside the pages (w, h: the page's size).
    const int w = gui::GadgetWidth(GAD_PAGE_ADRESSEN), h = gui::GadgetHeight(GAD_PAGE_ADRESSEN);
    // Expected positions are relative to the page. Those that depend on the window's size are
    // written in w and h, so they hold for any display.
    struct Rect {
        int gadget, x, y, width, height;
    };
    // The parts side by side must not overlap: the document tree covers 5 to 205 and its list
    // begins at 215; the mail folders cover 5 to 250 and the splitter begins at 255, ending at 255
    // + w - 260 = w - 5, the same right margin as the address list.
    const Rect rects[] = {
        {GAD_ADRESSE_LIST, 5, 5, w - 10, h - 10}, {GAD_DMS_TREE, 5, 5, 200, h - 10},
        {GAD_DMS_LIST, 215, 5, w - 225, h - 10},  {GAD_RECHNUNG_LIST, 5, 35, w - 10, h - 40},
        {GAD_RECHNUNG_AUSGANG, 31, 7, 200, 20},   {GAD_RECHNUNG_EINGANG, 250, 7, 200, 20},
        {GAD_MAIL_FOLDERS, 5, 35, 245, h - 40},   {GAD_MAIL_SPLITTER, 255, 35, w - 260, h - 40},
    };
    for (const Rect& r : rects) {
        EXPECT_EQ(gui::GadgetX(r.gadget), r.x) << r.gadget;
        EXPECT_EQ(gui::GadgetY(r.gadget), r.y) << r.gadget;
        EXPECT_EQ(gui::GadgetWidth(r.gadget), r.width) << r.gadget;
        EXPECT_EQ(gui::GadgetHeight(r.gadget), r.height) << r.gadget;
    }
}

TEST_F(MainWindowTest, InvoiceMailAndSettingsControls) {
    // The page offers the accounts as stored.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO mail_accounts (ID, name, isActive) VALUES (1, 'Büro', 0), (2, 'Chef', 1), "
                               "(3, 'Team', 1);"));
    // The links decide who sees an account: 2 belongs to user 7 alone, 3 to users 3 and 0, and 1
    // has no link. The rows must be stored before the build, which fills the account box from
    // them.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO LinkTbl_MailAccountUserID (mailAccountID, userID) VALUES (2, 7), (3, 3), "
                               "(3, 0);"));
    BuildMainWindow();

    // The outgoing invoices are the default, which fits the hidden list of incoming ones.
    EXPECT_EQ(CanvasCheckbox_GetState(GAD_RECHNUNG_AUSGANG), 1);
    EXPECT_EQ(CanvasCheckbox_GetState(GAD_RECHNUNG_EINGANG), 0);
    // The item data and not the row tells the period: 1 to 4 are the fixed spans, 0 stands for all
    // and -1 for a range of the user's own.
    const std::pair<std::string, int64_t> periods[] = {{"Letzter Monat", 1},     {"Letzten 3 Monate", 2},
                                                       {"Letzten 6 Monate", 3},  {"Letzten 12 Monate", 4},
                                                       {"Alle", 0},              {"Benutzerdefiniert", -1}};
    ASSERT_EQ(gui::CountGadgetItems(GAD_RECHNUNG_PERIOD), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(gui::GetGadgetItemText(GAD_RECHNUNG_PERIOD, i), periods[i].first);
        EXPECT_EQ(gui::GetGadgetItemData(GAD_RECHNUNG_PERIOD, i), periods[i].second);
    }
    // State is a row number, so 0 means \"Letzter Monat\", whose data is 1. It is not the data
    // value 0 of \"Alle\".
    EXPECT_EQ(gui::GetGadgetState(GAD_RECHNUNG_PERIOD), 0);
    EXPECT_EQ(gui::GetGadgetText(GAD_EUER_BUTTON), "EÜR erstellen");

    // User 0: the unlinked account (inactive as it is) and the one linked to user 0.
    ASSERT_EQ(gui::CountGadgetItems(GAD_MAIL_ACCOUNT), 2);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_MAIL_ACCOUNT, 0), "Büro");
    EXPECT_EQ(gui::GetGadgetItemData(GAD_MAIL_ACCOUNT, 0), 1);
    // Account 2 is missing between the two rows, so row 1 carries ID 3. Row and account ID must
    // not be mixed up.
    EXPECT_EQ(gui::GetGadgetItemData(GAD_MAIL_ACCOUNT, 1), 3);
    // No account is chosen after the build; -1 is the state of a combo box without a selection.
    EXPECT_EQ(gui::GetGadgetState(GAD_MAIL_ACCOUNT), -1);
    ASSERT_EQ(gui::CountGadgetItems(GAD_MAIL_FILTER), 2);
    EXPECT_EQ(gui::GetGadgetItemText(GAD_MAIL_FILTER, 0), "Ungelesene E-Mails");
    // The second row is preselected, so the page does not begin with the unread mails alone.
    EXPECT_EQ(gui::GetGadgetState(GAD_MAIL_FILTER), 1);
    EXPECT_EQ(gui::GadgetKindOf(GAD_MAIL_BODY), gui::GK_HTML);
    EXPECT_EQ(gui::GadgetWidth(GAD_MAIL_BODY), gui::GadgetWidth(GAD_MAIL_PREVIEW));

    const std::pair<int, std::string> buttons[] = {
        {GAD_BTN_EINSTELLUNGEN, "Einstellungen"},        {GAD_BTN_ADRESS_TYPEN, "Adress-Typen"},
        {GAD_BTN_ADRLINK_TYPEN, "Adr-Verknpf.-Typen"},   {GAD_BTN_MARKIERUNGEN, "Adr-Markierungs-Felder"},
        {GAD_BTN_VERLAUF_TYPEN, "Aktivitäts-Typen"},     {GAD_BTN_AUFGABEN_STATUS, "Aufgaben Status"},
        {GAD_BTN_NUTZER, "Benutzer Verwaltung"},         {GAD_BTN_DATENFELDER, "Eigene Felder definieren"},
        {GAD_BTN_DOKUMENT_TYPEN, "Dokumenten Typen"},    {GAD_BTN_MAIL_ACCOUNTS, "E-Mail Accounts"},
        {GAD_BTN_PROJEKT_TYPEN, "Projekt-Typen"},        {GAD_BTN_TABELLEN_VORLAGEN, "(Word) Tabellen Vorlagen"},
        {GAD_BTN_MAHNSTUFEN, "Mahnstufen"},              {GAD_BTN_ZAEHLER, "Zähler"},
        {GAD_BTN_AKTIONEN, "Aktionen zuweisen"},
    };
    // One position per button, in the same order as the table above. The usual step is 30, a
    // height of 25 and a gap of 5; the two steps of 50, from 5 to 55 and from 115 to 165, set the
    // buttons apart in groups. A new button needs an entry in both arrays.
    const int ys[] = {5, 55, 85, 115, 165, 195, 225, 255, 285, 315, 345, 375, 405, 435, 465};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        const int gadget = buttons[i].first;
        EXPECT_EQ(gui::GetGadgetText(gadget), buttons[i].second);
        EXPECT_EQ(gui::GadgetX(gadget), 5);
        EXPECT_EQ(gui::GadgetY(gadget), ys[i]) << buttons[i].second;
        EXPECT_EQ(gui::GadgetWidth(gadget), 150);
        EXPECT_EQ(gui::GadgetHeight(gadget), 25);
    }
    EXPECT_EQ(gui::GadgetKindOf(GAD_LINK_WEB), gui::GK_HYPERLINK);
    EXPECT_EQ(gui::GadgetKindOf(GAD_LINK_KONTAKT), gui::GK_HYPERLINK);
    EXPECT_NE(MakerNotice().find("2024"), std::string::npos);
}

// The entries of modules without any right leave the bar; read-only access keeps them.
TEST_F(MainWindowTest, RightsRemoveModuleBarEntries) {
    // One round of the test: the letter put at the invoice module's place and whether the bar then
    // lists the module.
    struct Case {
        const char* what;
        char invoiceRight;   // position 7 of the rights string
        bool listed;
    };
    const Case cases[] = {{"no right", '-', false}, {"read only", 'r', true}, {"full", 'x', true}};
    for (const Case& c : cases) {
        gNutzerID = 5;
        gNutzerRechte = std::string(19, 'x');
        // The right's number counts from 1 and the string from 0, so right 7 is the character at
        // index 6. The other 18 stay 'x', which ties a change in the bar to this one right.
        gNutzerRechte[RECHT_RECHNUNGEN - 1] = c.invoiceRight;
        BuildMainWindow();
        const std::vector<int64_t> ids = BarEntryIds();
        const bool listed = std::find(ids.begin(), ids.end(), BAR_RECHNUNGEN) != ids.end();
        EXPECT_EQ(listed, c.listed) << c.what;
        // The full bar has twelve entries; exactly one may go. The count catches a right that
        // takes another module's entry with it.
        EXPECT_EQ(ids.size(), c.listed ? 12u : 11u) << c.what;
        EXPECT_TRUE(gui::IsGadget(GAD_RECHNUNG_LIST)) << "the page is built all the same";
        // The bar is put together during the build, so the next round needs a new window for its
        // rights to show.
        CloseMainWindow();
    }

    // With no right at all, what remains are the entries that depend on none: dashboard and help.
    // The settings entry goes too.
    gNutzerRechte = std::string(19, '-');
    BuildMainWindow();
    EXPECT_EQ(BarEntryIds(), (std::vector<int64_t>{BAR_DASHBOARD, BAR_HILFE}));
}

// Runs on the fixture that leaves CreateSampleData in place, over an empty database. The first
// build therefore shows one address, and the second must not add to the samples.
TEST_F(InitAppTest, AFirstStartShowsTheSampleRecordsAndTemplate) {
    BuildMainWindow();
    ASSERT_EQ(gAdressList.size(), 1u);
    EXPECT_EQ(gui::CountGadgetItems(GAD_ADRESSE_LIST), 1);
    EXPECT_EQ(gAdressList[0].kundennr, "000001");
    EXPECT_EQ(IsVorlage(1, 1), 1);
    CloseMainWindow();
    // The next start finds an address and writes nothing more.
    BuildMainWindow();
    // The start value -1 cannot be a count, so a query without a row fails the comparison instead
    // of passing for 0.
    int64_t types = -1;
    ASSERT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM Kunden_Typ;"));
    if (DB_NextRow(gDB)) types = DB_GetInt(gDB, 0);
    // The query is finished before the check, so that it does not stay open on gDB when the test
    // ends.
    DB_Finish(gDB);
    // Samples written a second time would raise this number above the three types of the first
    // start.
    EXPECT_EQ(types, 3);
}

// Tries both sides of the limit: the hint opens with 0 and with 1 address, and stays away with 2.
TEST_F(MainWindowTest, HintWindowOnlyForAtMostOneAddress) {
    for (size_t count : {0u, 1u, 2u}) {
        // The rounds share one database, so the customers of the round before must go first.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Kunden;"));
        for (size_t i = 0; i < count; ++i)
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (name) VALUES (?);", {"Kunde " + std::to_string(i)}));
        BuildMainWindow();
        // Checked before the hint, since a list that failed to load would look like few addresses
        // and open the hint for the wrong reason.
        ASSERT_EQ(gAdressList.size(), count) << "the start-up loads the addresses";
        EXPECT_EQ(gui::IsWindow(WIN_HINT), count <= 1) << count;
        CloseMainWindow();
    }
}

// Plays a whole restart within one process: change the widths, save, close windows and databases,
// then start and build again. A width that only survived in a gadget would be lost with the
// window, so the values at the end must come from what was saved.
TEST_F(MainWindowTest, ChangedColumnWidthSurvivesARestart) {
    BuildMainWindow();
    gui::SetColumnWidth(GAD_ADRESSE_LIST, 2, 333);
    gui::SetColumnWidth(GAD_DMS_LIST, 5, 77);
    gui::SetColumnWidth(GAD_TERMIN_LIST, 0, 90);   // column 0 keeps its width
    // Saved while the lists still exist, before the window that holds them is closed.
    SaveColumnWidths();
    CloseMainWindow();
    // The build normally closes the splash already, hence the call that accepts a missing window.
    // Window and databases must be gone because InitApp opens both anew.
    CloseIfOpen(WIN_SPLASH);
    CloseDatabases();

    InitApp();   // reads the file again
    BuildMainWindow();
    EXPECT_EQ(gui::GetColumnWidth(GAD_ADRESSE_LIST, 2), 333);
    // A column that was not touched keeps its built-in width of 260, so saving one column does not
    // shift its neighbours.
    EXPECT_EQ(gui::GetColumnWidth(GAD_ADRESSE_LIST, 1), 260);
    EXPECT_EQ(gui::GetColumnWidth(GAD_DMS_LIST, 5), 77);
    // The 90 set above is not taken over: column 0 is back at 26.
    EXPECT_EQ(gui::GetColumnWidth(GAD_TERMIN_LIST, 0), 26);
}
