// Page switching and the layout of the built main window after a size change.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "activities/dashboard.h"
#include "activities/termine.h"
#include "app/globals.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/page_switching.h"
#include "app/search_window.h"
#include "core/db.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/gadgets_task_window.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "dispatch_recorder.h"
#include "gui_input.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_menu.h"
#include "started_app.h"
#include "users/datenfelder.h"
#include "widgets/block_toolbar.h"

namespace {

// Drives the built main window with Qt mouse events, posted gadget events and menu choices, and
// checks which page shows, where its gadgets lie and whether a gadget was misused. Posted events
// and menu choices take effect when the main loop handles them, so the tests call RunMainLoop
// before they look at the result; it stops when no event is pending, or after 200 passes so that a
// queue that keeps refilling cannot hang the test. Record windows run a loop of their own, so
// their clicks are handed over as steps that DriveModalSteps works through while the opening
// action is still under way. The page, the filters, the dashboard picture and the field lists are
// global, and the fixtures clean up what their tests put there.
void RunMainLoop() {
    for (int pass = 0; pass < 200 && gui::HasPendingEvent(); ++pass) MainLoopPass(5);
}

// Mouse input at a point of a gadget's widget, as the user gives it.
void MouseAt(QWidget* widget, QPointF at, std::initializer_list<QEvent::Type> types, Qt::MouseButton button) {
    for (QEvent::Type type : types) {
        // Qt reports in a release event the buttons still held, so the released one is left out; a
        // press and a double click include their own button.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack.
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Qt delivers the second press of a double click as MouseButtonDblClick, which is why the sequence
// has one plain press but two releases.
void DoubleClickAt(QWidget* widget, QPointF at) {
    MouseAt(widget, at,
            {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
             QEvent::MouseButtonRelease},
            Qt::LeftButton);
}

const int kPages[] = {GAD_PAGE_ADRESSEN, GAD_PAGE_PROJEKTE, GAD_PAGE_TERMINE,       GAD_PAGE_AUFGABEN,
                      GAD_PAGE_DMS,      GAD_PAGE_WAREN,    GAD_PAGE_RECHNUNGEN,    GAD_PAGE_ANGEBOTE,
                      GAD_PAGE_EINSTELLUNGEN, GAD_PAGE_HILFE, GAD_PAGE_MAIL};

// The main window built in a fresh data folder, as the program builds it.
class PageSwitchingTest : public StartedAppTest {
protected:
    void SetUp() override {
        StartedAppTest::SetUp();
        if (HasFatalFailure()) return;
        BuildMainWindow();
    }
    void TearDown() override {
        RestoreSubsystems();
        // A filter can hold references to local variables of the test that set it, as the one for
        // the address page below does, so none may stay for the next test.
        ResetPageFilters();
        if (gDashboardBGImageNr != 0) gui::FreeImage(gDashboardBGImageNr);
        // The number is set to 0 with the image gone, so the next test neither draws nor frees it
        // again.
        gDashboardBGImageNr = 0;
        gPluginList.clear();
        StartedAppTest::TearDown();
    }
};

TEST_F(PageSwitchingTest, ResizeLaysOutEveryPageAndItsLists) {
    // The size before the change, kept to prove that the window really changed; otherwise the
    // checks below could pass on a layout nobody touched.
    const int builtWidth = gui::GadgetWidth(GAD_PAGE_HILFE), builtHeight = gui::GadgetHeight(GAD_PAGE_HILFE);
    gui::SetWindowState(WIN_MAIN, gui::WS_NORMAL);
    gui::ResizeWindow(WIN_MAIN, gui::IGNORE, gui::IGNORE, 900, 560);
    gui::FlushWindowEvents();   // the bound size handler runs
    ResizeMainWindow();         // whatever size the window system settled on
    const int W = gui::WindowWidth(WIN_MAIN), H = gui::WindowHeight(WIN_MAIN);
    // The pages start below the module bar, so a window height of 560 leaves them 560 -
    // MODULE_BAR_HEIGHT.
    const int w = W, h = H - MODULE_BAR_HEIGHT;
    ASSERT_TRUE(w != builtWidth || h != builtHeight) << "the window size must have changed";

    EXPECT_EQ(gui::GadgetWidth(GAD_MODULE_BAR), W);
    EXPECT_EQ(gui::GadgetWidth(GAD_DASHBOARD), W);
    EXPECT_EQ(gui::GadgetHeight(GAD_DASHBOARD), h);
    for (int page : kPages) {
        EXPECT_EQ(gui::GadgetX(page), 0) << page;
        EXPECT_EQ(gui::GadgetY(page), MODULE_BAR_HEIGHT) << page;
        EXPECT_EQ(gui::GadgetWidth(page), w) << page;
        EXPECT_EQ(gui::GadgetHeight(page), h) << page;
    }
    struct Rect {
        int gadget, x, y, width, height;
    };
    // Positions count from the page's own corner, and most gadgets keep 5 free at each edge, hence
    // w - 10 and h - 10. A list that starts at 35 gets h - 40, so it still ends at h - 5. The mail
    // splitter starts at 255, 5 after the folders end at 250, and with w - 260 it ends at w - 5.
    const Rect rects[] = {
        {GAD_ADRESSE_LIST, 5, 5, w - 10, h - 10},   {GAD_PROJEKT_LIST, 5, 5, w - 10, h - 10},
        {GAD_CALENDAR, 5, 5, w - 10, h - 10},       {GAD_TERMIN_LIST, 5, 5, w - 10, h - 10},
        {GAD_AUFGABE_LIST, 5, 5, w - 10, h - 10},   {GAD_DMS_TREE, 5, 5, 200, h - 10},
        {GAD_DMS_LIST, 215, 5, w - 225, h - 10},    {GAD_WARE_LIST, 5, 5, w - 10, h - 10},
        {GAD_RECHNUNG_LIST, 5, 35, w - 10, h - 40}, {GAD_EINGANGSRECHNUNG_LIST, 5, 35, w - 10, h - 40},
        {GAD_ANGEBOT_LIST, 5, 5, w - 10, h - 10},   {GAD_HELP_LIST, 5, 5, w - 10, h - 10},
        {GAD_MAIL_FOLDERS, 5, 35, 245, h - 40},     {GAD_MAIL_SPLITTER, 255, 35, w - 260, h - 40},
        {GAD_BTN_EINSTELLUNGEN, 5, 5, 150, 25},
    };
    for (const Rect& r : rects) {
        EXPECT_EQ(gui::GadgetX(r.gadget), r.x) << r.gadget;
        EXPECT_EQ(gui::GadgetY(r.gadget), r.y) << r.gadget;
        EXPECT_EQ(gui::GadgetWidth(r.gadget), r.width) << r.gadget;
        EXPECT_EQ(gui::GadgetHeight(r.gadget), r.height) << r.gadget;
    }
}

TEST_F(PageSwitchingTest, PluginPagesFollowTheWindowSize) {
    PluginData plugin;
    // Built at 100 by 100, so the sizes checked below have to come from ResizeMainWindow.
    plugin.pageContainer = gui::ContainerGadget(gui::ANY, 0, MODULE_BAR_HEIGHT, 100, 100, gui::CONT_BORDERLESS);
    gui::UseGadgetList(WIN_MAIN);
    gPluginList.push_back(plugin);
    ResizeMainWindow();
    // The list holds a copy of plugin, but both carry the same gadget number, so the local one can
    // be asked.
    EXPECT_EQ(gui::GadgetWidth(plugin.pageContainer), gui::WindowWidth(WIN_MAIN));
    EXPECT_EQ(gui::GadgetHeight(plugin.pageContainer), gui::WindowHeight(WIN_MAIN) - MODULE_BAR_HEIGHT);
}

TEST(DashboardPictureTest, CoverSizeKeepsTheAspectAndCoversTheCanvas) {
    struct Case {
        int64_t canvasW, canvasH, picW, picH, expectW, expectH;
    };
    // In each case the deciding side becomes the canvas side plus 100, and the other follows from
    // the picture's aspect. Case one: 574 + 100 = 674 high, 674 * 1000 / 500 = 1348 wide. Case
    // two: 900 + 100 = 1000 wide, 1000 * 674 / 1348 = 500 high.
    const Case cases[] = {
        {1180, 574, 1000, 500, 1348, 674},   // the height decides
        {900, 674, 1348, 674, 1000, 500},    // the width decides
        {100, 100, 200, 200, 200, 200},      // dw = dh: the height decides
    };
    for (const Case& c : cases) {
        const PictureSize size = DashboardPictureCoverSize(c.canvasW, c.canvasH, c.picW, c.picH);
        EXPECT_EQ(size.width, c.expectW) << c.canvasW;
        EXPECT_EQ(size.height, c.expectH) << c.canvasW;
    }
    EXPECT_EQ(DashboardPictureCoverSize(100, 100, 0, 50).width, 0) << "no picture, no size";
}

TEST_F(PageSwitchingTest, ResizeScalesTheDashboardPicture) {
    gDashboardBGImageNr = gui::CreateImage(gui::ANY, 1000, 500);
    ResizeMainWindow();
    const int cw = gui::GadgetWidth(GAD_DASHBOARD), ch = gui::GadgetHeight(GAD_DASHBOARD);
    EXPECT_EQ(gDashboardBGCanvasWidth, cw);
    EXPECT_EQ(gDashboardBGCanvasHeight, ch);
    // Worked out from the 1000 by 500 source and the canvas as it came out, so the test holds for
    // whatever window size the system granted.
    const PictureSize expected = DashboardPictureCoverSize(cw, ch, 1000, 500);
    EXPECT_EQ(gui::ImageWidth(gDashboardBGImageNr), expected.width);
    EXPECT_EQ(gui::ImageHeight(gDashboardBGImageNr), expected.height);
}

TEST_F(PageSwitchingTest, ShowPageSwitchesAndEmptiesTheSearchOfTheOldPage) {
    std::vector<std::pair<int, std::string>> filtered;   // page shown, text
    gPageFilters[GAD_PAGE_ADRESSEN] = [&](const std::string& text) {
        // Notes the page shown at the moment of the call, which tells later whether the filter ran
        // before or after the switch.
        filtered.emplace_back(gCurrentPage, text);
        return 1;
    };
    ShowPage(GAD_PAGE_ADRESSEN);
    EXPECT_EQ(gCurrentPage, GAD_PAGE_ADRESSEN);
    EXPECT_TRUE(gui::IsGadgetHidden(GAD_DASHBOARD));
    EXPECT_FALSE(gui::IsGadgetHidden(GAD_PAGE_ADRESSEN));

    OpenSearchWindow();
    gui::SetGadgetText(GAD_SEARCH_TEXT, "müller");
    // Opening the search and setting its text may already have called the filter; from here on
    // only the calls of ShowPage count.
    filtered.clear();
    ShowPage(GAD_PAGE_ADRESSEN);   // already shown: nothing changes
    EXPECT_EQ(gui::GetGadgetText(GAD_SEARCH_TEXT), "müller");
    EXPECT_TRUE(filtered.empty());

    ShowPage(GAD_PAGE_PROJEKTE);
    EXPECT_EQ(gCurrentPage, GAD_PAGE_PROJEKTE);
    EXPECT_TRUE(gui::IsGadgetHidden(GAD_PAGE_ADRESSEN));
    EXPECT_FALSE(gui::IsGadgetHidden(GAD_PAGE_PROJEKTE));
    ASSERT_TRUE(gui::IsWindow(WIN_SEARCH)) << "the search window stays open";
    EXPECT_EQ(gui::GetGadgetText(GAD_SEARCH_TEXT), "");
    ASSERT_FALSE(filtered.empty());
    // The first call must have an empty text and still see the address page as the current one:
    // the old page's search is emptied before gCurrentPage changes.
    EXPECT_EQ(filtered.front(), std::make_pair(GAD_PAGE_ADRESSEN, std::string()))
        << "the old page's list is complete again";
}

// A double click into the address list while the click on "Termine" waits in the queue was given to
// the page that is left: once Termine is shown, it opens no address.
TEST_F(PageSwitchingTest, InputGivenToThePageLeftActsOnNothing) {
    ShowPage(GAD_PAGE_ADRESSEN);
    // Static, so the lambda below can count without a capture. It is set to 0 on its own line
    // because a static keeps its value when the test is repeated in one process.
    static int opened;
    opened = 0;
    gDispatch.EditAdresse = [](int64_t) { return ++opened, 0; };
    auto* list = qobject_cast<QAbstractItemView*>(WidgetOf(GAD_ADRESSE_LIST));
    ASSERT_NE(list, nullptr);
    // An item view receives its mouse input through the viewport, so the events go there and not
    // to the list widget itself.
    auto doubleClick = [viewport = list->viewport()] { DoubleClickAt(viewport, QPointF(20, 20)); };
    doubleClick();
    RunMainLoop();
    // The counter-check: without it, the unchanged count at the end could just mean that the
    // double click hits nothing.
    ASSERT_EQ(opened, 1) << "a double click on the shown page opens an address";

    // The page change only waits in the queue here. The double click is sent before the loop runs,
    // so it still reaches the address list, and both are then handled in one go.
    gui::PostEvent(gui::EVENT_GADGET, WIN_MAIN, BAR_TERMINE, gui::ET_LEFT_CLICK);
    doubleClick();
    RunMainLoop();
    EXPECT_EQ(gCurrentPage, GAD_PAGE_TERMINE);
    // Still the 1 from the double click before the switch.
    EXPECT_EQ(opened, 1);
}

// The Termine page used as a user uses it (the page shown, clicks, the wheel and double clicks on the
// calendar in its views, its popup, a new appointment opened and left) asks no gadget for what it
// lacks and closes no gadget list it did not open.
TEST_F(PageSwitchingTest, UsingTheTerminePageMisusesNoGadget) {
    QWidget* canvas = WidgetOf(GAD_CALENDAR);
    ASSERT_NE(canvas, nullptr);
    const QPointF middle(canvas->width() / 2, canvas->height() / 2);
    auto click = [&](Qt::MouseButton button) {
        MouseAt(canvas, middle, {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}, button);
        RunMainLoop();
    };
    auto wheel = [canvas](int notches) {
        const QPointF at(canvas->width() / 2, canvas->height() / 2);
        // 120 units of angle delta are one notch of a usual wheel, so wheel(-1) sends -120. The
        // pixel delta stays empty, as with a plain mouse.
        QWheelEvent event(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &event);
    };
    auto chooseView = [&](int view) {
        click(Qt::RightButton);
        // A failed ASSERT leaves only this lambda; the test itself goes on with the next step.
        ASSERT_EQ(gui::LastDisplayedMenu(), POPUP_TERMINE);
        EXPECT_TRUE(gui::ChooseMenuItem(POPUP_TERMINE, view));
        RunMainLoop();
    };
    // The count is compared with its value from here, so misuse during the start or the build is
    // not charged to the page.
    const int misuseBefore = gui::MisuseCount();

    gui::PostEvent(gui::EVENT_GADGET, WIN_MAIN, BAR_TERMINE, gui::ET_LEFT_CLICK);
    RunMainLoop();
    ASSERT_EQ(gCurrentPage, GAD_PAGE_TERMINE);
    click(Qt::LeftButton);
    // One notch each way with no loop pass between them: the RunMainLoop below handles whatever
    // both have queued.
    wheel(-1);
    wheel(1);
    RunMainLoop();
    for (int view : {MENU_ANSICHT_WOCHE, MENU_ANSICHT_MONAT}) {
        chooseView(view);
        // A double click on a day opens a new appointment there, which is left again.
        DriveModalSteps(
            [&] {
                DoubleClickAt(canvas, middle);
                // The double click opens the window from within this call, and the window's own
                // loop keeps it from returning until the steps below have closed it.
                RunMainLoop();
            },
            {InWindow(WIN_TERMIN, "Neuer Termin", 1, [] { ClickGadget(WIN_TERMIN, GAD_TERMIN_TAB_FELDER); }),
             InWindow(WIN_TERMIN, "Neuer Termin", 1, [] { ClickGadget(WIN_TERMIN, GAD_TERMIN_ABBRECHEN); })},
            [] {
                // Closes the window if a step has left it open, since its loop would otherwise
                // keep the test waiting.
                if (gui::IsWindow(WIN_TERMIN)) CloseBox(WIN_TERMIN);
            });
        RunMainLoop();
    }
    chooseView(MENU_ANSICHT_LISTE);
    ClickGadget(WIN_MAIN, GAD_TERMIN_LIST, gui::ET_RIGHT_CLICK);
    RunMainLoop();
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_TERMINE) << "the list view has the same popup";
    EXPECT_TRUE(gui::ChooseMenuItem(POPUP_TERMINE, MENU_ANSICHT_MONAT));
    RunMainLoop();
    EXPECT_EQ(gui::MisuseCount(), misuseBefore) << gui::LastMisuse();
}

// The program started on a user's data: own fields (a text and a date each) for appointments, tasks and
// goods, an appointment on the day shown, a task and goods, all with values, stored before the main
// window is built and loads them.
class PagesInUseTest : public PageSwitchingTest {
protected:
    void SetUp() override {
        // Calls the base of the base on purpose: PageSwitchingTest::SetUp would build the main
        // window before the data is stored.
        StartedAppTest::SetUp();
        if (HasFatalFailure()) return;
        StoreUsersData();
        // The ASSERTs in StoreUsersData return only from there, so a failed insert has to be
        // caught here before the window is built.
        if (HasFatalFailure()) return;
        BuildMainWindow();
    }
    void TearDown() override {
        PageSwitchingTest::TearDown();
        gDatenfeldDefList.clear();
        gDatenfeldWertList.clear();
        FindDatenfeldWert(0, 0);   // drops the value index of this test's values
        gDatenfeldRefUsed.fill(0);
    }

    static void StoreUsersData() {
        // Each turn adds two definitions, so appointments get 1 and 2, tasks 3 and 4, goods 5 and
        // 6; the values stored below rely on this order.
        for (int64_t kind : {DFREF_TERMINE, DFREF_AUFGABEN, DFREF_WAREN})
            ASSERT_TRUE(DB_Update(gDB,
                                  "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) "
                                  "VALUES ('Raum', ?, ?, 1, ''), ('Nachfassen', ?, ?, 2, '');",
                                  {kind, int64_t{DFTYP_TEXT}, kind, int64_t{DFTYP_DATUM}}));
        // Appointments and tasks share this table and differ in isAufgabe, so the task is record 2
        // here. Dates are numbers such as 20240517 for 17 May 2024, and times such as 1000 for
        // 10:00.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Termine (ID, betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, "
                                   "uhrzeit_bis, isAufgabe, aufgabeStatus, kundenID, projID) VALUES "
                                   "(1, 'Messe', 'Halle 3', '', 20240517, 20240517, 1000, 1100, 0, 0, 0, 0), "
                                   "(2, 'Anruf', '', '', 0, 20240521, 0, 900, 1, 0, 0, 0);"));
        // Without a column list the values must match the table's columns in number and order, so
        // a new column breaks this insert.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Waren VALUES (1, 'Kabel', 1000, 19, 5, 'grau', 0);"));
        // The definitions are 1..6 in the kinds' order above: a text and a date of each record.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO datenfelder_data (dfID, fID, dfValue) VALUES (1, 1, 'A 1.04'), "
                                   "(2, 1, '20240520'), (3, 2, 'Büro'), (4, 2, '20240601'), (5, 1, 'Lager 2'), "
                                   "(6, 1, '20240701');"));
    }
};

