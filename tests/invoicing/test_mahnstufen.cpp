// Dunning levels: ranks of new, deleted and moved levels, writes that fail as a whole, the level
// dialog, the administration window's drop and the level chooser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "invoicing/mahnstufen.h"
#include "invoicing_fixture.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"

namespace {

// Gives each test a database in which a level can be told by its starting place: AddLevels stores
// IDs equal to ranks, Order reads the IDs back by rank, and SaveInDialog sends a name and fee
// through the real dialog. The global gNutzerID is set to 0 for the test and put back afterwards,
// because it outlives the fixture.
class Mahnstufen : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        // A failed ASSERT in the base SetUp ends just that function, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        savedUser_ = gNutzerID;
        gNutzerID = 0;
    }
    void TearDown() override {
        gNutzerID = savedUser_;
        InvoicingDatabase::TearDown();
    }
    // Stores levels with ID and rank both running from 1 to count, so an ID in a later result
    // tells where the level began. The IDs are fixed, so the table must hold none of them yet. A
    // failed ASSERT leaves this helper but not the calling test.
    void AddLevels(int count) {
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO mahnstufen (ID, bezeichnung, gebuehr, vorlageID, rank) "
                                       "VALUES (?, ?, '', 0, ?);",
                                  {int64_t{i}, "Stufe " + std::to_string(i), int64_t{i}}));
    }
    // The level IDs in rank order, and their ranks.
    std::vector<int64_t> Order() {
        std::vector<MahnstufeData> list;
        EXPECT_TRUE(LoadMahnstufeList(list));
        std::vector<int64_t> ids;
        for (size_t i = 0; i < list.size(); ++i) {
            ids.push_back(list[i].ID);
            // Ranks must run 1, 2, 3 without gaps, so a call of Order checks the numbering along
            // with the sequence. After level 2 of three is deleted, level 3 has to come back with
            // rank 2; a rank of 3 left on it fails here, even though the ID order would look
            // right.
            EXPECT_EQ(list[i].rank, static_cast<int64_t>(i + 1)) << "level " << list[i].ID;
        }
        return ids;
    }
    // Opens the level dialog, fills both fields and saves, expecting EditMahnstufe to return 1. An
    // id of 0 stands for a new level; another id must exist, since the loaded level is
    // dereferenced for the title.
    static void SaveInDialog(int64_t id, const std::string& name, const std::string& fee) {
        // Worked out before the dialog opens, because the title carries the stored name and the
        // save may change it.
        const std::string title = id == 0 ? "Neue Mahnstufe" : "Mahnstufe: " + LoadMahnstufe(id)->bezeichnung;
        DriveModalSteps([id] { EXPECT_EQ(EditMahnstufe(id), 1); },
                        {InWindow(WIN_MAHNSTUFE, title, 1,
                                  [=] {
                                      // A level that was never stored has nothing to delete, so
                                      // its delete button must be off.
                                      if (id == 0) {
                                          EXPECT_TRUE(gui::IsGadgetDisabled(GAD_MAHNSTUFE_LOESCHEN));
                                      }
                                      gui::SetGadgetText(GAD_MAHNSTUFE_BEZEICHNUNG, name);
                                      gui::SetGadgetText(GAD_MAHNSTUFE_GEBUEHR, fee);
                                      ClickGadget(WIN_MAHNSTUFE, GAD_MAHNSTUFE_SPEICHERN);
                                  })},
                        [] { CloseBox(WIN_MAHNSTUFE); });
    }
    int64_t savedUser_ = 0;
};

// Saves two new levels through the dialog and reads them back. Outer blanks are cut from name and
// fee, while the blank inside "10 %" stays, and the apostrophe in the second name must reach the
// table unharmed. The ranks follow the order of saving, 1 and then 2.
TEST_F(Mahnstufen, NewLevelsAreRankedAfterTheLastOne) {
    SaveInDialog(0, " 1. Mahnung ", "5,00 €");
    SaveInDialog(0, "O'Brien", " 10 % ");
    std::vector<MahnstufeData> list;
    ASSERT_TRUE(LoadMahnstufeList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].bezeichnung, "1. Mahnung");
    EXPECT_EQ(list[0].gebuehr, "5,00 €");
    EXPECT_EQ(list[0].rank, 1);
    EXPECT_EQ(list[1].bezeichnung, "O'Brien");
    EXPECT_EQ(list[1].gebuehr, "10 %");
    EXPECT_EQ(list[1].rank, 2);
    // Renaming keeps the rank.
    SaveInDialog(list[0].ID, "Erste", "");
    // The rename went through the same save path as a new level, so a rank given afresh there
    // would show up as something other than 1.
    EXPECT_EQ(LoadMahnstufe(list[0].ID)->rank, 1);
    EXPECT_EQ(LoadMahnstufe(list[0].ID)->bezeichnung, "Erste");
}

