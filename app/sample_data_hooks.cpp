/*
 * Connects lower layers to the program's own state: the core's sample data gets lambdas for the
 * address list, the archive and the reload, which read that state when called, and the Word layer
 * gets its temporary root.
 */
#include "app/sample_data_hooks.h"

#include <cstdint>
#include <string>

#include "addresses/addresses.h"
#include "app/app_operations.h"
#include "archive/archive.h"
#include "core/sample_data.h"
#include "core/settings.h"
#include "letters/letter_files.h"
#include "platform/word/word.h"

void InstallSampleDataHooks() {
    gSampleDataHooks.addressListEmpty = [] { return gAdressList.empty(); };
    gSampleDataHooks.importDokument = [](const std::string& file, int64_t subArchivID) {
        return gDispatch.ImportDokument(file, 0, 0, 0, 0, subArchivID, 0);
    };
    gSampleDataHooks.storedFile = [](int64_t docID) { return ArchivRowPath(docID); };
    gSampleDataHooks.reloadAllData = [] { return gDispatch.ReloadAllData(); };
}

void UseProgramTempFolderForWord() {
    // Starting from the current configuration keeps its other settings as they are.
    word::Config config = word::GetConfig();
    config.tempRoot = gTempDir;
    word::SetConfig(config);
}
