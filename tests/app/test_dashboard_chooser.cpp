// The module chooser (tiles dragged from its list onto the canvas) and the window of open appointments
// opened from the tile "Termine".
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "activities/dashboard.h"
#include "addresses/addresses.h"
#include "core/numbers/gadgets_dashboard.h"
#include "core/numbers/gadgets_offene_termine.h"
#include "core/numbers/gadgets_termin_window.h"
#include "tests/activities/dashboard_fixture.h"
#include "app/main_window.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"

namespace {

// The chooser runs no modal loop (the drop is an event of the main window), so the steps are driven
// here: each once the chooser is open and has handled what the previous step posted.
void DriveChooser(const std::vector<std::function<void()>>& steps) {
    // Wraps the plain functions as named steps, so that a step that gets stuck can be told by its
    // number. The last argument tells RunModalSteps that the chooser is up, in place of a modal
    // loop.
    std::vector<ModalStep> modalSteps;
    for (size_t i = 0; i < steps.size(); ++i) modalSteps.push_back({"the chooser, step " + std::to_string(i + 1), {}, steps[i]});
    RunModalSteps([] { Dashboard_ChooseModule(); }, modalSteps,
                  [] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_CHOOSER, 0); },
                  [] { return gui::IsWindow(WIN_CHOOSER); });
    // The final step of a test has to close the chooser; a window left open fails here.
    EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
}

// Selects the row first, since the drag start takes the tile from the selection. The event is only
// queued, so the matching DropAt belongs in the next step.
void DragRow(int row) {
    gui::SetGadgetState(GAD_MODULE_CHOOSER_LIST, row);
    gui::PostEvent(gui::EVENT_GADGET, WIN_CHOOSER, GAD_MODULE_CHOOSER_LIST, gui::ET_DRAG_START);
}

// Drops on the canvas at the given point. Which tile is meant comes from the drag that DragRow
// started before. The answer is DRAG_MOVE even when no tile gets placed, so the effect has to be
// checked separately.
void DropAt(int x, int y) {
    EXPECT_EQ(gui::DropOnGadgetAsUser(GAD_DASHBOARD, gui::DROP_PRIVATE, "", DASHBOARD_DRAG_TYPE, gui::DRAG_MOVE,
                                          gui::DRAG_MOVE, x, y),
              gui::DRAG_MOVE);
}

// Packs each row into one string: both columns, the row's data and " grau" for a grey row.
// "|Aufgaben 0" is a tile that can be dragged, with its index as data; "|Termine -1 grau" is one
// already on the canvas.
std::vector<std::string> ChooserRows() {
    std::vector<std::string> rows;
    for (int row = 0; row < gui::CountGadgetItems(GAD_MODULE_CHOOSER_LIST); ++row) {
        const bool grey = gui::GetGadgetItemColor(GAD_MODULE_CHOOSER_LIST, row, gui::COLOR_FRONT) ==
                          gui::RGB(175, 175, 175);
        rows.push_back(gui::GetGadgetItemText(GAD_MODULE_CHOOSER_LIST, row, 0) + "|" +
                       gui::GetGadgetItemText(GAD_MODULE_CHOOSER_LIST, row, 1) + " " +
                       std::to_string(gui::GetGadgetItemData(GAD_MODULE_CHOOSER_LIST, row)) + (grey ? " grau" : ""));
    }
    return rows;
}

using DashboardChooser = DashboardTest;

// One tile starts hidden and one at 40, 50. The first is dragged onto the canvas and the second is
// tried in vain, with each effect checked in the step after the drop.
TEST_F(DashboardChooser, AHiddenTileLandsAtTheDropPointAShownOneGivesTheHint) {
    OpenCanvas(800, 600);
    Dashboard_AddItem("Aufgaben", 0);
    Dashboard_AddItem("Termine", 1);
    // Gives the tile something to draw, so that a redraw can be recognised later by its image.
    Dashboard_SetItemPainter("Aufgaben", Dashboard_PaintSchreibenTile);
    Dashboard_PlaceItem("Termine", 40, 50, 1);
    ScriptedResponder responder;
    DriveChooser({
        [] {
            EXPECT_EQ(gui::GetWindowTitle(WIN_CHOOSER), "Dashboard Modul auswählen");
            EXPECT_EQ(gui::WindowWidth(WIN_CHOOSER), 300);
            EXPECT_EQ(gui::WindowHeight(WIN_CHOOSER), 375);
            EXPECT_EQ(gui::GetGadgetText(GAD_MODULE_CHOOSER_HINT),
                      "Die gewünschten Module können per Drag & Drop auf das Dashboard gezogen werden.");
            EXPECT_EQ(gui::GetColumnTitle(GAD_MODULE_CHOOSER_LIST, 1), "Modul");
            EXPECT_EQ(gui::GetColumnWidth(GAD_MODULE_CHOOSER_LIST, 1), 235);
            EXPECT_EQ(gui::GetGadgetText(GAD_MODULE_CHOOSER_SCHLIESSEN), "Schließen");
            EXPECT_EQ(ChooserRows(), (std::vector<std::string>{"|Aufgaben 0", "|Termine -1 grau"}));
            DropAt(300, 300);   // no row dragged: nothing
        },
        [] {
            // The drop of the previous step had no drag before it and must have left the tile
            // hidden.
            EXPECT_EQ(DashboardTest::Tile("Aufgaben")->isOnDashboard, 0);
            DragRow(0);
        },
        [] { DropAt(790, 20); },
        [] {
            const DashboardItemData* aufgaben = DashboardTest::Tile("Aufgaben");
            EXPECT_EQ(aufgaben->isOnDashboard, 1);
            // The pointer was at 790 on a canvas 800 wide; the position is pulled back to 750, so
            // that 50 pixels stay visible. The 20 from the top needs no such correction.
            EXPECT_EQ(aufgaben->x, 750) << "kept in reach like a dragged tile";
            EXPECT_EQ(aufgaben->y, 20) << "at the pointer on the canvas";
            EXPECT_GT(aufgaben->image, 0) << "redrawn with reload";
            // The open chooser follows the canvas: the row just placed has turned grey and its
            // data is now -1.
            EXPECT_EQ(ChooserRows(), (std::vector<std::string>{"|Aufgaben -1 grau", "|Termine -1 grau"}));
            DragRow(1);
        },
        [&] {
            // Announced in the same step, just ahead of the drop that brings up the message.
            responder.ExpectMessage("Hinweis", "Das gewählte Element befindet sich bereits auf dem Dashboard.",
                                    gui::ID_OK, gui::MB_ICONINFORMATION);
            DropAt(100, 100);
        },
        [] {
            // The refused drop at 100, 100 must not have moved the tile from where it was placed
            // at the start.
            EXPECT_EQ(DashboardTest::Tile("Termine")->x, 40);
            EXPECT_EQ(DashboardTest::Tile("Termine")->y, 50);
            ClickGadget(WIN_CHOOSER, GAD_MODULE_CHOOSER_SCHLIESSEN);
        },
    });
}