// Refuses two saves in one dialog session: first a name of blanks, then a valid name whose row has
// gone. Neither may close the window, and closing it by hand has to yield 0.
TEST_F(Mahnstufen, ABlankNameOrAVanishedLevelKeepsTheDialogOpen) {
    AddLevels(1);
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Bitte geben Sie eine Bezeichnung für diese Mahnstufe ein!", gui::ID_OK);
    responder.ExpectMessage("DB Fehler", "existiert nicht mehr", gui::ID_OK);
    // Starts at a value the test does not expect, so the 0 at the end must have come from
    // EditMahnstufe.
    int result = -1;
    DriveModalSteps([&] { result = EditMahnstufe(1); },
                    {InWindow(WIN_MAHNSTUFE, "Mahnstufe: Stufe 1", 1,
                              [] {
                                  gui::SetGadgetText(GAD_MAHNSTUFE_BEZEICHNUNG, "   ");
                                  ClickGadget(WIN_MAHNSTUFE, GAD_MAHNSTUFE_SPEICHERN);
                              }),
                     [] {
                         gui::SetGadgetText(GAD_MAHNSTUFE_BEZEICHNUNG, "Neu");
                         // The row is removed while the dialog is open, so the save that follows
                         // finds no level 1 to change and must say so instead of passing as done.
                         EXPECT_TRUE(DB_Update(gDB, "DELETE FROM mahnstufen;"));
                         ClickGadget(WIN_MAHNSTUFE, GAD_MAHNSTUFE_SPEICHERN);
                         return true;
                     },
                     [] {
                         // Runs after the second refusal and shows that the dialog survived it.
                         EXPECT_TRUE(gui::IsWindow(WIN_MAHNSTUFE));
                         CloseBox(WIN_MAHNSTUFE);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNSTUFE); });
    EXPECT_EQ(result, 0);
}

// Takes a template by left click, saves, reopens the level and clears the template by right click.
// The stored vorlageID goes from 42 to 0, so both clicks are followed down to the table.
TEST_F(Mahnstufen, TheTemplateFieldTakesAChosenTemplateAndARightClickClearsIt) {
    // The field shows the file name of the chosen record, so record 42 needs a row for the text to
    // be found.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv (ID, datei_name) VALUES (42, 'Mahnung.docx');"));
    // The registry is global. The copy is put back at the end of the test, or the replaced chooser
    // would stay in place for later tests.
    const RecordKindRegistry savedRecordKinds = gRecordKinds;
    // Answers with template 42 at once, so the click needs no second window to be driven.
    gRecordKinds.chooseVorlage = []() { return int64_t{42}; };
    std::string chosenText;
    DriveModalSteps([] { EditMahnstufe(0); },
                    {InWindow(WIN_MAHNSTUFE, "Neue Mahnstufe", 1,
                              [] {
                                  gui::SetGadgetText(GAD_MAHNSTUFE_BEZEICHNUNG, "Mit Vorlage");
                                  ClickCanvasAt(WIN_MAHNSTUFE, GAD_MAHNSTUFE_VORLAGE, 190, gui::ET_LEFT_CLICK);
                              }),
                     [&] {
                         // Read while the window still exists and compared after it has closed.
                         chosenText = SelectGadget_GetText(GAD_MAHNSTUFE_VORLAGE);
                         ClickGadget(WIN_MAHNSTUFE, GAD_MAHNSTUFE_SPEICHERN);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNSTUFE); });
    EXPECT_EQ(chosenText, "Mahnung.docx");
    // Counts on the first level stored in the empty table getting ID 1.
    EXPECT_EQ(LoadMahnstufe(1)->vorlageID, 42);
    DriveModalSteps([] { EditMahnstufe(1); },
                    {InWindow(WIN_MAHNSTUFE, "Mahnstufe: Mit Vorlage", 1,
                              [] {
                                  EXPECT_EQ(SelectGadget_GetText(GAD_MAHNSTUFE_VORLAGE), "Mahnung.docx");
                                  ClickCanvasAt(WIN_MAHNSTUFE, GAD_MAHNSTUFE_VORLAGE, 190, gui::ET_RIGHT_CLICK);
                              }),
                     [] {
                         // With no template set, the field falls back to its prompt.
                         EXPECT_EQ(SelectGadget_GetText(GAD_MAHNSTUFE_VORLAGE), "Vorlage auswählen ...");
                         ClickGadget(WIN_MAHNSTUFE, GAD_MAHNSTUFE_SPEICHERN);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNSTUFE); });
    EXPECT_EQ(LoadMahnstufe(1)->vorlageID, 0);
    gRecordKinds = savedRecordKinds;
}

