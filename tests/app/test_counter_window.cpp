// The window "Zählerliste" and the counter dialog: preview, tokens, saving, assignment and rights.
#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "addresses/popups.h"
#include "app/popup_menus.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "invoicing/counter_window.h"
#include "invoicing/counters.h"
#include "tests/invoicing/invoicing_fixture.h"
#include "mail/popups.h"
#include "modal_steps.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "users/rights.h"

namespace {

// Runs the tests on the invoicing fixture's database with a set date and a known login. The login
// lives in the globals gNutzerID and gNutzerRechte, which the code under test reads, so SetUp
// saves them and TearDown puts them back; a test may change both freely, as ReadOnlySettingsUser
// does.
class CounterWindow : public InvoicingDatabase {
protected:
    void SetUp() override {
        InvoicingDatabase::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // setup would go on with no usable database.
        if (HasFatalFailure()) return;
        // The year token takes its value from this date, so an expected text such as "R-2027-007"
        // holds on whatever day the test runs.
        clk::SetManualDate(clk::MakeDate(2027, 3, 1));
        // Menus outlive a single test within the process, so they are built only when the
        // assignment popup does not exist yet.
        if (!gui::IsMenu(POPUP_ZAEHLER_ZUORDNUNG)) BuildPopupMenus();
        savedUser_ = gNutzerID;
        savedRights_ = gNutzerRechte;
        // Under user 0 the tests can save, delete and assign; the read-only case switches to
        // another user.
        gNutzerID = 0;
    }
    void TearDown() override {
        gNutzerID = savedUser_;
        gNutzerRechte = savedRights_;
        InvoicingDatabase::TearDown();
    }
    // Writes the row straight into the table, past the dialog and its checks, so a test can start
    // from a state of its choosing. The pattern is 'N-%Z%': a counter with value 1 previews as
    // "N-1".
    void AddCounter(int64_t id, const std::string& name, int64_t isFor, int64_t value = 1) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Counter_data VALUES (?, ?, 'N-%Z%', ?, 0, ?);", {id, name, value, isFor}));
    }
    // Reads the kind back through LoadZaehler, so the checks see what was stored and not what a
    // window shows.
    int64_t IsFor(int64_t id) {
        std::unique_ptr<ZaehlerData> z = LoadZaehler(id);
        return z->isFor;
    }
    // Sets the text and posts the change event that goes with typing, which makes the dialog
    // compute its preview anew. The event is only queued here, so the preview has to be read in a
    // later step.
    static void Type(int gadget, const std::string& text) {
        gui::SetGadgetText(gadget, text);
        gui::PostEvent(gui::EVENT_GADGET, WIN_SETTINGS_DIALOG, gadget, gui::ET_CHANGE);
    }
    // The right sits at index 12 of the string, after twelve dashes; "r" there means reading
    // without changing. The user ID must differ from 0 as well, and TearDown undoes both.
    void ReadOnlySettingsUser() {
        gNutzerID = 5;
        gNutzerRechte = std::string(12, '-') + "r";
    }
    int64_t savedUser_ = 0;
    std::string savedRights_;
};

