// The program's own shutdown after the main window has closed. Every worker thread is asked to end
// and joined before the databases close, so that no thread uses a connection that is gone; the run's
// temporary files go last.
#include "activities/activities.h"
#include "app/app_operations.h"
#include "app/main_loop.h"
#include "app/plugin_host.h"
#include "app/startup.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/extension_images.h"
#include "core/open_databases.h"
#include "core/process_watch.h"
#include "core/temp_folders.h"
#include "core/update_check.h"
#include "dategadgets/dategadgets.h"
#include "mail/mail.h"

void ShutdownApp() {
    // Every mail synchronisation hears its stop before any is waited for: a page sync that waits for a
    // tile's hold on its account would otherwise begin a new run once the ended tile lets go. A stop
    // ends a synchronisation's connections and parse workers at once.
    gDispatch.RequestMailSyncStop();
    StopProcessWatch();
    PreviewImage_StopThread();
    Dashboard_KillThreads();   // asks every tile first, then joins them
    StopUpdateCheck();   // ends a request in flight at once
    if (gUpdateCheckThread.joinable()) gUpdateCheckThread.join();
    if (gExtensionImageThread.joinable()) gExtensionImageThread.join();
    Calendar_StopCaretThread();
    gDispatch.StopMailSync();

    CloseDatabases();
    if (gMailDB != 0) {
        DB_Close(gMailDB);
        gMailDB = 0;
    }

    Dashboard_SaveLayout();
    ClosePluginLibraries();
    // Last: no thread is left that could still write a temporary file.
    RemoveRunTempFolder();
}
