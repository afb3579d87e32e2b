// Dashboard drawing: tile images, the canvas, the background picture, the data reload and its errors,
// and the mouse on the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "activities/popups.h"
#include "activities/termine.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "core/numbers/gadgets_task_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "core/settings.h"
#include "dashboard_fixture.h"
#include "gui_wait.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "scripted_responder.h"
#include "widgets/select_gadget.h"

namespace {

// A text can be measured only while a drawing is open, so a scratch image serves as its output.
// Its 10 pixels do not limit the result: the count texts measured below come out wider than 100.
// The font has to be the one the tiles use, or the expected widths drift from the painted ones.
int Font8Width(const std::string& text) {
    const int scratch = gui::CreateImage(gui::ANY, 10, 10);
    gui::StartDrawing(gui::ImageOutput(scratch));
    gui::DrawingFont(FONT_8);
    const int width = gui::TextWidth(text);
    gui::StopDrawing();
    gui::FreeImage(scratch);
    return width;
}

// The mask drops what lies above the 24 colour bits, so the result compares directly with
// gui::RGB.
int64_t PixelOf(int image, int x, int y) {
    gui::StartDrawing(gui::ImageOutput(image));
    const int64_t colour = gui::Point(x, y) & 0xFFFFFF;
    gui::StopDrawing();
    return colour;
}

// Reads what the last redraw left on the canvas. It needs the canvas gadget, so OpenCanvas must
// have run first.
int64_t CanvasPixel(int x, int y) {
    gui::StartDrawing(gui::CanvasOutput(GAD_DASHBOARD));
    const int64_t colour = gui::Point(x, y) & 0xFFFFFF;
    gui::StopDrawing();
    return colour;
}

// All three channels must lie below 90. The checks thus accept a range of dark tile faces instead
// of one exact shade.
bool IsDark(int64_t colour) { return gui::Red(colour) < 90 && gui::Green(colour) < 90 && gui::Blue(colour) < 90; }

using DashboardDraw = DashboardTest;

// The rule behind the table: a tile is as wide as its deciding text plus 8 pixels, but at least
// 120, and 36 high. For the Termine and Aufgaben tiles that text is the date with the row count,
// so a long name does not widen them; for an address it is the name itself.
TEST_F(DashboardDraw, TilesAreSizedByTheirTextsOn5March2024) {
    const std::string longName = "Müller-Lüdenscheidt, Karl-Theodor Maria Nikolaus Johann Jacob Philipp";
    struct Case {
        std::string label;
        DashboardPainter painter;
        std::string name;
        int rows;
        int expectedWidth;
    };
    const std::vector<Case> cases = {
        {"Termine, 3 rows", PaintTermineTile, "Termine", 3,
         std::max(120, Font8Width("05.03.2024 - 3 Termin(e)") + 8)},
        {"Aufgaben, no row", PaintAufgabenTile, "Aufgaben", 0,
         std::max(120, Font8Width("05.03.2024 - 0 Aufgabe(n)") + 8)},
        {"Termine, a long name is cut", PaintTermineTile, longName, 3,
         std::max(120, Font8Width("05.03.2024 - 3 Termin(e)") + 8)},
        {"address, short name", Dashboard_PaintAdresseShortcut, "Li", 0, 120},
        {"address, long name", Dashboard_PaintAdresseShortcut, longName, 0, Font8Width(longName) + 8},
        {"template, short name", Dashboard_PaintVorlageShortcut, "A", 0,
         std::max(120, Font8Width("Schreiben aus Vorlage") + 8)},
        {"writing", Dashboard_PaintSchreibenTile, "Schreiben verfassen", 0,
         std::max(120, Font8Width("Schreiben aus Vorlage verfassen") + 8)},
    };
    // With a narrower font, max() would give 120 for the count tiles too, and the table could no
    // longer tell a tile sized by its text from one of the minimum width.
    ASSERT_GT(Font8Width("05.03.2024 - 3 Termin(e)") + 8, 120) << "the count text must decide the width";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DashboardItemData tile;
        tile.name = c.name;
        // The rows stay empty. Just their number enters the expected text, as in "3 Termin(e)".
        tile.rows.resize(c.rows);
        // Starts from a known 0, so the check after the painter shows that it leaves no drawing
        // marked as running.
        gIsDrawing = 0;
        const int image = c.painter(tile);
        ASSERT_GT(image, 0);
        EXPECT_EQ(gIsDrawing.load(), 0);
        EXPECT_EQ(gui::ImageWidth(image), c.expectedWidth);
        EXPECT_EQ(gui::ImageHeight(image), 36);
        // The corner pixel stays white while the face, one pixel in from the left edge, is dark.
        // (1, 30) lies low in the 36 pixel tile.
        EXPECT_EQ(PixelOf(image, 0, 0), gui::RGB(255, 255, 255));
        const int64_t face = PixelOf(image, 1, 30);
        EXPECT_TRUE(IsDark(face)) << std::hex << face;
        // The painter hands its image to the caller, who has to free it.
        gui::FreeImage(image);
    }
}