// Walks one counter from the empty dialog to the stored record: the token comes from the popup,
// the preview is read for a short and a wide number, and the saved fields are compared with what
// was typed.
TEST_F(CounterWindow, ANewCounterPreviewsItsNumberAndIsSaved) {
    std::string preview, widePreview;
    // EditZaehler holds the control flow while its dialog is open, so the steps run in turn from
    // within it. Texts needed afterwards are carried out through the captured strings.
    DriveModalSteps([] { EditZaehler(0); },
                    {InWindow(WIN_SETTINGS_DIALOG, "Neuer Zähler", 1,
                              [] {
                                  // The untouched dialog already previews the number 1, and
                                  // deleting is disabled because there is no stored record yet.
                                  EXPECT_EQ(gui::GetGadgetText(GAD_ZAEHLER_VORSCHAU), "1");
                                  EXPECT_TRUE(gui::IsGadgetDisabled(GAD_ZAEHLER_LOESCHEN));
                                  gui::SetGadgetText(GAD_ZAEHLER_BEZEICHNUNG, "Rechnungen");
                                  Type(GAD_ZAEHLER_PLATZHALTER, "R-");
                                  ClickGadget(WIN_SETTINGS_DIALOG, GAD_ZAEHLER_PLATZHALTER_P);
                              }),
                     [] { return gui::ChooseMenuItem(POPUP_ZAEHLER_PLACEHOLDERS, MENU_ZAEHLER_PH_JAHR4); },
                     [] {
                         // The popup has just added the year token behind "R-", so appending here
                         // gives "R-%YYYY%-%Z%", the pattern expected in the saved record.
                         Type(GAD_ZAEHLER_PLATZHALTER, gui::GetGadgetText(GAD_ZAEHLER_PLATZHALTER) + "-%Z%");
                         Type(GAD_ZAEHLER_WERT, "7");
                         // State 3 is stored as preZeros 3 and pads the number to three digits: 7
                         // becomes 007, while 1000 already has four and stays whole.
                         gui::SetGadgetState(GAD_ZAEHLER_NULLEN, 3);
                         gui::PostEvent(gui::EVENT_GADGET, WIN_SETTINGS_DIALOG, GAD_ZAEHLER_NULLEN, gui::ET_CHANGE);
                         return true;
                     },
                     [&] {
                         // Read one step after the changes were posted, when the dialog has
                         // handled them.
                         preview = gui::GetGadgetText(GAD_ZAEHLER_VORSCHAU);
                         Type(GAD_ZAEHLER_WERT, "1000");
                         return true;
                     },
                     [&] {
                         widePreview = gui::GetGadgetText(GAD_ZAEHLER_VORSCHAU);
                         // Puts the 7 back before saving, so the record must hold 7 and not the
                         // 1000 used for the wide preview.
                         Type(GAD_ZAEHLER_WERT, "7");
                         ClickGadget(WIN_SETTINGS_DIALOG, GAD_ZAEHLER_UEBERNEHMEN);
                         return true;
                     }},
                    [] { CloseBox(WIN_SETTINGS_DIALOG); });
    EXPECT_EQ(preview, "R-2027-007");
    EXPECT_EQ(widePreview, "R-2027-1000");   // padded, never cut
    // Saving also brings gZaehlerList up to date, as the test never reloads it. The ASSERT guards
    // the element accesses below against an empty list.
    ASSERT_EQ(gZaehlerList.size(), 1u);
    // The pattern is stored with its tokens unresolved; they are filled in each time a number is
    // built.
    EXPECT_EQ(gZaehlerList[0].placeholder, "R-%YYYY%-%Z%");
    EXPECT_EQ(gZaehlerList[0].valueInt, 7);
    EXPECT_EQ(gZaehlerList[0].preZeros, 3);
    EXPECT_EQ(gZaehlerList[0].isFor, ZAEHLER_FREI);
    // The text built from the stored record must equal the preview the dialog showed for the same
    // values.
    EXPECT_EQ(GetZaehlerNextText(gZaehlerList[0].ID), "R-2027-007");
}

// Two saves are refused in a row, first for the missing name and then for the value 0, and the
// dialog must survive both. The responder is given the messages in the order in which they appear.
TEST_F(CounterWindow, ARefusedSaveKeepsTheDialogOpen) {
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Bitte geben Sie eine Bezeichnung ein!", gui::ID_OK);
    responder.ExpectMessage("Fehler", "größer als Null", gui::ID_OK);
    DriveModalSteps([] { EditZaehler(0); },
                    {InWindow(WIN_SETTINGS_DIALOG, "Neuer Zähler", 1,
                              [] { ClickGadget(WIN_SETTINGS_DIALOG, GAD_ZAEHLER_UEBERNEHMEN); }),
                     [] {
                         // The name is now filled in, so the check of the value is the one that
                         // refuses. The apostrophe also makes the lookup at the end handle a quote
                         // character.
                         gui::SetGadgetText(GAD_ZAEHLER_BEZEICHNUNG, "O'Neil");
                         gui::SetGadgetText(GAD_ZAEHLER_WERT, "0");
                         ClickGadget(WIN_SETTINGS_DIALOG, GAD_ZAEHLER_UEBERNEHMEN);
                         return true;
                     },
                     [] {
                         // Reached only after the second refusal, so an open window here shows
                         // that neither refused save closed it.
                         EXPECT_TRUE(gui::IsWindow(WIN_SETTINGS_DIALOG));
                         CloseBox(WIN_SETTINGS_DIALOG);
                         return true;
                     }},
                    [] { CloseBox(WIN_SETTINGS_DIALOG); });
    // A result of 0 means that no counter has this name: the refused save wrote nothing.
    EXPECT_EQ(FindZaehlerByName("O'Neil"), 0);
}

