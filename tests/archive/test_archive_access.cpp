// Who sees which document, and the window that restricts one document to its owner and groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "archive_fixture.h"
#include "core/numbers/gadgets_archive_access.h"
#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

namespace {

// On address 9 (and project 3): D1 owner 4 + group 2, D2 group 2, D3 open, D4 owner 7, D5 groups 2 and 3.
class ArchiveAccess : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (HasFatalFailure()) return;
        // D1 to D5 share address 9 and project 3, so both lists must show the same documents.
        // Document 6 belongs to another address and to no project, so a list that ignores its
        // filter would show it.
        for (int64_t id = 1; id <= 5; ++id) AddDocument(id, "D" + std::to_string(id) + ".pdf", "", "", 9, 3);
        AddDocument(6, "anderswo.pdf", "", "", 8, 0);
        // Six link rows in all, the count that the refusal tests expect to find unchanged. D3 gets
        // none and is therefore open.
        Restrict(1, 0, 4);
        Restrict(1, 2, 0);
        Restrict(2, 2, 0);
        Restrict(4, 0, 7);
        Restrict(5, 2, 0);
        Restrict(5, 3, 0);
        // The order by name (Buchhaltung 3, Technik 4, Vertrieb 2) differs from the order by ID,
        // so a list sorted by the wrong column shows.
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_groups (ID, group_name, group_role) VALUES (2, 'Vertrieb', ''), "
                                   "(3, 'Buchhaltung', ''), (4, 'Technik', '');"));
    }
    // Keeps the list's order, so comparing the result checks the sorting as well.
    static std::vector<int64_t> Ids(const std::vector<DokumentData>& list) {
        std::vector<int64_t> ids;
        for (const DokumentData& d : list) ids.push_back(d.ID);
        return ids;
    }
    using LinkRow = std::tuple<int64_t, int64_t, int64_t>;   // archiveID, userGroupID, userID
    static std::vector<LinkRow> Links() {
        std::vector<LinkRow> rows;
        // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The ORDER BY names all three columns, which is also how std::sort
        // orders the tuples.
        EXPECT_TRUE(DB_Query(gDB, "SELECT archiveID, userGroupID, userID FROM user_archive_link ORDER BY archiveID, "
                                  "userGroupID, userID;"));
        while (DB_NextRow(gDB)) rows.emplace_back(DB_GetInt(gDB, 0), DB_GetInt(gDB, 1), DB_GetInt(gDB, 2));
        DB_Finish(gDB);
        return rows;
    }
    // Opens the window on the document from the archive page's list and runs the steps in it.
    int EditAccess(int64_t docID, const std::vector<Step>& steps) {
        // The lists are loaded with the rights of the moment, so LogIn has to come before
        // EditAccess.
        LoadAdresseDokumente(9);
        gDokumentList = gRecordDokumentList;
        // A value the tests never expect, so a call that did not come to its end is noticed.
        int result = -1;
        DriveModalSteps([&] { result = EditDokumentZugriff(docID); }, steps,
                        [] { CloseBox(WIN_DOKUMENT_ZUGRIFF); });
        // Holds for every outcome, also when the call refuses before any step has run.
        EXPECT_FALSE(gui::IsWindow(WIN_DOKUMENT_ZUGRIFF));
        return result;
    }
    static Step InAccessWindow(std::function<void()> action) {
        return InWindow(WIN_DOKUMENT_ZUGRIFF, "Zugriffsrecht für DMS-Datei", 1, std::move(action));
    }
    // Ticks the box and exactly the groups named (by row text).
    static void Choose(bool privat, const std::vector<std::string>& groups) {
        gui::SetGadgetState(GAD_DOKUMENT_ZUGRIFF_PRIVAT, privat ? 1 : 0);
        const int list = GAD_DOKUMENT_ZUGRIFF_GRUPPEN;
        for (int row = 0; row < gui::CountGadgetItems(list); ++row) {
            const std::string name = gui::GetGadgetItemText(list, row, 1);
            // Each row is set either way, so ticks the window opened with are removed unless they
            // are named. A name that matches no row is passed over without an error, so a misspelt
            // group shows only in the saved rows.
            const bool on = std::find(groups.begin(), groups.end(), name) != groups.end();
            gui::SetGadgetItemState(list, row, on ? gui::ITEM_CHECKED : 0);
        }
    }
};

