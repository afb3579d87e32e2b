// A temporary archive: the main database made by the init file, an archive folder and a source
// folder beside it, the clock standing at 31.03.2026 23:59:59, the desktop opener recorded, user
// management off; addresses and projects are rows the test adds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "addresses/address_folders.h"
#include "addresses/addresses.h"
#include "addresses/project_folders.h"
#include "addresses/projects.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/settings.h"
#include "file_bytes.h"
#include "platform/clock/clock.h"
#include "platform/process/process.h"
#include "users/rights.h"
#include "tests/users/user_database.h"

// Gives each test a database with archive and source folders of its own and puts the program's
// globals into a known state. SetUp saves the globals it overwrites before it redirects the
// archive path, logs off, stops the clock and records opened paths; TearDown puts them back and
// empties the loaded lists, so the next test in the same process starts without this one's rows.
// The static helpers write rows straight into gDB and, where the program keeps a list of them,
// reload that list or mark it as not loaded. LogIn and LogOff can be called at any point in
// between, since they only set globals.
class ArchiveFixture : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked for
        // here before dir_ and the database are used.
        if (HasFatalFailure()) return;
        archiv_ = dir_ + "/Archiv/";
        source_ = dir_ + "/Quelle/";
        std::filesystem::create_directories(archiv_);
        std::filesystem::create_directories(source_);
        // Must come before gArchivPfad is set and before LogOff, else TearDown would restore the
        // test's own values. The values stand in the order of the members of saved_.
        saved_ = {gArchivPfad, gNutzerID, gNutzerGruppen, gNutzerverwaltungAktiv, gNutzerRechte};
        gArchivPfad = archiv_;
        LogOff();
        clk::SetManual(0, clk::MakeDate(2026, 3, 31, 23, 59, 59));
        opened_.clear();
        // The callback holds this fixture's pointer, so it must be taken out again before the
        // fixture is destroyed; TearDown does that first.
        previousOpener_ = proc::SetDesktopOpener([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
    }
    void TearDown() override {
        proc::SetDesktopOpener(previousOpener_);
        clk::SetReal();
        gArchivPfad = saved_.archiv;
        gNutzerID = saved_.user;
        gNutzerGruppen = saved_.groups;
        gNutzerverwaltungAktiv = saved_.active;
        gNutzerRechte = saved_.rights;
        gDokumentList.clear();
        gRecordDokumentList.clear();
        gAdressList.clear();
        gAdressAkten.clear();
        gProjektAkten.clear();
        gProjektList.clear();
        // Goes with the emptied gProjektList: a flag left set would claim that the empty list is
        // loaded.
        gProjekteLoaded = 0;
        InitScriptDatabase::TearDown();
    }
    static void LogOff() {
        gNutzerverwaltungAktiv = 0;
        gNutzerID = 0;
        gNutzerGruppen = "0";
        gNutzerRechte.clear();
    }
    // A user with every right and these groups, user management on.
    static void LogIn(int64_t user, const std::string& groups) {
        gNutzerverwaltungAktiv = 1;
        gNutzerID = user;
        gNutzerGruppen = groups;
        gNutzerRechte = std::string(19, 'x');
    }
    std::string Source(const std::string& name, const std::string& bytes) {
        WriteBytes(source_ + name, bytes);
        return source_ + name;
    }
    // The next document gets this ID.
    static void NextDocumentID(int64_t id) {
        // SQLite keeps the last ID given out per AUTOINCREMENT table here. The row is missing
        // until the first insert and the table has no unique key, so delete and insert is used
        // instead of an update. For id 50 it stores 49, and the next document gets 50 unless the
        // table already holds a higher ID.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM sqlite_sequence WHERE name='Dok_Archiv';"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO sqlite_sequence (name, seq) VALUES ('Dok_Archiv', ?);", {id - 1}));
    }
    // Writes the row only; no file is put into the archive folder for it.
    static void AddDocument(int64_t id, const std::string& name, const std::string& archivName,
                            const std::string& importDatum, int64_t kundenID = 0, int64_t projID = 0) {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Dok_Archiv (ID, datei_name, archiv_name, datei_datum, import_datum, "
                              "datei_size, kundenID, projID, projAktenID, kundenAktenID, subArchivID, docTypID) "
                              "VALUES (?, ?, ?, '01.01.2026 08:00:00', ?, 3, ?, ?, 0, 0, 0, 0);",
                              {id, name, archivName, importDatum, kundenID, projID}));
    }
    // Rows of Kunden and Projekte, read again as the program's lists would be.
    static void AddAddress(int64_t id, const std::string& anrede, const std::string& vorname, const std::string& name) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (ID, anrede, vorname, name) VALUES (?, ?, ?, ?);",
                              {id, anrede, vorname, name}));
        LoadAdressen();
    }
    static void AddProject(int64_t id, const std::string& name) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte (ID, name) VALUES (?, ?);", {id, name}));
        // Only marks the projects as not loaded, while AddAddress reloads its list at once.
        gProjekteLoaded = 0;
    }
    // One row grants one thing: callers give a group with user 0, or an owner with group 0. A
    // document without a row is open to everybody.
    static void Restrict(int64_t doc, int64_t group, int64_t user) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_archive_link (archiveID, userGroupID, userID) VALUES (?, ?, ?);",
                              {doc, group, user}));
    }
    static int64_t Count(const std::string& sql, const DbParams& params = {}) {
        // Stays -1 when the query fails, so a failure cannot pass for a count of 0.
        int64_t count = -1;
        if (DB_Query(gDB, sql, params)) {
            if (DB_NextRow(gDB)) count = DB_GetInt(gDB, 0);
            DB_Finish(gDB);
        }
        return count;
    }
    // Every regular file below the archive folder, relative to it.
    std::vector<std::string> ArchiveFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(archiv_))
            if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), archiv_).string());
        // Directory iteration has no fixed order; sorting lets tests compare the whole list.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string archiv_;
    std::string source_;
    std::vector<std::string> opened_;
    proc::DesktopOpener previousOpener_;
    struct {
        std::string archiv;
        int64_t user = 0;
        std::string groups;
        int active = 0;
        std::string rights;
    } saved_;
};