// Three tiles differ in one respect each: one is shown and has a painter, one is shown without a
// painter, one has a painter but is placed with the flag 0. Just the first may be drawn and get
// its lower right corner; the other two keep x2 at 0.
TEST_F(DashboardDraw, TheCanvasShowsShownTilesWithImagesOnWhiteAndKeepsTheirCorners) {
    OpenCanvas(800, 600);
    Dashboard_AddItem("Schreiben verfassen", 0);
    Dashboard_SetItemPainter("Schreiben verfassen", Dashboard_PaintSchreibenTile);
    Dashboard_AddItem("ohne Bild", 0);
    Dashboard_AddItem("versteckt", 0);
    Dashboard_SetItemPainter("versteckt", Dashboard_PaintSchreibenTile);
    Dashboard_PlaceItem("Schreiben verfassen", 100, 50, 1);
    Dashboard_PlaceItem("ohne Bild", 300, 300, 1);
    Dashboard_PlaceItem("versteckt", 400, 400, 0);
    Dashboard_Redraw(0);

    const DashboardItemData* shown = Tile("Schreiben verfassen");
    ASSERT_GT(shown->image, 0);
    EXPECT_EQ(shown->x2, 100 + gui::ImageWidth(shown->image));
    EXPECT_EQ(shown->y2, 50 + 36);
    EXPECT_EQ(Tile("ohne Bild")->x2, 0);
    EXPECT_EQ(Tile("versteckt")->x2, 0);
    // (102, 80) is the point (2, 30) within the tile at (100, 50), so it hits the dark face.
    EXPECT_TRUE(IsDark(CanvasPixel(102, 80)));
    // The same point (2, 30) within the hidden tile at (400, 400). It would be dark if that tile
    // were drawn.
    EXPECT_EQ(CanvasPixel(402, 430), gui::RGB(255, 255, 255));
    EXPECT_EQ(CanvasPixel(5, 5), gui::RGB(255, 255, 255));
    EXPECT_EQ(gIsDrawing.load(), 0);
}

// The picture keeps its proportions and is scaled until one side exceeds the canvas by 100 pixels;
// the other side may stay smaller than the canvas and is then centred.
TEST_F(DashboardDraw, TheBackgroundFillsTheShortSideWithSpare) {
    struct Case {
        int canvasW, canvasH, pictureW, pictureH;
        int width, height, offsetX, offsetY;
    };
    // First row: the height becomes 600 + 100 = 700 and a square picture is 700 wide too; its
    // offset is (1000 - (700 - 100)) / 2 = 200. Second row: the width becomes 1000 + 100 = 1100,
    // the height half of that, 550, and the offset (600 - (550 - 100)) / 2 = 75. The 100 spare
    // pixels are left out when centring.
    const std::vector<Case> cases = {
        {1000, 600, 1000, 1000, 700, 700, 200, 0},
        {1000, 600, 2000, 1000, 1100, 550, 0, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictureW) + "x" + std::to_string(c.pictureH));
        // Each round needs a fresh dashboard and its own canvas; the window is closed at the end
        // of the loop so that the next round can open it again.
        ResetDashboard();
        OpenCanvas(c.canvasW, c.canvasH);
        // The loader reads from the path in gDashboardBGImage, so the picture goes to disk first,
        // and the image in memory can be freed before the load. One solid colour survives the
        // scaling unchanged.
        const int picture = gui::CreateImage(gui::ANY, c.pictureW, c.pictureH, 24, gui::RGB(0, 0, 200));
        gDashboardBGImage = dir_ + "/bild.png";
        ASSERT_TRUE(gui::SaveImagePng(picture, gDashboardBGImage));
        gui::FreeImage(picture);

        Dashboard_LoadBackground();
        ASSERT_GT(gDashboardBGImageNr, 0);
        EXPECT_EQ(gui::ImageWidth(gDashboardBGImageNr), c.width);
        EXPECT_EQ(gui::ImageHeight(gDashboardBGImageNr), c.height);
        EXPECT_EQ(gDashboardBGOffsetX, c.offsetX);
        EXPECT_EQ(gDashboardBGOffsetY, c.offsetY);
        // The canvas size is kept along with the picture; the mouse test further down sets the
        // same two values by hand.
        EXPECT_EQ(gDashboardBGCanvasWidth, c.canvasW);
        EXPECT_EQ(gDashboardBGCanvasHeight, c.canvasH);
        Dashboard_Redraw(1);
        // Five pixels inside the picture's upper left corner: (205, 5) in the first round, (5, 80)
        // in the second.
        EXPECT_EQ(CanvasPixel(c.offsetX + 5, c.offsetY + 5), gui::RGB(0, 0, 200));
        gui::CloseWindow(WIN_MAIN);
    }
}