TEST_F(ArchiveAccess, ListsAndTheTestOfOneDocumentFollowOwnerAndGroups) {
    struct Case {
        int64_t user;
        std::string groups;
        bool management;
        std::vector<int64_t> listed;   // newest first
        int checkD2;
    };
    // User 4 in group 3 sees D1 as its owner, D3 because it is open and D5 through group 3; D2
    // needs group 2 and D4 belongs to user 7, which gives 5, 3, 1. The third case has a blank
    // after the comma in the group list. User 1 without groups sees no more than user 8. With user
    // management off even the private D4 is listed.
    const std::vector<Case> cases = {
        {4, "3", true, {5, 3, 1}, 0},
        {5, "2", true, {5, 3, 2, 1}, 1},
        {6, "3, 2", true, {5, 3, 2, 1}, 1},
        {8, "", true, {3}, 0},
        {1, "", true, {3}, 0},
        {0, "0", false, {5, 4, 3, 2, 1}, 1},
    };
    ScriptedResponder noMessages;
    for (const Case& c : cases) {
        SCOPED_TRACE("user " + std::to_string(c.user) + " groups '" + c.groups + "'");
        if (c.management) LogIn(c.user, c.groups);
        else LogOff();
        LoadAdresseDokumente(9);
        EXPECT_EQ(Ids(gRecordDokumentList), c.listed);
        // Both loaders fill the same gRecordDokumentList, so the address list has to be compared
        // before this call replaces it.
        LoadProjektDokumente(3);
        EXPECT_EQ(Ids(gRecordDokumentList), c.listed);
        EXPECT_EQ(CheckDokumentZugriff(2), c.checkD2);
    }
    // Every column of a listed record.
    LoadAdresseDokumente(9);
    const DokumentData* d3 = FindRecordDokument(3);
    ASSERT_NE(d3, nullptr);
    EXPECT_EQ(d3->datei_name, "D3.pdf");
    EXPECT_EQ(d3->datei_datum, "01.01.2026 08:00:00");
    EXPECT_EQ(d3->datei_size, 3);
    EXPECT_EQ(d3->kundenID, 9);
    EXPECT_EQ(d3->projID, 3);
    // Address 0 must not leave the rows of address 9 from the load above in place.
    LoadAdresseDokumente(0);
    EXPECT_TRUE(gRecordDokumentList.empty());
}

// The address list must not scan the whole archive.
TEST_F(ArchiveAccess, TheAddressListReadsThroughItsIndexes) {
    // SQLite plans with the indexes that exist when the statement is prepared, so they must be
    // there before the plan is asked for.
    CreateDatabaseIndexes(gDB);
    // With user management on and two groups, the query has to carry the access condition, the
    // part that reads user_archive_link.
    LogIn(6, "3, 2");
    const DokumentQuery query = BuildDokumentZugriffQuery("Dok_Archiv.kundenID=? ORDER BY Dok_Archiv.ID DESC;", {9});
    // The statement is only explained, not run. Column 3 of each plan row is its description, such
    // as a search of a table with the index it uses.
    ASSERT_TRUE(DB_Query(gDB, "EXPLAIN QUERY PLAN " + query.sql, query.params));
    std::string plan;
    while (DB_NextRow(gDB)) plan += DB_GetText(gDB, 3) + "\n";
    DB_Finish(gDB);
    EXPECT_NE(plan.find("Dok_Archiv USING INDEX dok_archiv_kundenID"), std::string::npos) << plan;
    EXPECT_NE(plan.find("user_archive_link USING INDEX user_archive_link_archiveID"), std::string::npos) << plan;
}

TEST_F(ArchiveAccess, AFailedListLoadIsToldAndLeavesTheListEmpty) {
    // Fills the list first; without that the check for an empty list at the end would prove
    // nothing.
    LoadAdresseDokumente(9);
    ASSERT_FALSE(gRecordDokumentList.empty());
    // User management is off here, so the load is expected to read the link table, and to fail
    // without it, even then.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_archive_link;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die DMS-Daten konnten nicht geladen werden!\rno such table", gui::ID_OK,
                            gui::MB_ICONERROR);
    LoadAdresseDokumente(9);
    EXPECT_TRUE(gRecordDokumentList.empty());
}

