/*
 * Takes the program from a bare process to the point where the main window can be built. InitApp
 * runs the steps in a fixed order: the folders give the path of the settings file, the settings
 * are loaded before the databases open, and the later loads follow once the databases are ready.
 * The results are left in program-wide globals such as gDataDir, gMonthNames and
 * gExtensionImageThread. A step the program cannot do without ends it through EndProgram, while a
 * data folder that cannot be created is only reported.
 */
#include "app/startup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <algorithm>
#include <cctype>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "app/entry.h"
#include "app/first_start.h"
#include "app/globals.h"
#include "app/images.h"
#include "app/menu_dispatch.h"
#include "app/module_binding.h"
#include "app/popup_menus.h"
#include "app/toolbar_config.h"
#include "archive/archive.h"
#include "app/word_setup.h"
#include "archive/preview_worker.h"
#include "core/column_widths.h"
#include "core/extension_images.h"
#include "core/help.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/record_kinds.h"
#include "core/settings.h"
#include "core/temp_folders.h"
#include "invoicing/invoicing.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/mail/mail_lib.h"
#include "platform/process/process.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "users/user_switch.h"

namespace {

// An empty path becomes "/", and a path that already ends in "/" is unchanged, so callers can
// append a name directly: "/home/u" gives "/home/u/".
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}



// getenv returns null for an unset variable, and a std::string must not be built from null.
// Callers therefore see unset and empty as the same thing.
std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// HOME wins over the user database, which is asked by the real user id only when HOME is unset or
// empty. The result is empty when neither source names a folder.
std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (home.empty())
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    return home;
}

// Uses the overload that reports through an error code, so a working directory that has been
// deleted raises no exception. The fallback "./" keeps the paths built on it relative but well
// formed.
std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string("./") : WithSlash(cwd.string());
}

// The system's temporary folder is shared by every user here, so ours carries the user's id and must
// be a real folder of that user; otherwise the temporary folder itself is used.
std::string ProgramTempFolder() {
    std::error_code error;
    // This fails, for example, when TMPDIR names something that is not a directory; "/tmp" then
    // stands in.
    std::string systemTemp = std::filesystem::temp_directory_path(error).string();
    if (error || systemTemp.empty()) systemTemp = "/tmp";
    systemTemp = WithSlash(systemTemp);
    const std::string folder = systemTemp + "OrVaNe-" + std::to_string(getuid()) + "/";
    // The result is not looked at because mkdir also fails when the folder is left from an earlier
    // run. What is really there is examined next. User id 1000 gives "/tmp/OrVaNe-1000/" when the
    // system folder is "/tmp".
    mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) return folder;
    return systemTemp;
}

}  // namespace