TEST_F(DashboardDraw, AFailingQueryIsReportedAndTheOtherTilesStillLoad) {
    StoreTermin("Abnahme", 20240301, 0);
    // The broken tile is added first, so a load that stopped at the first error would leave the
    // tiles after it without data.
    Dashboard_AddSqlItem("Kaputt", "SELECT * FROM Fehlt;", "betreff", 0);
    Dashboard_AddSqlItem("Termine", "SELECT * FROM Termine ORDER BY ID;", "betreff", 1);
    // Static, so that the lambdas can reach it without a capture. A static keeps its value when
    // the test is repeated in one process, hence the reset on the next line.
    static int dataCalls = 0;
    dataCalls = 0;
    Dashboard_AddItem("Eigene Daten", 0);
    Dashboard_SetItemDataProc("Eigene Daten", [](int64_t) { ++dataCalls; });
    Dashboard_AddItem("Mit Arbeiter", 0);
    // Adds 100 instead of 1, so a wrong call shows in the sum: 101 would mean that this procedure
    // ran as well.
    Dashboard_SetItemDataProc("Mit Arbeiter", [](int64_t) { dataCalls += 100; });
    Dashboard_SetItemThread("Mit Arbeiter", [](DashboardWorker&) {}, 60000, 0, 0);
    // An old row is planted, because an empty list after the load proves something only if the
    // list was not empty before.
    Tile("Kaputt")->rows = {{1, "alt"}};
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Die Daten für das Dashboard [Kaputt] konnte nicht geladen werden!\r",
                                gui::ID_OK, gui::MB_ICONERROR);
        Dashboard_LoadData();
    }
    EXPECT_TRUE(Tile("Kaputt")->rows.empty());
    ASSERT_EQ(Tile("Termine")->rows.size(), 1u);
    EXPECT_EQ(Tile("Termine")->rows[0].text, "Abnahme");
    EXPECT_EQ(dataCalls, 1) << "a tile with a worker loads its data there";
}

// ---------------------------------------------------------------- mouse

class DashboardMouse : public DashboardTest {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the canvas is used. The popup is built because a right click shows it.
    void SetUp() override {
        DashboardTest::SetUp();
        if (HasFatalFailure()) return;
        OpenCanvas(800, 600);
        BuildPopup(DashboardPopup());
        sActions.clear();
        sDataLoads = 0;
        // The tiles overlap from x 150 and y 110 to y 136. "oben" is added later and therefore
        // lies on top.
        AddTile("unten", 100, 100, 1);
        AddTile("oben", 150, 110, 2);
        // Drawing gives the tiles their images and their x2 and y2. The counter is reset
        // afterwards, so loads during the set-up do not count in the tests.
        Dashboard_Redraw(0);
        sDataLoads = 0;
    }
    void TearDown() override {
        gui::FreeMenu(POPUP_DASHBOARD);
        DashboardTest::TearDown();
    }
    // The extra value is what the action receives, so sActions tells which tile answered: 1 for
    // "unten", 2 for "oben".
    static void AddTile(const std::string& name, int x, int y, int64_t extra) {
        Dashboard_AddItem(name, 0);
        Dashboard_SetItemPainter(name, Dashboard_PaintSchreibenTile);
        Dashboard_SetItemAction(name, [](int64_t value) { sActions.push_back(value); });
        Dashboard_SetItemExtraValue(name, extra);
        Dashboard_SetItemDataProc(name, [](int64_t) { ++sDataLoads; });
        Dashboard_PlaceItem(name, x, y, 1);
    }
    // Hands one canvas event to the dashboard as the main loop would.
    static void Mouse(int type, int x, int y) {
        gui::Event event;
        event.kind = gui::EVENT_GADGET;
        event.window = WIN_MAIN;
        event.gadget = GAD_DASHBOARD;
        event.type = type;
        event.mouseX = x;
        event.mouseY = y;
        gui::PostEventFull(event);
        // The canvas's own events (its size, say) may come first.
        ASSERT_TRUE(WaitForEvent("the dashboard's mouse event", [&](int kind) {
            const gui::Event& got = gui::CurrentEvent();
            return kind == gui::EVENT_GADGET && got.gadget == GAD_DASHBOARD && got.type == type && got.mouseX == x &&
                   got.mouseY == y;
        }));
        Dashboard_OnCanvasEvent();
    }
    // Static, since the lambdas in AddTile capture nothing. The values outlive a single test,
    // which is why SetUp resets them.
    static inline std::vector<int64_t> sActions;
    static inline int sDataLoads = 0;
};