// Opened from a list read before the counter went, the dialog says so and stays open; it is modal
// from its first showing, which comes with the message.
TEST_F(CounterWindow, ACounterGoneSinceTheListWasReadIsToldInTheModalDialog) {
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Der Zähler konnte nicht geladen werden.", gui::ID_OK);
    // No row was added, so ID 5 behaves like a counter deleted after the list was read.
    DriveModalSteps([] { EditZaehler(5); },
                    {InWindow(WIN_SETTINGS_DIALOG, "Neuer Zähler", 1,
                              [] {
                                  EXPECT_EQ(gui::QtWidgetOfWindow(WIN_SETTINGS_DIALOG)->windowModality(),
                                            Qt::ApplicationModal);
                                  // Although the title is that of a new counter, no starting value
                                  // is filled in after the failed load.
                                  EXPECT_EQ(gui::GetGadgetText(GAD_ZAEHLER_WERT), "");
                                  CloseBox(WIN_SETTINGS_DIALOG);
                              })},
                    [] { CloseBox(WIN_SETTINGS_DIALOG); });
    // Nothing is left pending, so the message really did appear while the dialog was running.
    EXPECT_EQ(responder.Pending(), 0u);
}

TEST_F(CounterWindow, SavingACounterThatIsGoneKeepsTheDialogOpen) {
    AddCounter(1, "Alt", ZAEHLER_FREI);
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Datensatz ist nicht mehr vorhanden.", gui::ID_OK);
    // The dialog loads the counter first, then the DELETE takes the row away beneath it, and only
    // then is the save clicked. An update that meets no row has to be reported instead of passing
    // as a success.
    SaveWithTheRowGone([] { EditZaehler(1); }, WIN_SETTINGS_DIALOG, "Zähler: Alt", "DELETE FROM Counter_data;",
                       GAD_ZAEHLER_UEBERNEHMEN);
    // LoadZaehler answers with ID 0 for a missing row, so the failed save has not created the
    // counter again.
    EXPECT_EQ(LoadZaehler(1)->ID, 0);
}

// A kind such as ZAEHLER_RECHNUNG belongs to one counter at a time. SetZaehlerZuordnung returns 1
// when it has assigned and 0 when it has refused, and assigning ZAEHLER_FREI gives the held kind
// back.
TEST_F(CounterWindow, AKindHeldByAnotherCounterIsRefused) {
    AddCounter(1, "Rechnung", ZAEHLER_RECHNUNG);
    AddCounter(2, "Angebot", ZAEHLER_FREI);
    {
        // The responder lives only in this block, since the assignments after it are expected to
        // raise no message.
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Es ist bereits ein anderer Zähler mit diesem Typ definiert.", gui::ID_OK,
                                gui::MB_OK | gui::MB_ICONWARNING);
        EXPECT_EQ(SetZaehlerZuordnung(2, ZAEHLER_RECHNUNG), 0);
    }
    EXPECT_EQ(IsFor(2), ZAEHLER_FREI);
    EXPECT_EQ(SetZaehlerZuordnung(1, ZAEHLER_RECHNUNG), 1);   // its own kind again
    EXPECT_EQ(SetZaehlerZuordnung(2, ZAEHLER_ANGEBOT), 1);
    EXPECT_EQ(FindZaehlerFor(ZAEHLER_ANGEBOT), 2);
    EXPECT_EQ(SetZaehlerZuordnung(1, ZAEHLER_FREI), 1);
    // Counter 1 was the only holder, so after its release the search finds nobody and returns 0.
    EXPECT_EQ(FindZaehlerFor(ZAEHLER_RECHNUNG), 0);
}

