// The program started for a test as it starts for the user: InitApp in a fresh data folder below a
// temporary APPDATA, run from the program's run folder, on the manual clock at 17.05.2024 10:00 so
// that the splash wait costs no time. The tear-down closes what the start opened and restores the
// environment, so that the next test can start the program again.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "addresses/addresses.h"
#include "app/entry.h"
#include "app/startup.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/process_watch.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/rights.h"
#include "widgets/block_toolbar.h"

namespace started_app {

// Where the test programs and the helper programs they start lie.
inline std::filesystem::path TestBinDir() {
    const char* bin = std::getenv("ORVANE_TEST_BIN");
    return (bin && *bin) ? std::filesystem::path(bin) : std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// The program's run folder (images, fonts), its working directory.
inline std::string RunDir() {
    return (TestBinDir() / ".." / "run").lexically_normal().string();
}

// A temporary folder <root> holding the data folder <root>/OrVaNe/ with a settings.txt that puts
// both databases and the archive into it; removed with everything in it on destruction. root is
// empty when the folder could not be made.
class FreshDataFolder {
public:
    explicit FreshDataFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        root = pattern;
        dataDir = root + "/OrVaNe/";
        std::filesystem::create_directories(dataDir);
        std::ofstream(dataDir + "settings.txt", std::ios::binary)
            << "\xEF\xBB\xBF\r\nDBFile = " << dataDir << "OrVaNeDatenbank.db\r\nThumbDBFile = " << dataDir
            << "OrVaNeThumbs.db\r\nArchivPfad = " << dataDir << "Archiv/\r\n";
    }
    ~FreshDataFolder() {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
    FreshDataFolder(const FreshDataFolder&) = delete;
    FreshDataFolder& operator=(const FreshDataFolder&) = delete;

    std::string root;
    std::string dataDir;
};

// Points APPDATA at a folder for its lifetime and then restores it (or its absence).
class ScopedAppData {
public:
    explicit ScopedAppData(const std::string& folder) {
        const char* value = std::getenv("APPDATA");
        if (value) saved = value;
        setenv("APPDATA", folder.c_str(), 1);
    }
    ~ScopedAppData() {
        if (saved) setenv("APPDATA", saved->c_str(), 1);
        else unsetenv("APPDATA");
    }
    ScopedAppData(const ScopedAppData&) = delete;
    ScopedAppData& operator=(const ScopedAppData&) = delete;

private:
    std::optional<std::string> saved;
};

}  // namespace started_app

// InitApp has run; the main window is not built yet (a test or a derived fixture builds it).
class StartedAppTest : public testing::Test {
protected:
    void SetUp() override {
        previousDir = std::filesystem::current_path();
        data.emplace("orvane-app");
        ASSERT_FALSE(data->root.empty()) << "no temporary folder";
        appData.emplace(data->root);
        std::filesystem::current_path(started_app::RunDir());
        clk::SetManual(100000, clk::MakeDate(2024, 5, 17, 10, 0, 0));
        gNutzerID = 0;
        gNutzerRechte.clear();
        InitGlobalState();
        InitApp();
    }
    void TearDown() override {
        CloseMainWindow();
        CloseIfOpen(WIN_SPLASH);
        StopProcessWatch();
        CloseDatabases();
        gMailAccountList.clear();
        gAdressList.clear();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerverwaltungAktiv = 0;
        clk::SetReal();
        std::filesystem::current_path(previousDir);
        appData.reset();
        data.reset();
    }

    static void CloseIfOpen(int window) {
        if (gui::IsWindow(window)) gui::CloseWindow(window);
    }

    // What the end of the main event loop does; here so that a window can be built again.
    static void CloseMainWindow() {
        BlockToolbar_Free(GAD_MODULE_BAR);
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_UPDATE_CHECK);
        gui::RemoveWindowTimer(WIN_MAIN, TIMER_PROCESS_WATCH);
        gui::UnregisterHotKey(HOTKEY_SCREENSHOT);
        for (int window : {WIN_SEARCH, WIN_HINT, WIN_ADDRESS_FILTER, WIN_MAIN}) CloseIfOpen(window);
        gui::FlushWindowEvents();
    }

private:
    std::filesystem::path previousDir;
    std::optional<started_app::FreshDataFolder> data;
    std::optional<started_app::ScopedAppData> appData;
};