// Each branch ends in "/", because SetUpFolders appends the folder name directly. With neither
// variable set and HOME "/home/u" the result is "/home/u/.local/share/". APPDATA is not checked
// for being absolute, so a relative value counts from the current directory.
std::string DataFolderParent() {
    if (std::string appData = EnvironmentValue("APPDATA"); !appData.empty()) return WithSlash(appData);
    if (std::string xdg = EnvironmentValue("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') return WithSlash(xdg);
    return WithSlash(HomeFolder()) + ".local/share/";
}

void SetUpFolders() {
    // Decided before gDataDir is built, since it picks the folder name: a run started where a
    // non-empty isDev.txt lies keeps its data in "OrVaNe_DEV/", apart from the normal data.
    gDevMode = IsNonEmptyFile("isDev.txt") ? 1 : 0;
    const std::string parent = DataFolderParent();
    gDataDir = parent + (gDevMode == 1 ? "OrVaNe_DEV/" : "OrVaNe/");
    if (!IsDirectory(gDataDir)) {
        // The standard places may not exist yet on a fresh account; a folder named in APPDATA must.
        if (EnvironmentValue("APPDATA").empty()) {
            // The error can be ignored: mkdir below creates just the last level, so it fails too
            // when the parent is still missing, and that failure is shown.
            std::error_code ignored;
            std::filesystem::create_directories(parent, ignored);
        }
        if (mkdir(gDataDir.c_str(), 0700) != 0)
            gui::MessageRequester("Fehler", "Das Verzeichnis [" + gDataDir + "] konnte nicht erstellt werden.",
                                  gui::MB_OK | gui::MB_ICONERROR);
    }

    gTempDir = OpenRunTempFolder(ProgramTempFolder());

    const std::string cwd = CurrentDirectory();
    gBinDir = cwd + "bin/";
    // The program's own helpers stand beside it, not wherever it was started from.
    maillib::SetMailParseWorker(proc::OwnHelperProgram("mailparse"));
    gPluginDir = cwd + "plugins/";
    gHilfeDir = cwd + "Hilfe/";
    gSettingsFile = gDataDir + "settings.txt";
}

int64_t gSplashStart = 0;

static void LoadFonts() {
    gui::LoadFont(FONT_8, "Verdana", 8);
    gui::SetGadgetFont(gui::DEFAULT_FONT_GADGET, FONT_8);
    gui::LoadFont(FONT_36_BOLD, "Verdana", 36, gui::FONT_BOLD);
    gui::LoadFont(FONT_7, "Verdana", 7);
    gui::LoadFont(FONT_36_HQ, "Verdana", 36, gui::FONT_HIGH_QUALITY);
    gui::LoadFont(FONT_8_BOLD, "Verdana", 8, gui::FONT_BOLD);
    gui::LoadFont(FONT_10, "Verdana", 10);
    gui::LoadFont(FONT_7_ALT, "Verdana", 7);
    gui::LoadFont(FONT_6, "Verdana", 6);
    gui::LoadFont(FONT_5, "Verdana", 5);
    gui::LoadFont(FONT_20_BOLD, "Verdana", 20, gui::FONT_BOLD);
}

// The image has to be loaded first because its size becomes the window's size. gSplashStart is
// read after the drawing, so time measured from it does not include loading the image.
static void OpenSplashWindow() {
    LoadSplashImage();
    const int width = gui::ImageWidth(IMG_SPLASH);
    const int height = gui::ImageHeight(IMG_SPLASH);
    gui::OpenWindow(WIN_SPLASH, gui::IGNORE, gui::IGNORE, width, height, "OrVaNe Laden",
                    gui::WF_BORDERLESS | gui::WF_SCREEN_CENTERED);
    gui::ImageGadget(gui::ANY, 0, 0, width, height, IMG_SPLASH);
    gui::FlushWindowEvents();
    // The databases and the pages load next, without a wait: it is on screen before they start.
    gui::ShowWindowAndDraw(WIN_SPLASH);
    gSplashStart = clk::ElapsedMs();
}

void FillFixedTables() {
    gProjektStatusList = {{PROJEKT_STATUS_IN_BEARBEITUNG, "in Bearbeitung"},
                          {PROJEKT_STATUS_KONZEPTION, "Konzeption"},
                          {PROJEKT_STATUS_ABSCHLUSS, "Abschluß"},
                          {PROJEKT_STATUS_BEENDET, "Beendet"}};
    gRowColors[0] = gui::RGB(255, 255, 255);
    gRowColors[1] = gui::RGB(245, 245, 255);
    static const char* const kMonths[12] = {"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                                            "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    // The table is indexed by the month number itself, so slot 0 stays empty and gMonthNames[3] is
    // "März". The source array counts from 0, hence the minus one.
    gMonthNames[0].clear();
    for (int month = 1; month <= 12; ++month) gMonthNames[month] = kMonths[month - 1];

    // Cleared first so that a second call does not double the entries.
    gVerlaufLinkTables.clear();
    gVerlaufLinkTables.push_back({"Adressen", "Kunden"});
    gVerlaufLinkTables.push_back({"Projekte", "Projekte"});
    gVerlaufLinkTables.push_back({"Dokumente", "Dok_Archiv"});
    gVerlaufLinkTables.push_back({"Termine", "Termine"});
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Sorts by label without regard to case. The order becomes Adressen, Dokumente, Projekte,
    // Termine, so an index into this table does not follow the order of the push_back calls above.
    std::stable_sort(gVerlaufLinkTables.begin(), gVerlaufLinkTables.end(),
                     [&](const TableLabelData& a, const TableLabelData& b) { return lower(a.label) < lower(b.label); });
}

void InitApp() {
    KeepFreedHeapMemory();
    SetUpFolders();
    LoadFonts();
    const int64_t now = clk::Now();
    // The period starts as a single day, today at both ends.
    gPeriodFrom = gPeriodTo = mIntDate_Make(clk::Year(now), clk::Month(now), clk::Day(now));
    // Comes before LoadSettings because this step may still have to write the settings. Leaving
    // the wizard is the user's choice and ends with the OK code. The cases have no break and rely
    // on EndProgram not returning.
    switch (CheckFirstStart()) {
    case FirstStartResult::Ready: break;
    case FirstStartResult::WizardLeft: EndProgram(EXIT_CODE_OK);
    case FirstStartResult::SettingsNotWritten: EndProgram(EXIT_CODE_FAILURE);
    }
    LoadSettings();
    OpenSplashWindow();

    gCalendarDate = clk::Now();
    gCalendarView = CALENDAR_VIEW_MONTH;
    gDashboardDragIndex = -1;
    gAdresseSortColumn = gProjektSortColumn = gAufgabeSortColumn = gRechnungSortColumn = gWareSortColumn = 1;

    UseProgramTempFolderForWord();
    // Everything below that uses the databases depends on Ready. A declined update ends with the
    // OK code because the user chose it; the other results end with the failure code.
    switch (OpenDatabases()) {
    case OpenDatabasesResult::Ready: break;
    case OpenDatabasesResult::MainUnusable:
    case OpenDatabasesResult::SchemaFailed:
    case OpenDatabasesResult::UpdateCheckFailed: EndProgram(EXIT_CODE_FAILURE);
    case OpenDatabasesResult::UpdateDeclined: EndProgram(EXIT_CODE_OK);
    }
    RecoverInterruptedImports();

    if (DatabaseChangesCanBeKept()) MendAngebotSummen();
    if (PreviewWorkerConnectionsOpen()) PreviewImage_StartThread();

    LoadEmbeddedImages();
    BuildPopupMenus();
    BindRecordKinds();
    // Checked after BuildPopupMenus and BindRecordKinds, which have to come first for their
    // bindings to count. Both kinds of gap are gathered in one list, so a single message names
    // them all, separated by ", ".
    std::vector<std::string> unset = UnsetRegistrySlots();
    for (std::string& item : PopupItemsWithoutHandler()) unset.push_back(std::move(item));
    if (!unset.empty()) {
        std::string names;
        for (const std::string& name : unset) names += (names.empty() ? "" : ", ") + name;
        gui::MessageRequester("Fehler", "Das Programm ist unvollständig gebunden, es fehlt: " + names,
                              gui::MB_OK | gui::MB_ICONERROR);
        EndProgram(EXIT_CODE_FAILURE);
    }
    FillFixedTables();

    // When the switch cannot be read the program must not start without a login and with every
    // right; the error has been shown.
    if (LoadNutzerverwaltungAktiv() < 0) EndProgram(EXIT_CODE_FAILURE);

    DefineRechtModule();
    ActionAssignment_Init();
    DefineDatenfeldRefs();

    Help_SetFolder(CurrentDirectory() + "Hilfe/");
    Help_RegisterAll();
    Help_InitEntries();

    // Assigning to a jthread that is still joinable would request its stop and wait for it, so an
    // existing thread is left alone. ShutdownApp joins this one.
    if (!gExtensionImageThread.joinable()) gExtensionImageThread = std::jthread(LoadExtensionImages, 12);

    LoadMailAccountList(1);
    // This only fills gToolbarConfig. ApplyToolbarConfig carries it over to a bar, which has to
    // exist by then.
    LoadToolbarConfig();
    LoadColumnWidths();
    LoadDatenfelder(1);
}
