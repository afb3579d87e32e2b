// The history entry dialog: opening an entry, the hints, saving a new and an existing entry, an entry
// deleted meanwhile, and what read-only users may do.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "activities/history_dialog.h"
#include "activities/popups.h"
#include "core/db.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/gadgets_history_dialog.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "history_dialog_fixture.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// Plays scripted user steps against the modal entry dialog and checks its gadgets, its return
// value and the rows left in the verlauf table. A test first inserts rows, then calls LoadVerlauf,
// because the dialog finds its entry in the loaded history, and last calls Run, which opens the
// dialog and feeds it the steps. Message box answers go into a ScriptedResponder before the call
// that raises them. A step usually ends with the action it triggers, and the step after it checks
// the outcome. Rows and StoredLinks then show what reached the database, whatever the gadgets
// displayed.
class HistoryDialog : public HistoryDialogDatabase {
protected:
    // EditVerlauf blocks until its window closes, so it runs inside DriveModalSteps and hands its
    // answer out through the captured result. The start value -1 is neither of the answers the
    // tests expect (0 for closed, 1 for saved or deleted), so a call that never finished stands
    // out. The window check catches a dialog left open, which would disturb the test that follows.
    static int Run(int64_t verlaufID, int64_t adrID, int64_t projID, int64_t modul, std::vector<Step> steps) {
        int result = -1;
        DriveModalSteps([&] { result = EditVerlauf(verlaufID, adrID, projID, modul); }, steps,
                        [] { CloseBox(WIN_VERLAUF); });
        EXPECT_FALSE(gui::IsWindow(WIN_VERLAUF));
        return result;
    }
    // Turns the date gadget's numeric state into text, so that a failed comparison shows a
    // readable date and time.
    static std::string ShownTime() { return clk::FormatDate("%dd.%mm.%yyyy %hh:%ii", gui::GetGadgetState(GAD_VERLAUF_DATUM)); }
    // Returns the data of the selected row, not its position. Without a selection it gives -99,
    // because 0 is already the data of the row "Bitte auswählen ...".
    static int64_t ChosenType() {
        const int64_t item = gui::GetGadgetState(GAD_VERLAUF_TYP);
        return item < 0 ? -99 : gui::GetGadgetItemData(GAD_VERLAUF_TYP, static_cast<int>(item));
    }
    // Finds the row by its type, so tests don't depend on the order of the combo. If no row
    // carries the type, the selection stays as it was and nothing is reported; a test notices that
    // only through its later checks.
    static void ChooseType(int64_t typID) {
        for (int item = 0; item < gui::CountGadgetItems(GAD_VERLAUF_TYP); ++item)
            if (gui::GetGadgetItemData(GAD_VERLAUF_TYP, item) == typID) gui::SetGadgetState(GAD_VERLAUF_TYP, item);
    }
    // A right click on the button at the right end of a select field (200 wide: the button from 170 on).
    static void EmptyField(int gadget) { ClickCanvasAt(WIN_VERLAUF, gadget, 190, gui::ET_RIGHT_CLICK); }

    // (adrID, projID, datumISO, uhrzeitISO, typ, bemerkung, userID, isMarked, addInt1) of every row.
    using Row = std::tuple<int64_t, int64_t, int64_t, int64_t, int64_t, std::string, int64_t, int64_t, int64_t>;
    // Reads by position from SELECT *, so the tuple depends on the column order of the table:
    // column 0, the ID, is skipped and columns 1 to 9 fill the Row fields in order. Sorting by ID
    // gives insertion order. DB_Finish ends the query before the connection is used again.
    static std::vector<Row> Rows() {
        std::vector<Row> rows;
        EXPECT_TRUE(DB_Query(gDB, "SELECT * FROM verlauf ORDER BY ID;"));
        while (DB_NextRow(gDB))
            rows.emplace_back(DB_GetInt(gDB, 1), DB_GetInt(gDB, 2), DB_GetInt(gDB, 3), DB_GetInt(gDB, 4),
                              DB_GetInt(gDB, 5), DB_GetText(gDB, 6), DB_GetInt(gDB, 7), DB_GetInt(gDB, 8),
                              DB_GetInt(gDB, 9));
        DB_Finish(gDB);
        return rows;
    }
};

