// Opening the program's two databases at start-up: the main database (created and initialised from
// bin/sql/orvane_init.sql when it is new, else checked for the schema update) and the preview-image
// database, whose failures only switch the preview service off.
#pragma once

#include <cstdint>
#include <string>

#include "core/db.h"         // DbHandle
#include "core/settings.h"   // gDBFile, gThumbDBFile, gThumbnailService, gBinDir

// Below gBinDir.
inline constexpr const char* DB_INIT_FILE = "sql/orvane_init.sql";
inline constexpr const char* DB_THUMBS_INIT_FILE = "sql/orvane_thumbs_init.sql";

enum class OpenDatabasesResult {
    Ready,               // gDB is open and current; the start-up goes on
    MainUnusable,        // the main database could not be created or opened (message shown): end as a failure
    SchemaFailed,        // a new main database could not be initialised (message shown, gDB closed, no
                         // tables left behind, so the next start initialises it again): end as a failure
    UpdateCheckFailed,   // the structure file of the schema update is unusable (message shown, gDB closed,
                         // nothing run): end as a failure
    UpdateDeclined,      // the user cancelled the schema update (gDB closed): end as the user chose
};

// The main database file opened at the start. It stays in use until the program ends, also when the
// settings name another file for the next start (gDBFile); what belongs to the database (the mail
// caches, the key of the mail passwords) lies beside this one.
extern std::string gOpenedDBFile;

// Opens gDB and gThumbDB, initialises or checks the schema, opens the preview worker's connections
// when gThumbnailService is 1 and fills the column-count cache. The caller ends the program unless
// the result is Ready.
OpenDatabasesResult OpenDatabases();

// False when the last OpenDatabases found the main database's file or folder unwritable (and said so):
// the start then leaves out its own repairs, which could only fail.
bool DatabaseChangesCanBeKept();

// Creates the tables of a new main database on gDB from the init file, with DB_VERSION, in one
// transaction; failures are shown. The version is the one the structure file of the schema update
// names (DBUPDATE_STRUCTURE_FILE, the one place that holds it); without a usable structure file
// nothing is created. True when the database was initialised; on false it has no tables.
bool InitDatabaseSchema();

// Creates the indexes that the document lists rely on, where they are missing; failures are ignored.
void CreateDatabaseIndexes(DbHandle db);

// True when the preview service is on and OpenDatabases opened both of the worker's connections: the
// caller then starts the worker.
bool PreviewWorkerConnectionsOpen();

// The thumbnail file belongs to one main database: both carry the same random key (Settings
// THUMB_DB_KEY, and the table thumb_owner of the thumbnail file). A thumbnail file with another key is
// emptied and takes this key; one without a key adopts it. Failures leave the files as they were.
void BindThumbnailFile(DbHandle mainDb, DbHandle thumbDb);

// Closes the four connections that OpenDatabases may have opened.
void CloseDatabases();
