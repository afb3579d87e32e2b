// Imports one file into the archive as the program does and ends itself with SIGKILL at the named
// step of the import, standing in for a program killed there. Arguments: database file, archive
// folder, file to import, step ("" runs the import through). Exit 0 when the import succeeded.
#include <signal.h>
#include <unistd.h>

#include <string>

#include "archive/archive.h"
#include "archive/archive_store.h"
#include "core/db.h"
#include "core/settings.h"

namespace {
std::string gKillAt;
}

int main(int argc, char** argv) {
    if (argc < 5) return 64;
    gDB = DB_Open(argv[1]);
    if (!gDB) return 65;
    gArchivPfad = argv[2];
    gKillAt = argv[4];
    gImportStepHook = [](const char* step) {
        if (gKillAt == step) kill(getpid(), SIGKILL);
    };
    return ImportDokument(argv[3], 0, 0, 0, 0, 0, 0) > 0 ? 0 : 1;
}