TEST_F(ArchiveAccess, WindowRefusals) {
    {
        // SetUp leaves user management off, which is what the first refusal needs.
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis",
                                "Die Rechtevergabe für DMS-Dateien kann nur mit eingeschalteter Benutzerverwaltung "
                                "erfolgen!",
                                gui::ID_OK, gui::MB_ICONINFORMATION);
        EXPECT_EQ(EditDokumentZugriff(2), 0);
    }
    {
        // User 5 in group 2 is kept out in two ways: D4 is neither his nor open to his group,
        // while D1 is open to group 2 but has user 4 as its owner, so he may see it and still not
        // change its rights.
        LogIn(5, "2");
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "diese Datei zu öffnen bzw. zu bearbeiten!", gui::ID_OK,
                                gui::MB_ICONERROR);
        EXPECT_EQ(EditDokumentZugriff(4), 0);
        responder.ExpectMessage("Fehler",
                                "Sie haben nicht die Berechtigung, die private Datei eines anderen Nutzers zu "
                                "bearbeiten!",
                                gui::ID_OK, gui::MB_ICONERROR);
        // No steps are given, since the refusal has to come without any input in the window.
        EXPECT_EQ(EditAccess(1, {}), 0);
    }
    // None of the three refusals may have touched the six rows from SetUp.
    EXPECT_EQ(Links().size(), 6u);
}

TEST_F(ArchiveAccess, WindowSavesOwnerAndGroupsAllOrNothing) {
    ScriptedResponder noMessages;
    LogIn(5, "2");
    // D2 opens with group "Vertrieb" ticked, the box clear, the groups by name.
    EXPECT_EQ(EditAccess(2, {InAccessWindow([] {
                                 const int list = GAD_DOKUMENT_ZUGRIFF_GRUPPEN;
                                 EXPECT_EQ(gui::GetGadgetText(GAD_DOKUMENT_ZUGRIFF_DATEI), "D2.pdf");
                                 EXPECT_EQ(gui::GetGadgetState(GAD_DOKUMENT_ZUGRIFF_PRIVAT), 0);
                                 // A fatal assertion leaves only this lambda: the rows are then
                                 // not read and the button below is not pressed.
                                 ASSERT_EQ(gui::CountGadgetItems(list), 3);
                                 std::vector<std::string> rows;
                                 // Packs each row into one text: the name, the group ID kept as
                                 // item data, and a plus when ticked. Group 2 with its tick
                                 // becomes "Vertrieb#2+".
                                 for (int row = 0; row < 3; ++row)
                                     rows.push_back(gui::GetGadgetItemText(list, row, 1) + "#" +
                                                    std::to_string(gui::GetGadgetItemData(list, row)) +
                                                    (gui::GetGadgetItemState(list, row) & gui::ITEM_CHECKED ? "+" : ""));
                                 EXPECT_EQ(rows, (std::vector<std::string>{"Buchhaltung#3", "Technik#4", "Vertrieb#2+"}));
                                 // Takes the tick off Vertrieb and makes the document private, so
                                 // the group row {2, 2, 0} has to give way to the owner row {2, 0,
                                 // 5} of the logged-in user.
                                 Choose(true, {});
                                 ClickGadget(WIN_DOKUMENT_ZUGRIFF, GAD_DOKUMENT_ZUGRIFF_UEBERNEHMEN);
                             })}),
              1);
    // The rows from SetUp without the one of D2. Comparing the whole table against them also
    // catches a save that changes another document's rights.
    const std::vector<LinkRow> others = {{1, 0, 4}, {1, 2, 0}, {4, 0, 7}, {5, 2, 0}, {5, 3, 0}};
    auto with = [&](std::vector<LinkRow> rows) {
        rows.insert(rows.end(), others.begin(), others.end());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(Links(), with({{2, 0, 5}}));

    // A failing second insert keeps the old rows and the window open.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_group BEFORE INSERT ON user_archive_link WHEN NEW.userGroupID=3 "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    {
        ScriptedResponder responder;
        // The database's own text, here the one raised by the trigger, follows the program's
        // message after the line break.
        responder.ExpectMessage("DB Fehler", "Fehler beim Speichern der DMS-Zuordnung!\rgesperrt", gui::ID_OK,
                                gui::MB_ICONERROR);
        EXPECT_EQ(EditAccess(2, {InAccessWindow([] {
                                     // The box is ticked now because the save above made user 5
                                     // the owner, which also lets him open the window again.
                                     EXPECT_EQ(gui::GetGadgetState(GAD_DOKUMENT_ZUGRIFF_PRIVAT), 1);
                                     // Buchhaltung is group 3, the one the trigger rejects;
                                     // Vertrieb alone would have been accepted.
                                     Choose(true, {"Buchhaltung", "Vertrieb"});
                                     ClickGadget(WIN_DOKUMENT_ZUGRIFF, GAD_DOKUMENT_ZUGRIFF_UEBERNEHMEN);
                                 }),
                                 InAccessWindow([] {
                                     // This step can only run if the window outlived the failed
                                     // save. Cancelling it gives the result 0.
                                     ClickGadget(WIN_DOKUMENT_ZUGRIFF, GAD_DOKUMENT_ZUGRIFF_ABBRECHEN);
                                 })}),
                  0);
    }
    // The old owner row is there exactly once and no Vertrieb row was added, so removing the old
    // rows and inserting the new ones must take effect together or not at all.
    EXPECT_EQ(Links(), with({{2, 0, 5}}));

    // Nothing ticked: the document is open to everybody.
    EXPECT_EQ(EditAccess(2, {InAccessWindow([] {
                                 // Saving an empty choice counts as a save and returns 1. It
                                 // inserts no row, so the trigger, which is still in place, does
                                 // not fire.
                                 Choose(false, {});
                                 ClickGadget(WIN_DOKUMENT_ZUGRIFF, GAD_DOKUMENT_ZUGRIFF_UEBERNEHMEN);
                             })}),
              1);
    EXPECT_EQ(Links(), with({}));
}

