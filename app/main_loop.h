// The main event loop: the tail of RunMainWindow. It waits for the events of the interface thread,
// hands gadget and menu events to their dispatch, handles closes, drops, timers, typed characters,
// mouse clicks and the screenshot hot key, polls F5, Esc and F9, and when WIN_MAIN is closed writes
// the column widths, releases the hot key and closes the window. The calls into other modules go
// through gMainLoopHooks so that tests can see which operation runs with which arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct MainLoopHooks {
    std::function<int(int eventKind)> HandleMailComposeEvent;
    std::function<void()> DispatchMainGadgetEvent;
    std::function<void()> DispatchMainMenuEvent;
    std::function<int()> OpenSearchWindow;
    std::function<int()> CloseSearchWindow;
    std::function<int()> ReloadAllData;
    std::function<void(int character)> TypeAheadSearch;
    std::function<void(int x, int y, int width, int height)> SaveScreenshot;
    std::function<void(int unused)> CheckForUpdate;   // runs on a thread of its own
    std::function<void()> OfferUpdate;
    std::function<int()> ProcessWatch_OnFinished;
    // archive
    std::function<int(int64_t& kundenID, int64_t& projID, int64_t& subArchivID)> GetDokumentTreeSelection;
    std::function<int(const std::vector<std::string>& files, int64_t kundenID, int64_t kundenAktenID, int64_t projID,
                      int64_t projAktenID, int64_t subArchivID)>
        OpenDokumentImportWindow;
    std::function<int64_t(const std::string& file, int64_t kundenID, int64_t projID, int64_t projAktenID,
                          int64_t kundenAktenID, int64_t subArchivID, int64_t docTypID)>
        ImportDokument;
    std::function<int()> ApplyDokumentTreeSelection;
    std::function<int(int listOnly)> RefreshDokumentView;
    std::function<int()> SaveColumnWidths;
};

extern MainLoopHooks gMainLoopHooks;
// Points every hook at the real procedure again.
void ResetMainLoopHooks();

// The archive document whose row was last dragged out of the archive list.
extern int64_t gDragDokumentID;
// The thread of the update check, started on timer 1; joined by the shutdown.
extern std::thread gUpdateCheckThread;

// Runs until WIN_MAIN's close event, then writes the column widths, releases the hot key and closes
// WIN_MAIN (with the windows it owns).
void RunMainEventLoop();
// One pass: waits at most waitMs for an event, handles it, polls the keys. True once WIN_MAIN's close
// event was handled (the loop ends then).
bool MainLoopPass(int waitMs = 10);
