// The per-user settings file "settings.txt" in the data folder, its ten settings globals, and the
// folder globals that the start-up sets. The interface thread alone writes all of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------- folders (set by InitApp)
extern int gDevMode;              // 1 when a non-empty "isDev.txt" lies in the current directory
extern std::string gDataDir;      // per-user data folder, ends with "/"
extern std::string gTempDir;      // the program's temporary folder, ends with "/"
extern std::string gBinDir;       // current directory + "bin/": data (SQL, web pages); the helper programs stand beside the executable
extern std::string gPluginDir;    // current directory + "plugins/"
extern std::string gHilfeDir;     // current directory + "Hilfe/"
extern std::string gSettingsFile; // gDataDir + "settings.txt"

// ---------------------------------------------------------------- settings, in file order
extern std::string gDBFile;             // DBFile: the main database file
extern std::string gThumbDBFile;        // ThumbDBFile: the preview-image database file
extern std::string gArchivPfad;         // ArchivPfad: root folder of the document archive, ends with "/"
                                        // (worker threads read ArchivPfadCopy instead)
extern std::string gDashboardBGImage;   // DashboardBGImage: the dashboard's background picture, "" = none
extern std::atomic<int64_t> gCheck4Updates;   // Check4Updates: read by the update-check thread too
extern int64_t gUseInternalMail2Send;   // UseInternalMail2Send
extern int64_t gShowMarkedComment4Adr;  // ShowMarkedComment4Adr
extern int64_t gThumbnailService;       // ThumbnailService
extern int64_t gThumbnailPreview;       // ThumbnailPreview
extern int64_t gMarkListWCapital;       // MarkListWCapital
extern std::string gUpdateServer;       // UpdateServer: https base address of the update check, "" = no check

// The archive folder as worker threads see it: a copy under a lock, refreshed by LoadSettings,
// SaveSettings and PublishArchivPfad. Thread-safe.
std::string ArchivPfadCopy();
// Interface thread: hands the current gArchivPfad and gUpdateServer to the workers.
void PublishArchivPfad();
// gUpdateServer as the update-check thread sees it, refreshed with ArchivPfadCopy. Thread-safe.
std::string UpdateServerCopy();

// The "key = value" lines of a settings file above its first group line, in file order, blanks
// around key and value trimmed; the bytes are UTF-8 after a byte-order mark, else Latin-1.
using SettingLines = std::vector<std::pair<std::string, std::string>>;
SettingLines ParseSettings(const std::string& fileBytes);

// Reads gSettingsFile into the settings globals, a missing key taking its default, and creates the
// archive folder when it does not exist ("Fehler" box when that fails). When the file cannot be
// opened nothing changes and the result is false.
bool LoadSettings();
// Replaces gSettingsFile by the byte-order mark line and the ten keys (CR LF line ends). The old
// file stays whole until the new one is complete; a failed write is shown in a "Fehler" box and
// gives false.
bool SaveSettings();
// The file content SaveSettings writes for the current globals.
std::string SettingsFileContent();

// Replaces a file whole: writes TempPathFor(path), flushes it to disk and renames it over path, so
// that readers see the old or the new content, never a part. false with a reason on failure, the
// old file then untouched.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& reason);
std::string TempPathFor(const std::string& path);
