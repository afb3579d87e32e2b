// A database with two history types, an address and a project for the history dialog and its links.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "activities/activities.h"
#include "activities/history.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/db.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "tests/users/user_database.h"
#include "users/users.h"

// Prepares the data that the history dialog works on and gives tests short ways to add rows, read
// links and act in the dialogs. Address, project and types are put straight into the global lists,
// with no rows inserted for them here, while history entries and links go through the database. A
// test usually adds rows, narrows the rights if needed, and then hands steps built by Dialog,
// NewDialog or LinkDialog to the code that drives the modal loops. TearDown empties the lists
// again, since they are global and outlive the test.
class HistoryDialogDatabase : public InitScriptDatabase {
protected:
    static constexpr int64_t kAdresse = 12;
    static constexpr int64_t kProjekt = 7;
    static constexpr int64_t kAnruf = 1;
    static constexpr int64_t kBesuch = 2;

    void SetUp() override {
        InitScriptDatabase::SetUp();
        // Without this check the rest would run on a database whose set-up has failed.
        if (HasFatalFailure()) return;
        if (gRechtModulList.empty()) DefineRechtModule();
        clk::SetManual(0, clk::MakeDate(2024, 3, 5, 14, 47, 5));
        gNutzerID = 0;
        gNutzerRechte.clear();
        gVerlaufList.clear();
        gVerlaufLinkList.clear();
        gVerlaufTypen = {{kAnruf, "Anruf", "", 0}, {kBesuch, "Besuch", "", 0}};
        AdresseData adresse;
        adresse.ID = kAdresse;
        adresse.anrede = "Frau";
        adresse.name = "Huber";
        adresse.vorname = "Anna";
        adresse.ort = "Passau";
        gAdressList = {adresse};
        ProjektData projekt;
        projekt.ID = kProjekt;
        projekt.name = "Umbau";
        gProjektList = {projekt};
        // Marks the one-project list above as loaded; TearDown takes the mark back together with
        // the list so that the two agree.
        gProjekteLoaded = 1;
    }
    void TearDown() override {
        gNutzerID = 0;
        gNutzerRechte.clear();
        gVerlaufList.clear();
        gVerlaufLinkList.clear();
        gVerlaufTypen.clear();
        gAdressList.clear();
        gProjektList.clear();
        gProjekteLoaded = 0;
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }

    // Returns the ID of the new row, which AddLinkRow and StoredLinks take as verlaufID. The row
    // goes to the table alone; gVerlaufList is not touched.
    static int64_t AddRow(int64_t adr, int64_t proj, int64_t datum, int64_t zeit, int64_t typ,
                          const std::string& bemerkung, int64_t user = 0, int64_t marked = 0, int64_t addInt1 = 0) {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO verlauf (adrID, projID, datumISO, uhrzeitISO, verlauf_typID, "
                                   "bemerkung, userID, isMarked, addInt1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);",
                              {adr, proj, datum, zeit, typ, bemerkung, user, marked, addInt1}));
        return DB_LastInsertID(gDB);
    }
    static int64_t AddLinkRow(int64_t verlaufID, const std::string& table, int64_t fID) {
        EXPECT_TRUE(DB_Update(gDB, "INSERT INTO verlauf_addData (verlaufID, fTable, fID) VALUES (?, ?, ?);",
                              {verlaufID, table, fID}));
        return DB_LastInsertID(gDB);
    }
    // The links of an entry as "table id", in row order.
    static std::vector<std::string> StoredLinks(int64_t verlaufID) {
        std::vector<std::string> links;
        EXPECT_TRUE(DB_Query(gDB, "SELECT fTable, fID FROM verlauf_addData WHERE verlaufID=? ORDER BY ID;",
                             {verlaufID}));
        while (DB_NextRow(gDB)) links.push_back(DB_GetText(gDB, 0) + " " + std::to_string(DB_GetInt(gDB, 1)));
        // Ends the query before the caller starts another one on gDB.
        DB_Finish(gDB);
        return links;
    }
    // Addresses and projects read only (or as given), the rest full.
    static void LimitRights(char adressen, char projekte) {
        gNutzerID = 5;
        // Starts from 19 full rights and replaces two places: the inner call sets the addresses,
        // the outer one the projects on that result. LimitRights('r', 'x') thus limits the
        // addresses alone.
        gNutzerRechte = SetRolleChar(SetRolleChar(std::string(19, 'x'), RECHT_ADRESSEN, std::string(1, adressen)),
                                     RECHT_PROJEKTE, std::string(1, projekte));
    }
    static Step Dialog(std::function<void()> action) { return InWindow(31, "Aktivität bearbeiten", 1, action); }
    // Shares window 31 with the edit dialog, so the title is what differs between the two steps.
    static Step NewDialog(std::function<void()> action) { return InWindow(31, "Neue Aktivität", 1, action); }
    static Step LinkDialog(std::function<void()> action) { return InWindow(32, "Aktivität verknüpfen", 2, action); }
};