TEST_F(HistoryDialog, OpensAnEntryWithItsTimeTypeReferencesRemarkAndLinks) {
    struct Case {
        int64_t zeit;
        std::string shown;
    };
    // The link added below points at this project, and a link's text is looked up in the table it
    // names, so the record has to exist for "Umbau" to appear in the link list.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte (ID, name) VALUES (?, 'Umbau');", {kProjekt}));
    // Times are stored as hour * 100 + minute: 905 is 9 and 5, shown as 09:05. The other two are
    // the limits of a day; 0 must appear as midnight and not as a missing time.
    for (const Case& c : {Case{905, "05.03.2024 09:05"}, Case{0, "05.03.2024 00:00"}, Case{2359, "05.03.2024 23:59"}}) {
        const int64_t id = AddRow(kAdresse, kProjekt, 20240305, c.zeit, kBesuch, "Termin vor Ort");
        AddLinkRow(id, "Projekte", kProjekt);
        // Has to follow the insert in each round, since the dialog takes the entry from the loaded
        // list and the new row is not in it yet.
        LoadVerlauf(kAdresse, 0);
        // Address and project are passed as 0, so the values checked in the step can come only
        // from the entry itself.
        const int result = Run(id, 0, 0, RECHT_ADRESSEN, {Dialog([&] {
                                   EXPECT_EQ(ShownTime(), c.shown);
                                   EXPECT_EQ(ChosenType(), kBesuch);
                                   EXPECT_EQ(SelectGadget_GetValue(GAD_VERLAUF_ADRESSE), kAdresse);
                                   EXPECT_EQ(SelectGadget_GetText(GAD_VERLAUF_ADRESSE), "Frau Huber, Anna");
                                   EXPECT_EQ(SelectGadget_GetValue(GAD_VERLAUF_PROJEKT), kProjekt);
                                   EXPECT_EQ(SelectGadget_GetText(GAD_VERLAUF_PROJEKT), "Umbau");
                                   EXPECT_EQ(gui::GetGadgetText(GAD_VERLAUF_BEMERKUNG), "Termin vor Ort");
                                   // A failed ASSERT leaves the step at once, which keeps row 0 of
                                   // an empty list from being read; the click on the close button
                                   // is then skipped too.
                                   ASSERT_EQ(gui::CountGadgetItems(GAD_VERLAUF_LINK_LIST), 1);
                                   EXPECT_EQ(gui::GetGadgetItemText(GAD_VERLAUF_LINK_LIST, 0, 2), "Umbau");
                                   EXPECT_FALSE(gui::IsGadgetHidden(GAD_VERLAUF_LOESCHEN));
                                   ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN);
                               })});
        // Closing without saving answers 0. The time is printed because the three rounds share
        // this line.
        EXPECT_EQ(result, 0) << c.zeit;
    }
}

TEST_F(HistoryDialog, AnEntryNotInTheLoadedHistoryIsReportedAndNotOpened) {
    const int64_t id = AddRow(kAdresse, 0, 20240305, 905, kAnruf, "x");
    gVerlaufList.clear();   // the window has not loaded it
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Die Instanz des Datensatzes konnte nicht ermittelt werden!", gui::ID_OK,
                            gui::MB_ICONERROR);
    // The step list is empty because no window should open. The answer is the same 0 as for a
    // dialog closed without saving.
    EXPECT_EQ(Run(id, 0, 0, RECHT_ADRESSEN, {}), 0);
}