// Asks twice to delete the middle level. Answering No returns 0 and keeps it, answering Yes
// returns 1; Order then also checks that level 3 has moved up from rank 3 to rank 2.
TEST_F(Mahnstufen, DeletingALevelRenumbersTheRest) {
    AddLevels(3);
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "endgültig gelöscht", gui::ID_NO);
    responder.ExpectMessage("Löschen bestätigen", "endgültig gelöscht", gui::ID_YES);
    EXPECT_EQ(DeleteMahnstufe(2), 0);
    EXPECT_EQ(DeleteMahnstufe(2), 1);
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, 3}));
}

// Positions are indexes from 0 into the loaded list. Moving 0 onto 2 takes level 1 out of {1, 2,
// 3, 4} and puts it at index 2 of the rest, giving {2, 3, 1, 4}; moving 3 onto 1 gives {1, 4, 2,
// 3}. A move onto itself or from -1 returns 0 and leaves the order alone.
TEST_F(Mahnstufen, MovingALevelTakesTheTargetsPlace) {
    struct Case {
        int from, to;
        std::vector<int64_t> order;
        int result;
    };
    for (const Case& c : {Case{0, 2, {2, 3, 1, 4}, 1}, Case{3, 1, {1, 4, 2, 3}, 1}, Case{1, 1, {1, 2, 3, 4}, 0},
                          Case{-1, 2, {1, 2, 3, 4}, 0}}) {
        SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.to));
        // Each case starts from an empty table, because AddLevels uses the IDs 1 to 4 again.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM mahnstufen;"));
        AddLevels(4);
        std::vector<MahnstufeData> list;
        ASSERT_TRUE(LoadMahnstufeList(list));
        EXPECT_EQ(MoveMahnstufe(list, c.from, c.to), c.result);
        EXPECT_EQ(Order(), c.order);
    }
}

// Deleting, moving and adding a level each involve a rank update, and the trigger aborts that
// update. The order at the end must still be {1, 2, 3}, so whatever was written before the abort
// has to be undone too.
TEST_F(Mahnstufen, AFailingRankWriteChangesNothing) {
    AddLevels(3);
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_rank BEFORE UPDATE OF rank ON mahnstufen "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen bestätigen", "", gui::ID_YES);
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!", gui::ID_OK);
    responder.ExpectMessage("DB Fehler", "Die Reihenfolge der Mahnstufen konnte nicht gespeichert werden!", gui::ID_OK);
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gespeichert werden!", gui::ID_OK);
    // The trigger does not stop the DELETE itself. It fires when level 3 is to go from rank 3 to
    // 2, so level 2 must come back.
    EXPECT_EQ(DeleteMahnstufe(2), 0);
    std::vector<MahnstufeData> list;
    ASSERT_TRUE(LoadMahnstufeList(list));
    EXPECT_EQ(MoveMahnstufe(list, 0, 2), 0);
    EXPECT_EQ(list[0].ID, 1);   // the caller's list is left as stored
    DriveModalSteps([] { EditMahnstufe(0); },
                    {InWindow(WIN_MAHNSTUFE, "Neue Mahnstufe", 1,
                              [] {
                                  gui::SetGadgetText(GAD_MAHNSTUFE_BEZEICHNUNG, "Ohne Rang");
                                  ClickGadget(WIN_MAHNSTUFE, GAD_MAHNSTUFE_SPEICHERN);
                              }),
                     [] {
                         // The failed save leaves the dialog open, so it is closed by hand.
                         CloseBox(WIN_MAHNSTUFE);
                         return true;
                     }},
                    [] { CloseBox(WIN_MAHNSTUFE); });
    // Three IDs also show that no row named "Ohne Rang" stayed behind.
    EXPECT_EQ(Order(), (std::vector<int64_t>{1, 2, 3}));
}

