#include "app/startup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/entry.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "platform/gui/gui_requester.h"

namespace {

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsNonEmptyFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (home.empty())
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    return home;
}

std::string CurrentDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    return error ? std::string("./") : WithSlash(cwd.string());
}

// The system's temporary folder is shared by every user here, so ours carries the user's id and must
// be a real folder of that user; otherwise the temporary folder itself is used.
std::string ProgramTempFolder() {
    std::error_code error;
    std::string systemTemp = std::filesystem::temp_directory_path(error).string();
    if (error || systemTemp.empty()) systemTemp = "/tmp";
    systemTemp = WithSlash(systemTemp);
    const std::string folder = systemTemp + "OrVaNe-" + std::to_string(getuid()) + "/";
    mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) return folder;
    return systemTemp;
}

// Stands in for the first-start gate until the wizard exists: without settings the program has
// nothing to run on and ends as the user's own choice, without a message.
void CheckFirstStart() {
    if (!IsNonEmptyFile(gSettingsFile)) EndProgram(EXIT_CODE_OK);
}

}  // namespace

std::string DataFolderParent() {
    if (std::string appData = EnvironmentValue("APPDATA"); !appData.empty()) return WithSlash(appData);
    if (std::string xdg = EnvironmentValue("XDG_DATA_HOME"); !xdg.empty() && xdg[0] == '/') return WithSlash(xdg);
    return WithSlash(HomeFolder()) + ".local/share/";
}

void SetUpFolders() {
    gDevMode = IsNonEmptyFile("isDev.txt") ? 1 : 0;
    const std::string parent = DataFolderParent();
    gDataDir = parent + (gDevMode == 1 ? "OrVaNe_DEV/" : "OrVaNe/");
    if (!IsDirectory(gDataDir)) {
        // The standard places may not exist yet on a fresh account; a folder named in APPDATA must.
        if (EnvironmentValue("APPDATA").empty()) {
            std::error_code ignored;
            std::filesystem::create_directories(parent, ignored);
        }
        if (mkdir(gDataDir.c_str(), 0700) != 0)
            gui::MessageRequester("Fehler", "Das Verzeichnis [" + gDataDir + "] konnte nicht erstellt werden.",
                                  gui::MB_OK | gui::MB_ICONERROR);
    }

    gTempDir = ProgramTempFolder();

    const std::string cwd = CurrentDirectory();
    gBinDir = cwd + "bin/";
    gPluginDir = cwd + "plugins/";
    gHilfeDir = cwd + "Hilfe/";
    gSettingsFile = gDataDir + "settings.txt";
}

// Fonts, splash, images, menus and the fixed tables join these steps with the windows that need them.
void InitApp() {
    SetUpFolders();
    CheckFirstStart();
    LoadSettings();
    switch (OpenDatabases()) {
    case OpenDatabasesResult::Ready: break;
    case OpenDatabasesResult::MainUnusable: EndProgram(EXIT_CODE_FAILURE);
    case OpenDatabasesResult::UpdateDeclined: EndProgram(EXIT_CODE_OK);
    }
}

// The main window and the shutdown arrive step by step; until then the program ends after InitApp.
void RunMainWindow() {}
void ShutdownApp() {}