// The step that acts once the record's window runs its own loop.
Step InItsLoop(int window, std::function<void()> action) {
    // Captures by copy, because the step runs long after this function has returned.
    return [=] {
        // False means that the step has not acted yet. The depth must be exactly 1, so the action
        // does not run before the window's loop has started, nor while a second one runs inside
        // it.
        if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(window)) return false;
        action();
        return true;
    };
}

Step Clicks(int window, int gadget) {
    return InItsLoop(window, [=] { ClickGadget(window, gadget); });
}

// The tab of the own fields clicked, on the panel built with both fields of the record's kind.
Step OwnFields(int window, int tab) {
    return InItsLoop(window, [=] {
        // Stops the action before element 0 of an empty list is read. InItsLoop still returns true
        // afterwards, so the step counts as done and is reported as failed.
        ASSERT_EQ(gDatenfeldPanelList.size(), 1u);
        EXPECT_EQ(gDatenfeldPanelList[0].fields.size(), 2u);
        ClickGadget(window, tab);
    });
}

// The middle of the appointment's bar as the shown view drew it.
QPointF BarOf(int64_t terminID) {
    // The corners come from the last drawing, so the view has to be drawn before this is called.
    // Dividing by 2.0 keeps half pixels: 10 and 15 give 12.5.
    for (const TerminData& t : gTerminList)
        if (t.ID == terminID) return QPointF((t.x1 + t.x2) / 2.0, (t.y1 + t.y2) / 2.0);
    // ADD_FAILURE instead of an ASSERT, which cannot be used in a function that returns a value.
    ADD_FAILURE() << "appointment " << terminID << " is not shown";
    return QPointF();
}