TEST_F(HistoryDialog, NewEntryGivesBothHintsThenSavesWithTheCurrentTimeAndAuthor) {
    // Set before the dialog opens; the saved row is expected to carry this 0 as its userID.
    gNutzerID = 0;
    ScriptedResponder responder;
    // The hints come in the order of the steps: the first save has an address but no type, the
    // second a type but neither address nor project.
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie einen Aktivitäts-Typ aus!", gui::ID_OK, gui::MB_ICONINFORMATION);
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie eine Adresse oder ein Projekt aus!", gui::ID_OK,
                            gui::MB_ICONINFORMATION);
    const int result = Run(0, kAdresse, 0, RECHT_ADRESSEN,
                           {NewDialog([] {
                                // The same clock time appears in the saved row as 14 * 100 + 47 =
                                // 1447.
                                EXPECT_EQ(ShownTime(), "05.03.2024 14:47");
                                EXPECT_EQ(ChosenType(), 0);
                                EXPECT_EQ(gui::GetGadgetItemText(GAD_VERLAUF_TYP, 0), "Bitte auswählen ...");
                                EXPECT_TRUE(gui::IsGadgetHidden(GAD_VERLAUF_LOESCHEN));
                                EXPECT_EQ(SelectGadget_GetValue(GAD_VERLAUF_ADRESSE), kAdresse);
                                EXPECT_EQ(SelectGadget_GetText(GAD_VERLAUF_PROJEKT), "Projekt auswählen ...");
                                // The blanks show that trimming happens on saving and not in the
                                // field. The apostrophe would end a quoted SQL text early if the
                                // remark were pasted into the statement.
                                gui::SetGadgetText(GAD_VERLAUF_BEMERKUNG, " O'Neil ");
                                ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SPEICHERN);
                            }),
                            NewDialog([] {
                                ChooseType(kAnruf);
                                // The step ends here so that the dialog can handle the click; the
                                // emptied field is therefore checked in the next step.
                                EmptyField(GAD_VERLAUF_ADRESSE);
                            }),
                            NewDialog([] {
                                EXPECT_EQ(SelectGadget_GetValue(GAD_VERLAUF_ADRESSE), 0);
                                EXPECT_EQ(SelectGadget_GetText(GAD_VERLAUF_ADRESSE), "Adresse auswählen ...");
                                ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SPEICHERN);
                            }),
                            NewDialog([] {
                                EXPECT_TRUE(Rows().empty()) << "the hints write nothing";
                                EXPECT_EQ(gui::GetGadgetText(GAD_VERLAUF_BEMERKUNG), " O'Neil ") << "input kept";
                                SelectGadget_SetValue(GAD_VERLAUF_PROJEKT, kProjekt);   // as the chooser leaves it
                                // The address is still empty at this point, so this save shows
                                // that a project alone is enough.
                                ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SPEICHERN);
                            })});
    EXPECT_EQ(result, 1);
    // One row after three clicks on save: no address, the project, the clock's date and time, the
    // chosen type and the remark without its outer blanks. The mark and the extra number start at
    // 0.
    EXPECT_EQ(Rows(), (std::vector<Row>{{0, kProjekt, 20240305, 1447, kAnruf, "O'Neil", 0, 0, 0}}));
}

TEST_F(HistoryDialog, SavingAnEntryKeepsAuthorHighlightAndExtraNumber) {
    // A mark entry: its type is in no combo, so a type must be chosen before it saves.
    const int64_t id = AddRow(kAdresse, 0, 20240101, 800, VERLAUF_TYP_MARKIERUNG, "alt", 9, 1, 44);
    LoadVerlauf(kAdresse, 0);
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte wählen Sie einen Aktivitäts-Typ aus!", gui::ID_OK);
    const int result = Run(id, kAdresse, 0, RECHT_ADRESSEN,
                           {Dialog([] {
                                EXPECT_EQ(ChosenType(), 0) << "Bitte auswählen ...";
                                ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SPEICHERN);
                            }),
                            Dialog([] {
                                ChooseType(kBesuch);
                                // Seven minutes past midnight becomes 0 * 100 + 7 = 7 in the
                                // stored time, without leading zeros, and the date becomes
                                // 20240401.
                                gui::SetGadgetState(GAD_VERLAUF_DATUM, clk::MakeDate(2024, 4, 1, 0, 7, 0));
                                SelectGadget_SetValue(GAD_VERLAUF_PROJEKT, kProjekt);
                                gui::SetGadgetText(GAD_VERLAUF_BEMERKUNG, "  O'Neil  ");
                                ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SPEICHERN);
                            })});
    EXPECT_EQ(result, 1);
    // The address was not touched in the dialog and stays next to the newly chosen project.
    // Author, mark and extra number are the 9, 1 and 44 inserted at the start.
    EXPECT_EQ(Rows(), (std::vector<Row>{{kAdresse, kProjekt, 20240401, 7, kBesuch, "O'Neil", 9, 1, 44}}));
}