TEST_F(DashboardMouse, DragsAreClampedToTheCanvasAndTheTopTileWins) {
    // The grab point is (10, 10) within "oben" at (150, 110). That distance is kept during the
    // drag and subtracted from each mouse position.
    Mouse(gui::ET_LEFT_BUTTON_DOWN, 160, 120);   // both tiles: the later one
    EXPECT_EQ(gDashboardDragIndex, 1);
    EXPECT_EQ(gui::GetGadgetAttribute(GAD_DASHBOARD, gui::ATTR_CANVAS_CURSOR), gui::CURSOR_ARROWS);
    // 3000 - 10 = 2990 is cut to 750, so 50 pixels of the 800 wide canvas remain for the tile; y
    // is 200 - 10 = 190.
    Mouse(gui::ET_MOUSE_MOVE, 3000, 200);
    EXPECT_EQ(Tile("oben")->x, 750);
    EXPECT_EQ(Tile("oben")->y, 190);
    // x is 300 - 10 = 290, while y would be -410 and is cut to 0.
    Mouse(gui::ET_MOUSE_MOVE, 300, -400);
    EXPECT_EQ(Tile("oben")->x, 290);
    EXPECT_EQ(Tile("oben")->y, 0);
    EXPECT_EQ(Tile("oben")->x2, 290 + gui::ImageWidth(Tile("oben")->image)) << "redrawn";
    EXPECT_EQ(Tile("unten")->x, 100);
    // Releasing the button ends the drag, so the next move must leave the tile where it is.
    Mouse(gui::ET_LEFT_BUTTON_UP, 300, 0);
    EXPECT_EQ(gDashboardDragIndex, -1);
    Mouse(gui::ET_MOUSE_MOVE, 500, 500);
    EXPECT_EQ(Tile("oben")->x, 290);
    EXPECT_EQ(sDataLoads, 0) << "mouse moves run no query";

    Mouse(gui::ET_LEFT_BUTTON_DOWN, 5, 5);   // nothing there
    EXPECT_EQ(gDashboardDragIndex, -1);
}

// Lies outside the fixture so that Record and the openers without a capture can reach it.
std::vector<std::string> sOpened;

// Returns 0 so that an opener can pass the result straight on as its own.
int Record(const std::string& what, int64_t id) {
    sOpened.push_back(what + " " + std::to_string(id));
    return 0;
}