// Assigns a kind the way a user does: select a row, right-click, choose from the popup.
TEST_F(CounterWindow, TheListAssignsThroughItsPopupAndShowsTheValueRightAligned) {
    AddCounter(1, "Beta", ZAEHLER_FREI, 12);
    AddCounter(2, "Alpha", ZAEHLER_ANGEBOT, 3);
    DriveModalSteps([] { OpenZaehlerListWindow(); },
                    {InWindow(WIN_CHOOSER, "Zählerliste", 1,
                              [] {
                                  ASSERT_EQ(gui::CountGadgetItems(GAD_ZAEHLER_LIST), 2);
                                  // Rows are ordered by name, not by ID: "Alpha" has ID 2 but
                                  // stands in row 0, so "Beta" with the value 12 is in row 1.
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_ZAEHLER_LIST, 0, 1), "Alpha");
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_ZAEHLER_LIST, 1, 3), "12");
                                  EXPECT_EQ(gui::GetColumnAlign(GAD_ZAEHLER_LIST, 3), 2);
                                  // Selects "Beta", ID 1, before the click, because the popup acts
                                  // on the selected row.
                                  gui::SetGadgetState(GAD_ZAEHLER_LIST, 1);
                                  ClickGadget(WIN_CHOOSER, GAD_ZAEHLER_LIST, gui::ET_RIGHT_CLICK);
                              }),
                     [] { return gui::ChooseMenuItem(POPUP_ZAEHLER_ZUORDNUNG, MENU_ZAEHLER_FUER_RECHNUNGEN); },
                     [] {
                         CloseBox(WIN_CHOOSER);
                         return true;
                     }},
                    [] { CloseBox(WIN_CHOOSER); });
    // Read from the database, so the choice in the popup was stored and not merely displayed.
    EXPECT_EQ(IsFor(1), ZAEHLER_RECHNUNG);
}