TEST_F(HistoryDialog, SavingAnEntryDeletedMeanwhileFailsAndKeepsTheDialogOpen) {
    const int64_t id = AddRow(kAdresse, 0, 20240101, 800, kAnruf, "alt");
    LoadVerlauf(kAdresse, 0);
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!", gui::ID_OK, gui::MB_ICONERROR);
    const int result = Run(id, 0, 0, RECHT_ADRESSEN,
                           {Dialog([id] {
                                // The row disappears after loading, so the dialog still shows an
                                // entry that the table no longer has. An SQL UPDATE that matches
                                // no row is not an error in itself, yet the save has to be
                                // reported as failed.
                                ASSERT_TRUE(DB_Update(gDB, "DELETE FROM verlauf WHERE ID=?;", {id}));
                                ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SPEICHERN);
                            }),
                            Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN); })});
    // The answer comes from the close button in the second step, which can be clicked only because
    // the failed save left the window open.
    EXPECT_EQ(result, 0);
    // The save must not bring the deleted entry back as a new row.
    EXPECT_TRUE(Rows().empty());
}

TEST_F(HistoryDialog, DeleteAsksAndClosesWithOne) {
    const int64_t id = AddRow(0, kProjekt, 20240101, 800, kAnruf, "alt");
    LoadVerlauf(0, kProjekt);
    ScriptedResponder responder;
    // Both questions have the same text, so their order decides: the first click is answered with
    // No, the second with Yes.
    responder.ExpectMessage("Eintrag löschen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_NO);
    responder.ExpectMessage("Eintrag löschen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_YES);
    const int result = Run(id, 0, 0, RECHT_PROJEKTE,
                           {Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LOESCHEN); }),
                            Dialog([] {
                                // After the No the row is still there and the dialog still runs,
                                // otherwise this step would have no window to work in.
                                EXPECT_EQ(Rows().size(), 1u);
                                ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LOESCHEN);
                            })});
    // No step clicks the close button: the confirmed deletion ends the dialog by itself and
    // answers 1, as a save does.
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(HistoryDialog, LinkPopupOffersWhatTheSelectionAndTheEntryAllowAndDeletesALink) {
    // The dialog displays this popup on a right click, so it is built before Run. It is freed at
    // the end of the test so that it does not stay behind for others.
    BuildPopup(VerlaufLinksPopup());
    // Reads the three items in a fixed order: add, open, delete. True means the item is greyed
    // out.
    auto disabled = [] {
        return std::vector<bool>{gui::IsMenuItemDisabled(POPUP_VERLAUF_LINKS, MENU_VERLAUF_LINK_HINZU),
                                 gui::IsMenuItemDisabled(POPUP_VERLAUF_LINKS, MENU_VERLAUF_LINK_OEFFNEN),
                                 gui::IsMenuItemDisabled(POPUP_VERLAUF_LINKS, MENU_VERLAUF_LINK_LOESCHEN)};
    };
    const int64_t id = AddRow(kAdresse, 0, 20240101, 800, kAnruf, "alt");
    AddLinkRow(id, "Kunden", kAdresse);
    AddLinkRow(id, "Projekte", kProjekt);
    LoadVerlauf(kAdresse, 0);
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_YES);
    const int result =
        Run(id, 0, 0, RECHT_ADRESSEN,
            {Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LINK_LIST, gui::ET_RIGHT_CLICK); }),
             Dialog([&] {
                 EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_VERLAUF_LINKS);
                 // No link row is selected yet, so there is nothing to open or delete and only
                 // adding is offered.
                 EXPECT_EQ(disabled(), (std::vector<bool>{false, true, true}));
                 // Row 1 is the project link, since the rows follow the order in which the links
                 // were added.
                 gui::SetGadgetState(GAD_VERLAUF_LINK_LIST, 1);
                 ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LINK_LIST, gui::ET_RIGHT_CLICK);
             }),
             Dialog([&] {
                 EXPECT_EQ(disabled(), (std::vector<bool>{false, false, false}));
                 EXPECT_TRUE(gui::ChooseMenuItem(POPUP_VERLAUF_LINKS, MENU_VERLAUF_LINK_LOESCHEN));
             }),
             Dialog([] {
                 ASSERT_EQ(gui::CountGadgetItems(GAD_VERLAUF_LINK_LIST), 1) << "reloaded after the delete";
                 EXPECT_EQ(gui::GetGadgetItemText(GAD_VERLAUF_LINK_LIST, 0, 1), "Adresse");
                 ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN);
             })});
    // The link is deleted from the table at once and does not count as saving the entry, so
    // closing still answers 0.
    EXPECT_EQ(result, 0);
    // A stored link reads as table name and record ID; the address link with ID 12 is the one that
    // was not selected.
    EXPECT_EQ(StoredLinks(id), (std::vector<std::string>{"Kunden 12"}));

    // A new entry has no links to add yet.
    Run(0, kAdresse, 0, RECHT_ADRESSEN,
        {NewDialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_LINK_LIST, gui::ET_RIGHT_CLICK); }),
         NewDialog([&] {
             // An unsaved entry has no ID a link could refer to. The last right click left all
             // three items enabled, so this also shows that the menu is set anew when it is
             // displayed.
             EXPECT_EQ(disabled(), (std::vector<bool>{true, true, true}));
             ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN);
         })});
    gui::FreeMenu(POPUP_VERLAUF_LINKS);
}