TEST_F(DashboardMouse, DoubleClicksRunTheTopTilesActionOrOpenTheShortcut) {
    // A full copy of the registry. It is put back before the final comparisons, as the replaced
    // openers must not reach later tests.
    const RecordKindRegistry recordKinds = gRecordKinds;
    sOpened.clear();
    gRecordKinds.open[RECORD_VORLAGE] = [](int64_t id) { return Record("OpenSchreibenWindow", id); };
    gRecordKinds.open[RECORD_ADRESSE] = [](int64_t id) { return Record("EditAdresse", id); };
    gRecordKinds.open[RECORD_PROJEKT] = [](int64_t id) { return Record("EditProjekt", id); };
    gRecordKinds.open[RECORD_MAIL_KONTO] = [](int64_t id) { return Record("OpenMailComposeWindow", id); };
    gRecordKinds.open[RECORD_ANGEBOT] = [](int64_t id) { return Record("EditAngebot", id); };
    // Document 13 in the archive, opened by the desktop; task 15 in its window.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name, archiv_name, datei_datum, import_datum, "
                               "datei_size) VALUES (13, 'plan.pdf', '0000000D.pdf', '01.03.2024 08:00:00', "
                               "'01.03.2024 08:00:00', 3);"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Termine (ID, betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, "
                               "uhrzeit_bis, isAufgabe, aufgabeStatus, kundenID, projID) "
                               "VALUES (15, 'Rückruf', '', '', 0, 0, 0, 0, 1, 0, 0, 0);"));
    LoadAufgaben();
    const std::string savedArchiv = gArchivPfad;
    // Ends in a slash, so cutting off its length below leaves the path within the archive, such as
    // 2024/03/0000000D.pdf.
    gArchivPfad = dir_ + "/Archiv/";
    const proc::DesktopOpener savedOpener = proc::SetDesktopOpener([](const std::string& path) {
        Record("OpenDokument " + path.substr(gArchivPfad.size()), 13);
        return true;
    });
    const std::vector<const char*> kinds = {DASHBOARD_KIND_VORLAGE, DASHBOARD_KIND_ADRESSE, DASHBOARD_KIND_PROJEKT,
                                            DASHBOARD_KIND_DOKUMENT, DASHBOARD_KIND_MAIL,   DASHBOARD_KIND_AUFGABE,
                                            DASHBOARD_KIND_ANGEBOT};
    // Shortcut i gets the ID 10 + i and the place (400, 200 + 40 * i). The document is thus 13 and
    // the task 15, matching the rows inserted above.
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string name = "Verknüpfung " + std::to_string(i);
        Dashboard_AddShortcut(name, kinds[i], 10 + static_cast<int64_t>(i));
        Dashboard_PlaceItem(name, 400, 40 * static_cast<int32_t>(i) + 200, 1);
    }
    Dashboard_Redraw(0);

    Mouse(gui::ET_LEFT_DOUBLE_CLICK, 160, 120);   // both fixed tiles: the later one's action
    // Left of "oben", so this click reaches "unten" and its action adds 1.
    Mouse(gui::ET_LEFT_DOUBLE_CLICK, 105, 105);
    for (int i = 0; i < static_cast<int>(kinds.size()); ++i) {
        // The kinds are char pointers; the std::string makes this a comparison of texts instead of
        // addresses.
        if (kinds[i] != std::string(DASHBOARD_KIND_AUFGABE)) {
            Mouse(gui::ET_LEFT_DOUBLE_CLICK, 410, 40 * i + 210);
            continue;
        }
        // The task window runs its own modal loop, so the double click does not return until the
        // window is closed. The step therefore has to run inside that loop.
        DriveModalSteps([i] { Mouse(gui::ET_LEFT_DOUBLE_CLICK, 410, 40 * i + 210); },
                        {[] {
                            // Returning false means not ready yet; the step is tried again until
                            // the window is open in the first modal loop.
                            if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(WIN_AUFGABE)) return false;
                            // Notes the preselected address and project as well. Both are 0, as in
                            // the stored task.
                            Record("EditAufgabe(" + std::to_string(SelectGadget_GetValue(GAD_AUFGABE_ADRESSE)) + "," +
                                       std::to_string(SelectGadget_GetValue(GAD_AUFGABE_PROJEKT)) + ") " +
                                       gui::GetWindowTitle(WIN_AUFGABE),
                                   15);
                            ClickGadget(WIN_AUFGABE, GAD_AUFGABE_ABBRECHEN);
                            return true;
                        }},
                        [] { CloseBox(WIN_AUFGABE); });
    }
    // An empty spot: neither list may grow.
    Mouse(gui::ET_LEFT_DOUBLE_CLICK, 5, 5);
    gRecordKinds = recordKinds;
    proc::SetDesktopOpener(savedOpener);
    gArchivPfad = savedArchiv;
    gAufgabenList.clear();
    EXPECT_EQ(sActions, (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(sOpened, (std::vector<std::string>{"OpenSchreibenWindow 10", "EditAdresse 11", "EditProjekt 12",
                                                 "OpenDokument 2024/03/0000000D.pdf 13", "OpenMailComposeWindow 14",
                                                 "EditAufgabe(0,0) Aufgabe: Rückruf 15", "EditAngebot 16"}));
}

TEST_F(DashboardMouse, RightClicksChooseThePopupItemsAndRemoveOnlyTheClickedTile) {
    // On an empty spot the popup still appears, but its remove item is disabled and no name is
    // noted.
    Mouse(gui::ET_RIGHT_CLICK, 5, 5);
    EXPECT_EQ(gDashboardMenuItem, "");
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_DASHBOARD, MENU_DASHBOARD_MODUL_ENTFERNEN));
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_DASHBOARD);

    // Two shortcuts of one name and a fixed tile named like them.
    Dashboard_AddShortcut("Termine", DASHBOARD_KIND_DOKUMENT, 8);
    Dashboard_AddShortcut("Termine", DASHBOARD_KIND_DOKUMENT, 9);
    Dashboard_AddItem("Termine", 1);
    Dashboard_SetItemPainter("Termine", Dashboard_PaintSchreibenTile);
    Dashboard_PlaceItem("Termine", 400, 400, 1);
    // Placing goes by name, and the clicks below need all three tiles at x 400. The fixed one is
    // then moved down on its own. The number given to Tile counts tiles of the same name from 0.
    Tile("Termine", 2)->y = 500;
    Dashboard_Redraw(0);

    Mouse(gui::ET_RIGHT_CLICK, 405, 405);   // the second shortcut lies on the first
    EXPECT_EQ(gDashboardMenuItem, "Termine");
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_DASHBOARD, MENU_DASHBOARD_MODUL_ENTFERNEN));
    // The name fits three tiles, so it cannot decide alone: the tile under the last right click
    // must go. The shortcut with the value 9 disappears, the one with 8 stays.
    Dashboard_RemoveModule(gDashboardMenuItem);
    ASSERT_EQ(Names(), (std::vector<std::string>{"unten", "oben", "Termine", "Termine"}));
    // After the removal the numbers shift: 0 is now the remaining shortcut, 1 the fixed tile.
    EXPECT_EQ(Tile("Termine", 0)->extraValue, 8);
    EXPECT_EQ(Tile("Termine", 1)->isOnDashboard, 1);

    Mouse(gui::ET_RIGHT_CLICK, 405, 505);   // the fixed tile is hidden, not deleted
    Dashboard_RemoveModule(gDashboardMenuItem);
    EXPECT_EQ(Names().size(), 4u);
    EXPECT_EQ(Tile("Termine", 1)->isOnDashboard, 0);
    EXPECT_EQ(Tile("Termine", 0)->isOnDashboard, 1);

    sActions.clear();
    // Both fixed tiles lie here. "oben" is on top and is the one removed, so the double click
    // afterwards yields the value 1 of "unten".
    Mouse(gui::ET_RIGHT_CLICK, 165, 115);
    Dashboard_RemoveModule(gDashboardMenuItem);
    Mouse(gui::ET_LEFT_DOUBLE_CLICK, 165, 115);   // no longer there: the tile below answers
    EXPECT_EQ(sActions, (std::vector<int64_t>{1}));
}