TEST_F(CounterWindow, TheListOpensModalUnderTheMessageOfAFailedLoad) {
    // Without its table the load must fail, yet the list window still has to open and be closable.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Counter_data;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Zähler-Daten konnten nicht geladen werden!", gui::ID_OK);
    DriveModalSteps([] { OpenZaehlerListWindow(); },
                    {InWindow(WIN_CHOOSER, "Zählerliste", 1, [] { CloseBox(WIN_CHOOSER); })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(responder.Pending(), 0u);
}

// Covers both meanings of a double click, new counter without a selection and editing with one,
// and then a delete that is declined once and confirmed once.
TEST_F(CounterWindow, ADoubleClickWithoutSelectionMakesANewCounterAndLoeschenAsksFirst) {
    AddCounter(1, "Alt", ZAEHLER_FREI);
    ScriptedResponder responder;
    responder.ExpectMessage("Zähler löschen?", "Soll dieser Zähler endgültig gelöscht werden?", gui::ID_NO);
    responder.ExpectMessage("Zähler löschen?", "Soll dieser Zähler endgültig gelöscht werden?", gui::ID_YES);
    // The number after each title follows the nesting: 1 for the list itself, 2 for a dialog
    // opened on top of it.
    DriveModalSteps([] { OpenZaehlerListWindow(); },
                    {InWindow(WIN_CHOOSER, "Zählerliste", 1,
                              [] {
                                  // State -1 clears the selection, so the double click has no
                                  // counter to edit.
                                  gui::SetGadgetState(GAD_ZAEHLER_LIST, -1);
                                  ClickGadget(WIN_CHOOSER, GAD_ZAEHLER_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                              }),
                     InWindow(WIN_SETTINGS_DIALOG, "Neuer Zähler", 2,
                              [] { ClickGadget(WIN_SETTINGS_DIALOG, GAD_ZAEHLER_ABBRECHEN); }),
                     InWindow(WIN_CHOOSER, "Zählerliste", 1,
                              [] {
                                  gui::SetGadgetState(GAD_ZAEHLER_LIST, 0);
                                  ClickGadget(WIN_CHOOSER, GAD_ZAEHLER_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                              }),
                     InWindow(WIN_SETTINGS_DIALOG, "Zähler: Alt", 2,
                              [] { ClickGadget(WIN_SETTINGS_DIALOG, GAD_ZAEHLER_LOESCHEN); }),
                     [] {
                         EXPECT_TRUE(gui::IsWindow(WIN_SETTINGS_DIALOG));   // "Nein" keeps it
                         // The second click meets the second scripted answer, ID_YES, and this
                         // time the dialog goes away.
                         ClickGadget(WIN_SETTINGS_DIALOG, GAD_ZAEHLER_LOESCHEN);
                         return true;
                     },
                     InWindow(WIN_CHOOSER, "Zählerliste", 1,
                              [] {
                                  // The list has dropped the deleted row by itself; nothing in the
                                  // test reloads it.
                                  EXPECT_EQ(gui::CountGadgetItems(GAD_ZAEHLER_LIST), 0);
                                  CloseBox(WIN_CHOOSER);
                              })},
                    [] {
                        // The dialog lies on top of the list, so it is closed first.
                        CloseBox(WIN_SETTINGS_DIALOG);
                        CloseBox(WIN_CHOOSER);
                    });
    EXPECT_EQ(LoadZaehler(1)->ID, 0);
}

// Tries the three ways to change a counter in turn: the dialog's buttons, the list's popup and the
// direct call.
TEST_F(CounterWindow, AReadOnlySettingsUserFindsSavingDeletingAndAssigningDisabled) {
    AddCounter(1, "Rechnung", ZAEHLER_FREI);
    ReadOnlySettingsUser();
    DriveModalSteps([] { EditZaehler(1); },
                    {InWindow(WIN_SETTINGS_DIALOG, "Zähler: Rechnung", 1, [] {
                        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_ZAEHLER_UEBERNEHMEN));
                        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_ZAEHLER_LOESCHEN));
                        // Reading still works: the pattern 'N-%Z%' with the value 1 gives "N-1"
                        // even though nothing can be saved.
                        EXPECT_EQ(gui::GetGadgetText(GAD_ZAEHLER_VORSCHAU), "N-1");
                        CloseBox(WIN_SETTINGS_DIALOG);
                    })},
                    [] { CloseBox(WIN_SETTINGS_DIALOG); });
    DriveModalSteps([] { OpenZaehlerListWindow(); },
                    {InWindow(WIN_CHOOSER, "Zählerliste", 1,
                              [] {
                                  gui::SetGadgetState(GAD_ZAEHLER_LIST, 0);
                                  ClickGadget(WIN_CHOOSER, GAD_ZAEHLER_LIST, gui::ET_RIGHT_CLICK);
                              }),
                     [] {
                         // The popup may not have come up yet; returning false says that this step
                         // is not done.
                         if (gui::LastDisplayedMenu() != POPUP_ZAEHLER_ZUORDNUNG) return false;
                         EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_ZAEHLER_ZUORDNUNG, MENU_ZAEHLER_FUER_RECHNUNGEN));
                         EXPECT_FALSE(gui::ChooseMenuItem(POPUP_ZAEHLER_ZUORDNUNG, MENU_ZAEHLER_FUER_RECHNUNGEN));
                         CloseBox(WIN_CHOOSER);
                         return true;
                     }},
                    [] { CloseBox(WIN_CHOOSER); });
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    // The call goes past the disabled menu entry, so the function has to check the right itself;
    // it returns 0 and leaves the kind as it was.
    EXPECT_EQ(SetZaehlerZuordnung(1, ZAEHLER_RECHNUNG), 0);
    EXPECT_EQ(IsFor(1), ZAEHLER_FREI);
}

}  // namespace