TEST_F(HistoryDialog, ReadOnlyUsersOpenEntriesButNeitherSaveNorDeleteNorLink) {
    const int64_t id = AddRow(kAdresse, kProjekt, 20240101, 800, kAnruf, "alt");
    const int64_t link = AddLinkRow(id, "Kunden", kAdresse);
    LoadVerlauf(kAdresse, 0);
    // The 'r' leaves the address module read-only and the 'x' lets the project module be written,
    // which the last part of the test relies on.
    LimitRights('r', 'x');
    const std::string readOnly = "Sie haben nicht die entsprechende Berechtigung, um Einträg anzulegen";
    ScriptedResponder responder;
    // One refusal for each attempt below: saving, deleting the entry, deleting a link and adding a
    // link.
    for (int i = 0; i < 4; ++i) responder.ExpectMessage("Fehlende Berechtigung", readOnly, gui::ID_OK, gui::MB_ICONERROR);
    const int result =
        Run(id, 0, 0, RECHT_ADRESSEN,
            {Dialog([id] {
                 EXPECT_TRUE(gui::IsGadgetDisabled(GAD_VERLAUF_SPEICHERN));
                 EXPECT_TRUE(gui::IsGadgetDisabled(GAD_VERLAUF_LOESCHEN));
                 EXPECT_EQ(gui::CountGadgetItems(GAD_VERLAUF_LINK_LIST), 1) << "links are shown";
                 // Remark and type are changed first, so a save that slipped past the rights check
                 // would be visible in the row compared at the end.
                 gui::SetGadgetText(GAD_VERLAUF_BEMERKUNG, "neu");
                 ChooseType(kBesuch);
                 // The buttons are disabled, so the functions are called directly: they have to
                 // check the right themselves and not rely on the gadgets.
                 EXPECT_EQ(SaveVerlauf(id, RECHT_ADRESSEN), 0);
                 EXPECT_EQ(DeleteVerlauf(id, RECHT_ADRESSEN), 0);
                 // With a row selected, the refusal can come only from the missing right and not
                 // from a missing selection. Posting the menu event directly does not depend on
                 // the popup's greyed items.
                 gui::SetGadgetState(GAD_VERLAUF_LINK_LIST, 0);
                 gui::PostEvent(gui::EVENT_MENU, WIN_VERLAUF, MENU_VERLAUF_LINK_LOESCHEN);
             }),
             // Adding is refused before the link dialog opens.
             Dialog([] { gui::PostEvent(gui::EVENT_MENU, WIN_VERLAUF, MENU_VERLAUF_LINK_HINZU); }),
             Dialog([] { ClickGadget(WIN_VERLAUF, GAD_VERLAUF_SCHLIESSEN); })});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Rows(), (std::vector<Row>{{kAdresse, kProjekt, 20240101, 800, kAnruf, "alt", 0, 0, 0}}));
    EXPECT_EQ(StoredLinks(id), (std::vector<std::string>{"Kunden 12"}));

    // The same entry from the project window, whose module the user may write.
    responder.ExpectMessage("Löschen bestätigen", "Soll der gewählte Eintrag gelöscht werden?", gui::ID_YES);
    // The right is checked for the module passed in: the same user and the same link were refused
    // under RECHT_ADRESSEN above.
    EXPECT_EQ(DeleteVerlaufLink(link, RECHT_PROJEKTE), 1);
    EXPECT_TRUE(StoredLinks(id).empty());
}

}  // namespace