TEST_F(ArchiveAccess, WindowClosesUnsavedWhenTheGroupsCannotBeLoaded) {
    // User 5 passes the access check on D2 through group 2, so the missing group table is the only
    // thing that stops the window.
    LogIn(5, "2");
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_groups;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Benutzergruppen konnten nicht geladen werden!\rno such table",
                            gui::ID_OK, gui::MB_ICONERROR);
    EXPECT_EQ(EditAccess(2, {}), 0);
    // Had the window saved without its group list, D2 would have lost its group row and the count
    // would be 5.
    EXPECT_EQ(Links().size(), 6u);
}

// A document-type combo offers "keine Auswahl" and the types by name; a number that names no gadget is
// left alone.
TEST_F(ArchiveAccess, TypeCombosOfferKeineAuswahlThenTypesByName) {
    // Without IDs given, Vertrag becomes 1 and Angebot 2, so the order by name is the reverse of
    // the order by ID.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Types (bezeichnung) VALUES ('Vertrag'), ('Angebot');"));
    // The combos are filled from the loaded types, so these have to be read again after the
    // insert.
    LoadDokumentTypMap();
    gui::OpenWindow(WIN_DOKUMENT_EDIT, 0, 0, 300, 150, "Typen", gui::WF_TITLEBAR);
    FillDokumentTypCombo(GAD_MAHNUNG_DOKTYP);   // not in this window: nothing happens
    EXPECT_FALSE(gui::IsGadget(GAD_MAHNUNG_DOKTYP));
    for (int combo : {GAD_DOKUMENT_EDIT_TYP, GAD_MAHNUNG_DOKTYP, GAD_VORLAGE_DOCTYPE, GAD_SCHREIBEN_DOCTYPE}) {
        SCOPED_TRACE(combo);
        gui::ComboBoxGadget(combo, 5, 30, 200, 20);
        FillDokumentTypCombo(combo);
        std::vector<std::string> items;
        for (int i = 0; i < gui::CountGadgetItems(combo); ++i)
            items.push_back(gui::GetGadgetItemText(combo, i) + "#" + std::to_string(gui::GetGadgetItemData(combo, i)));
        // The first entry carries 0 as its item data, the value for no type; the others carry
        // their type's ID.
        EXPECT_EQ(items, (std::vector<std::string>{"keine Auswahl#0", "Angebot#2", "Vertrag#1"}));
        // The first entry is already selected after filling, so an untouched combo stands for no
        // type.
        EXPECT_EQ(gui::GetGadgetState(combo), 0);
        // Each combo is made in the same place, so it is freed before the next one is created.
        gui::FreeGadget(combo);
    }
    gui::CloseWindow(WIN_DOKUMENT_EDIT);
}

}  // namespace