TEST_F(DashboardMouse, TheBackgroundMovesAgainstTheMouse) {
    Mouse(gui::ET_MOUSE_MOVE, 800, 600);
    EXPECT_EQ(gDashboardBGOffsetX, 0) << "no picture, no parallax";
    // The picture exceeds the 800 by 600 canvas by 100 pixels each way. This is the room in which
    // it can move.
    gDashboardBGImageNr = gui::CreateImage(gui::ANY, 900, 700, 24, gui::RGB(10, 20, 30));
    gDashboardBGCanvasWidth = 800;
    gDashboardBGCanvasHeight = 600;
    struct Case {
        int x, y, offsetX, offsetY;
    };
    // The offset is the mouse's share of the canvas times the spare, negated and cut towards zero:
    // 399 * 100 / 800 = 49.875 gives -49, and 301 * 100 / 600 = 50.17 gives -50.
    for (const Case& c : std::vector<Case>{{800, 600, -100, -100}, {0, 0, 0, 0}, {399, 301, -49, -50}}) {
        Mouse(gui::ET_MOUSE_MOVE, c.x, c.y);
        EXPECT_EQ(gDashboardBGOffsetX, c.offsetX) << c.x;
        EXPECT_EQ(gDashboardBGOffsetY, c.offsetY) << c.y;
    }
    // At the last offset this canvas point shows the picture's point (848, 51), which lies inside
    // its 900 by 700 pixels.
    EXPECT_EQ(CanvasPixel(799, 1), gui::RGB(10, 20, 30)) << "redrawn at the new offset";
    EXPECT_EQ(sDataLoads, 0);
}

}  // namespace