// ---------------------------------------------------------------- open appointments

class DashboardOffeneTermine : public DashboardTest {
protected:
    // Puts one address with ID 12 into the global list, so that appointments assigned to it can
    // show a name. The assignment context is reset before and after, since it too outlives a
    // single test.
    void SetUp() override {
        DashboardTest::SetUp();
        if (HasFatalFailure()) return;
        AdresseData adresse;
        adresse.ID = 12;
        adresse.name = "Huber";
        adresse.vorname = "Anna";
        gAdressList = {adresse};
        ActionAssignment_ResetContext();
    }
    void TearDown() override {
        gAdressList.clear();
        ActionAssignment_ResetContext();
        DashboardTest::TearDown();
    }
    // Joins columns 1 and 3, subject and address name. An appointment with address ID 0 has
    // nothing after the bar, as in "Telefonat|".
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < gui::CountGadgetItems(GAD_OFFENE_TERMINE_LIST); ++row)
            rows.push_back(gui::GetGadgetItemText(GAD_OFFENE_TERMINE_LIST, row, 1) + "|" +
                           gui::GetGadgetItemText(GAD_OFFENE_TERMINE_LIST, row, 3));
        return rows;
    }
};

// Follows one appointment from the tile's list into its own window and back: the list is ordered
// by date, and saving must renew the tile without any call from the test.
TEST_F(DashboardOffeneTermine, TheTilesAppointmentsByDateAndASaveReloadsTheTile) {
    // Stored out of date order on purpose. The one on 6 March is left out of the tile, so three of
    // the four remain.
    StoreTermin("Messe", 20240304, 12);
    StoreTermin("Abnahme", 20240301, 12);
    StoreTermin("Telefonat", 20240302, 0);
    StoreTermin("Später", 20240306, 12);
    // Comes after the appointments are stored, so the tile already has its rows when they are
    // counted next.
    RegisterDashboardTiles();
    ASSERT_EQ(Tile("Termine")->rows.size(), 3u);

    DriveModalSteps([] { ShowOffeneTermine(0); },
                    {InWindow(WIN_CHOOSER, "offene Termine", 1,
                              [] {
                                  EXPECT_EQ(Rows(), (std::vector<std::string>{"Abnahme|Huber, Anna", "Telefonat|",
                                                                              "Messe|Huber, Anna"}));
                                  // Row 1 is the second by date, the appointment of 2 March, and
                                  // the double click opens it.
                                  gui::SetGadgetState(GAD_OFFENE_TERMINE_LIST, 1);
                                  ClickGadget(WIN_CHOOSER, GAD_OFFENE_TERMINE_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                              }),
                     InWindow(WIN_TERMIN, "Termin: Telefonat - Linz", 2,
                              [] {
                                  gui::SetGadgetText(GAD_TERMIN_BETREFF, "Telefonat Huber");
                                  ClickGadget(WIN_TERMIN, GAD_TERMIN_SPEICHERN);
                              })},
                    [] {
                        // The appointment window was opened from the list, so it is closed before
                        // it.
                        CloseBox(WIN_TERMIN);
                        CloseBox(WIN_CHOOSER);
                    });
    EXPECT_FALSE(gui::IsWindow(WIN_CHOOSER));
    ASSERT_EQ(Tile("Termine")->rows.size(), 3u);
    // The date did not change, so the renamed appointment is still the second row.
    EXPECT_EQ(Tile("Termine")->rows[1].text, "Telefonat Huber") << "the dashboard was reloaded";
}

}  // namespace
