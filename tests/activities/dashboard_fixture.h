// A dashboard in a temporary data folder on a database made by the init file, with the manual clock,
// the 8 pt font and, where a test asks for it, the main window with the canvas below its module bar.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "tests/users/user_database.h"

// Puts the dashboard's global state back to empty and builds a test fixture on it. The reset runs
// at the end of SetUp and again at the start of TearDown, so tiles, images and drag state do not
// pass from one test to the next. It stops the threads before it touches the tiles, and frees the
// images while the list still holds their numbers. OpenCanvas is separate from SetUp, so a test
// without a window pays nothing for it, and TearDown closes the windows just if they exist.
inline void ResetDashboard() {
    Dashboard_KillThreads();
    for (DashboardItemData& tile : gDashboardItems)
        if (tile.image && gui::IsImage(tile.image)) gui::FreeImage(tile.image);
    gDashboardItems.clear();
    gDashboardDragIndex = -1;
    gDashboardMenuItem.clear();
    gDashboardMenuTile = nullptr;
    // 0 means no background image; the IsImage check keeps a number whose image is already gone
    // from being freed again.
    if (gDashboardBGImageNr && gui::IsImage(gDashboardBGImageNr)) gui::FreeImage(gDashboardBGImageNr);
    gDashboardBGImageNr = gDashboardBGOffsetX = gDashboardBGOffsetY = 0;
    gDashboardBGCanvasWidth = gDashboardBGCanvasHeight = 0;
    gDashboardBGImage.clear();
}

class DashboardTest : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal failure in the base SetUp ends that function but not this one, so it has to be
        // asked for before dir_ and the database are used.
        if (HasFatalFailure()) return;
        if (gRechtModulList.empty()) DefineRechtModule();
        previousDataDir_ = gDataDir;
        gDataDir = dir_ + "/";
        gNutzerID = 0;
        gNutzerRechte.clear();
        clk::SetManual(0, clk::MakeDate(2024, 3, 5, 10, 0, 0));
        if (!gui::IsFont(FONT_8)) gui::LoadFont(FONT_8, "Verdana", 8);
        ResetDashboard();
    }
    void TearDown() override {
        ResetDashboard();
        if (gui::IsWindow(WIN_CHOOSER)) gui::CloseWindow(WIN_CHOOSER);
        if (gui::IsWindow(WIN_MAIN)) gui::CloseWindow(WIN_MAIN);
        gNutzerID = 0;
        gNutzerRechte.clear();
        gDataDir = previousDataDir_;
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }

    // The main window with the canvas of width x height below the module bar.
    static void OpenCanvas(int width, int height) {
        gui::OpenWindow(WIN_MAIN, 0, 0, width, height + MODULE_BAR_HEIGHT, "ORVANE",
                        gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        gui::CanvasGadget(GAD_DASHBOARD, 0, MODULE_BAR_HEIGHT, width, height);
        gui::EnableGadgetDrop(GAD_DASHBOARD, gui::DROP_PRIVATE, gui::DRAG_MOVE, DASHBOARD_DRAG_TYPE);
    }

    // nth counts from 0 among the tiles of that name: it is lowered just on a name match, so
    // Tile("x", 1) skips the first "x" and returns the second. The pointer leads into
    // gDashboardItems and dies with a clear().
    static DashboardItemData* Tile(const std::string& name, int nth = 0) {
        for (DashboardItemData& tile : gDashboardItems)
            if (tile.name == name && nth-- == 0) return &tile;
        return nullptr;
    }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const DashboardItemData& tile : gDashboardItems) names.push_back(tile.name);
        return names;
    }
    // Stores an appointment that starts and ends on the day von. A failed insert is reported but
    // does not stop the test, as a function with a return value cannot use ASSERT_TRUE.
    static int64_t StoreTermin(const std::string& betreff, int64_t von, int64_t kundenID) {
        EXPECT_TRUE(DB_Update(gDB,
                              "INSERT INTO Termine (betreff, ort, bemerkung, datum_von, datum_bis, uhrzeit_von, "
                              "uhrzeit_bis, isAufgabe, aufgabeStatus, kundenID, projID) "
                              "VALUES (?, 'Linz', '', ?, ?, 900, 1000, 0, 0, ?, 0);",
                              {betreff, von, von, kundenID}));
        return DB_LastInsertID(gDB);
    }

    std::string previousDataDir_;
};