void ShowPageByBar(int barItem) {
    gui::PostEvent(gui::EVENT_GADGET, WIN_MAIN, barItem, gui::ET_LEFT_CLICK);
    RunMainLoop();
}

void ChooseTerminePopupItem(int item) {
    // The popup is asked for on the gadget that the current view shows: the list in the list view,
    // the canvas in the others.
    if (gCalendarView == CALENDAR_VIEW_LIST) {
        ClickGadget(WIN_MAIN, GAD_TERMIN_LIST, gui::ET_RIGHT_CLICK);
    } else {
        QWidget* canvas = WidgetOf(GAD_CALENDAR);
        MouseAt(canvas, QPointF(10, canvas->height() - 10), {QEvent::MouseButtonPress, QEvent::MouseButtonRelease},
                Qt::RightButton);
    }
    RunMainLoop();
    ASSERT_EQ(gui::LastDisplayedMenu(), POPUP_TERMINE);
    EXPECT_TRUE(gui::ChooseMenuItem(POPUP_TERMINE, item));
    RunMainLoop();
}

void DoubleClickRow(int list) {
    // The double-click event names only the gadget, so the row it is meant for has to be selected
    // first.
    gui::SetGadgetState(list, 0);
    ClickGadget(WIN_MAIN, list, gui::ET_LEFT_DOUBLE_CLICK);
    RunMainLoop();
}