// Drags the first row onto the third and checks the result twice, in the refreshed list and in the
// table.
TEST_F(Mahnstufen, TheAdministrationWindowMovesADroppedRow) {
    AddLevels(4);
    DriveModalSteps([] { OpenMahnstufenWindow(); },
                    {InWindow(WIN_SETTINGS_DIALOG, "Mahnstufen bearbeiten", 1,
                              [] {
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_MAHNSTUFEN_LIST, 0, 1), "Stufe 1");
                                  gui::SetGadgetState(GAD_MAHNSTUFEN_LIST, 0);
                                  // The drag begins with row 0 selected. The next step changes the
                                  // gadget's state to the target row, so the window has to
                                  // remember the dragged row from this event.
                                  ClickGadget(WIN_SETTINGS_DIALOG, GAD_MAHNSTUFEN_LIST, gui::ET_DRAG_START);
                              }),
                     [] {
                         gui::SetGadgetState(GAD_MAHNSTUFEN_LIST, 2);   // the row under the mouse
                         gui::Event drop;
                         drop.kind = gui::EVENT_DROP;
                         drop.window = WIN_SETTINGS_DIALOG;
                         drop.gadget = GAD_MAHNSTUFEN_LIST;
                         drop.dropFormat = gui::DROP_PRIVATE;
                         drop.dropPrivateType = DRAG_MAHNSTUFE;
                         // The level is expected on row 2, the gadget's state, although the drop's
                         // height is -50.
                         drop.dropY = -50;
                         gui::PostEventFull(drop);
                         return true;
                     },
                     [] {
                         EXPECT_EQ(gui::GetGadgetItemText(GAD_MAHNSTUFEN_LIST, 0, 1), "Stufe 2");
                         EXPECT_EQ(gui::GetGadgetItemText(GAD_MAHNSTUFEN_LIST, 2, 1), "Stufe 1");
                         // Column 2 shows the rank, which is one more than the row index.
                         EXPECT_EQ(gui::GetGadgetItemText(GAD_MAHNSTUFEN_LIST, 2, 2), "3");
                         CloseBox(WIN_SETTINGS_DIALOG);
                         return true;
                     }},
                    [] { CloseBox(WIN_SETTINGS_DIALOG); });
    EXPECT_EQ(Order(), (std::vector<int64_t>{2, 3, 1, 4}));
}

// Checks the chooser's three ways out of its selection: accepting with no row selected keeps it
// open, accepting row 1 returns level 2, and closing it returns the ID that was passed in.
TEST_F(Mahnstufen, TheChooserListsLevelOneFirst) {
    AddLevels(3);
    int64_t chosen = 0, cancelled = 0;
    DriveModalSteps([&] { chosen = ChooseMahnstufe(0); },
                    {InWindow(WIN_CHOOSER, "Mahnstufe auswählen", 1,
                              [] {
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 0, 0), "Stufe 1");
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 2, 0), "Stufe 3");
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);   // nothing selected
                              }),
                     [] {
                         EXPECT_TRUE(gui::IsWindow(WIN_CHOOSER));
                         gui::SetGadgetState(GAD_CHOOSER_NUTZER_LIST, 1);
                         ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);
                         return true;
                     }},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, 2);
    // The 3 passed in is both the level selected at the start, at row 2, and the answer when the
    // window is closed without a choice.
    DriveModalSteps([&] { cancelled = ChooseMahnstufe(3); },
                    {InWindow(WIN_CHOOSER, "Mahnstufe auswählen", 1, [] {
                        EXPECT_EQ(gui::GetGadgetState(GAD_CHOOSER_NUTZER_LIST), 2);
                        CloseBox(WIN_CHOOSER);
                    })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(cancelled, 3);
}

// A list that cannot be read is told while the chooser opens, which is modal from its first showing.
TEST_F(Mahnstufen, TheChooserOpensModalUnderTheMessageOfAFailedList) {
    // Without the table the query for the list fails, which is a different case from a list that
    // is merely empty.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE mahnstufen;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Fehler in der Datenbankabfrage!", gui::ID_OK);
    int64_t chosen = -1;
    DriveModalSteps([&] { chosen = ChooseMahnstufe(0); },
                    {InWindow(WIN_CHOOSER, "Mahnstufe auswählen", 1,
                              [] {
                                  EXPECT_EQ(gui::CountGadgetItems(GAD_CHOOSER_NUTZER_LIST), 0);
                                  CloseBox(WIN_CHOOSER);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    // The chooser still opened, without rows, and closing it gives back the 0 passed in, not the
    // -1 set above.
    EXPECT_EQ(chosen, 0);
}

}  // namespace