// The records of the pages opened as the user opens them, each with its own fields looked at, saved or
// left: no window asks a gadget for what it lacks or closes a gadget list it did not open.
TEST_F(PagesInUseTest, OpeningTheRecordsOfThePagesMisusesNoGadget) {
    struct Path {
        const char* name;
        std::function<void()> open;
        std::vector<Step> steps;
    };
    // The paths run in this order on one window and build on each other: only the first opens the
    // Termine page, and the next three rely on it still being shown.
    const std::vector<Path> paths = {
        {"Termine, month: the appointment double-clicked, its own fields looked at, saved",
         [] {
             ShowPageByBar(BAR_TERMINE);
             ChooseTerminePopupItem(MENU_ANSICHT_MONAT);
             // BarOf is asked after the popup choice has run the loop, when the month view has
             // drawn the bar. The week path asks again, because each view places it anew.
             DoubleClickAt(WidgetOf(GAD_CALENDAR), BarOf(1));
             RunMainLoop();
         },
         {OwnFields(WIN_TERMIN, GAD_TERMIN_TAB_FELDER), Clicks(WIN_TERMIN, GAD_TERMIN_SPEICHERN)}},
        {"Termine, week: the appointment double-clicked and left",
         [] {
             ChooseTerminePopupItem(MENU_ANSICHT_WOCHE);
             DoubleClickAt(WidgetOf(GAD_CALENDAR), BarOf(1));
             RunMainLoop();
         },
         {Clicks(WIN_TERMIN, GAD_TERMIN_ABBRECHEN)}},
        {"Termine: a new appointment from the popup, its own fields looked at, left",
         [] { ChooseTerminePopupItem(MENU_TERMIN_NEU); },
         {OwnFields(WIN_TERMIN, GAD_TERMIN_TAB_FELDER), Clicks(WIN_TERMIN, GAD_TERMIN_ABBRECHEN)}},
        {"Termine, list: the row double-clicked, its own fields looked at, saved",
         [] {
             ChooseTerminePopupItem(MENU_ANSICHT_LISTE);
             DoubleClickRow(GAD_TERMIN_LIST);
         },
         {OwnFields(WIN_TERMIN, GAD_TERMIN_TAB_FELDER), Clicks(WIN_TERMIN, GAD_TERMIN_SPEICHERN)}},
        {"Aufgaben: the task double-clicked, its own fields looked at, saved",
         [] {
             ShowPageByBar(BAR_AUFGABEN);
             DoubleClickRow(GAD_AUFGABE_LIST);
         },
         {OwnFields(WIN_AUFGABE, GAD_AUFGABE_TAB_DATENFELDER), Clicks(WIN_AUFGABE, GAD_AUFGABE_SPEICHERN)}},
        {"Waren: the goods double-clicked, their own fields looked at, left",
         [] {
             ShowPageByBar(BAR_WAREN);
             DoubleClickRow(GAD_WARE_LIST);
         },
         {OwnFields(WIN_WARE, GAD_WARE_TAB_FELDER), Clicks(WIN_WARE, GAD_WARE_CANCEL)}},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        // Taken anew for each path, so misuse is reported under the path that caused it.
        const int misuseBefore = gui::MisuseCount();
        DriveModalSteps(path.open, path.steps, [] {
            for (int window : {WIN_TERMIN, WIN_AUFGABE, WIN_WARE})
                if (gui::IsWindow(window)) CloseBox(window);
        });
        // Handles what closing the window has left in the queue, so that misuse in it still counts
        // for this path.
        RunMainLoop();
        EXPECT_EQ(gui::MisuseCount(), misuseBefore) << gui::LastMisuse();
    }
}

}  // namespace
