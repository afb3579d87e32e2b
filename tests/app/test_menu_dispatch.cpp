/*
 * Checks which operations a menu item of the main window sets off, and with which record IDs. The
 * fixture swaps the functions in gDispatch for recorders that append each call as text to gCalls,
 * and fills the lists with known IDs. Choose sends an item, runs DispatchMainMenuEvent and hands
 * back the recorded calls, which a test compares in order. Through gCallResults a test sets what a
 * recorded operation answers, and so reaches the steps that follow a success. Popups built for a
 * test are emptied again afterwards, since their entries decide which items count as the main
 * window's own.
 */
#include <gtest/gtest.h>

#include <string>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "addresses/addresses.h"
#include "app/app_operations.h"
#include "addresses/popups.h"
#include "app/menu_dispatch.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "dispatch_recorder.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "mail/popups.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"

namespace {

using Calls = std::vector<std::string>;

// The records that the finders know.
RechnungData gRechnung;
MahnungData gMahnung;
AngebotData gAngebot;

// Every test starts with the same main window, lists with known rows and three known records, so
// the expected IDs in the tables can be read off SetUp.
class MenuDispatchTest : public testing::Test {
protected:
    void SetUp() override {
        // This comes first because it replaces the functions in bulk; the single assignments below
        // would otherwise be overwritten.
        RecordSubsystems();
        gDispatch.EditToolbarEntries = [](int toolbar) {
            gCalls.push_back("EditToolbarEntries(" + std::to_string(toolbar) + ")");
            return 0;
        };
        gRechnung = {};
        gRechnung.ID = 81;
        gRechnung.adrID = 41;
        gRechnung.projID = 51;
        // The dunning letter has an address and project of its own, 42 and 52 against the
        // invoice's 41 and 51. A call that took them from the wrong record would show in its text.
        gMahnung = {};
        gMahnung.ID = 82;
        gMahnung.reID = 81;
        gMahnung.adrID = 42;
        gMahnung.projID = 52;
        gAngebot = {};
        gAngebot.ID = 101;
        gAngebot.adrID = 43;
        gAngebot.projID = 53;
        // The finders hand out a pointer to the record at namespace scope, valid for the whole
        // test, and null for an unknown ID.
        gDispatch.FindRechnung = [](int64_t id) { return id == gRechnung.ID ? &gRechnung : nullptr; };
        gDispatch.FindAngebot = [](int64_t id) { return id == gAngebot.ID ? &gAngebot : nullptr; };
        // These two run for real, on the lists that the test fills, instead of being recorded.
        gDispatch.FindEingangsrechnung = kDispatch.FindEingangsrechnung;
        gDispatch.FindMailAccount = kDispatch.FindMailAccount;
        // Each call gives the caller a copy of its own. An unknown ID yields an empty record and
        // not null, so a caller has to look at the fields.
        gDispatch.LoadMahnung = [](int64_t id) {
            gCalls.push_back("LoadMahnung(" + std::to_string(id) + ")");
            return std::make_unique<MahnungData>(id == gMahnung.ID ? gMahnung : MahnungData{});
        };

        gui::OpenWindow(WIN_MAIN, 0, 0, 800, 600, "Main", gui::WF_TITLEBAR);
        MakeList(GAD_ADRESSE_LIST, {41}, 0);
        MakeList(GAD_PROJEKT_LIST, {51}, 0);
        MakeList(GAD_AUFGABE_LIST, {61}, 0);
        MakeList(GAD_WARE_LIST, {71}, 0);
        // The row's number tells what it is: 0 a group row, positive an invoice, negative a
        // dunning letter whose ID is the value without its sign. Row 1, invoice 81, is selected at
        // first.
        MakeList(GAD_RECHNUNG_LIST, {0, 81, -82}, 1);
        MakeList(GAD_EINGANGSRECHNUNG_LIST, {91}, 0);
        MakeList(GAD_ANGEBOT_LIST, {101}, 0);
        MakeList(GAD_DMS_LIST, {111}, 0);
        MakeList(GAD_MAIL_LIST, {501}, 0);
        gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 0, 100, 20);
        gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, "Büro");
        // The account ID sits in the item data, so row 0 stands for account 3; this is the 3 in
        // the expected mail calls.
        gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, 0, 3);
        gui::SetGadgetState(GAD_MAIL_ACCOUNT, 0);
        gCalendarView = CALENDAR_VIEW_MONTH;
        gDashboardMenuItem = "Termine";
        // The wanted record 91 is the second one, so a lookup that merely took the first would be
        // noticed.
        gEingangsrechnungList.assign(2, EingangsrechnungData{});
        gEingangsrechnungList[0].ID = 90;
        gEingangsrechnungList[1].ID = 91;
    }
    // The functions are put back first, then the global lists, popups and view that a test may
    // have changed. The queue is flushed after the window is closed, as closing may add events.
    void TearDown() override {
        RestoreSubsystems();
        BuildAdressListPopupMenu({});
        BuildMailAttachmentsPopupMenu({});
        gMailAccountList.clear();
        gMarkierungen.clear();
        gEingangsrechnungList.clear();
        gCalendarView = CALENDAR_VIEW_MONTH;
        gui::CloseWindow(WIN_MAIN);
        gui::FlushWindowEvents();
    }
    // The calls recorded so far are dropped before the item is sent, so the result belongs to this
    // item alone. The dispatch's own answer is ignored here; another test looks at it.
    Calls Choose(int item) {
        gCalls.clear();
        SendMenu(item);
        DispatchMainMenuEvent();
        return gCalls;
    }
};

TEST_F(MenuDispatchTest, PopupItemsCallTheOperationWithTheSelectedRow) {
    struct Case {
        int item;
        Calls expected;
    };
    // No answers are set in gCallResults, so the table shows what happens when the operations
    // report nothing done: deleting a task is one call without a refresh. Invoices and marks are
    // refreshed all the same, so those refreshes do not wait for a success. An empty list means
    // that the main window does nothing with the item.
    const Case cases[] = {
        {MENU_MODULE_BAR_BEARBEITEN, {"EditToolbarEntries(1)"}},
        {MENU_DASHBOARD_MODUL_HINZU, {"Dashboard_ChooseModule()"}},
        {MENU_DASHBOARD_MODUL_ENTFERNEN, {"Dashboard_RemoveModule(\"Termine\")"}},
        {MENU_ADRESSE_NEU, {"EditAdresse(0)"}},
        {MENU_ADRESSE_BEARBEITEN, {"EditAdresse(41)"}},
        {MENU_ADRESSE_LOESCHEN, {"DeleteAdresse(41)"}},
        {MENU_ADRESSE_DASHBOARD, {"Dashboard_PinAdresse(41)"}},
        {MENU_ADRESSE_AUFGABE, {"EditAufgabe(0, 41, 0)"}},
        {MENU_MARKIERUNG_ENTFERNEN, {"MarkAdresse(41, 0)", "FillAdressList()"}},
        {MENU_PROJEKT_NEU, {"EditProjekt(0)"}},
        {MENU_PROJEKT_BEARBEITEN, {"EditProjekt(51)"}},
        {MENU_PROJEKT_DASHBOARD, {"Dashboard_PinProjekt(51)"}},
        {MENU_PROJEKT_LOESCHEN, {"DeleteProjekt(51)"}},
        {MENU_TERMIN_NEU, {"EditTermin(0, 0, list)"}},
        {MENU_ANSICHT_LISTE, {"ShowTerminListView()"}},
        {MENU_AUFGABE_NEU, {"EditAufgabe(0, 0, 0)"}},
        {MENU_AUFGABE_BEARBEITEN, {"EditAufgabe(61, 0, 0)"}},
        {MENU_AUFGABE_DASHBOARD, {"Dashboard_PinAufgabe(61)"}},
        {MENU_AUFGABE_LOESCHEN, {"DeleteAufgabe(61)"}},
        {MENU_WARE_NEU, {"EditWare(0)"}},
        {MENU_WARE_BEARBEITEN, {"EditWare(71)"}},
        {MENU_WARE_LOESCHEN, {"DeleteWare(71)"}},
        {MENU_RECHNUNG_NEU, {"EditRechnung(0, 0, 0)"}},
        {MENU_RECHNUNG_BEARBEITEN, {"EditRechnung(81, 0, 0)"}},
        {MENU_RECHNUNG_LOESCHEN, {"DeleteRechnung(81)", "LoadRechnungList()", "FillRechnungList()"}},
        {MENU_RECHNUNG_MAHNEN, {"ChooseMahnstufe(0)"}},   // cancelled: no level
        {MENU_MAHNSTUFEN_VERWALTEN, {"OpenMahnstufenWindow()"}},
        {MENU_EINGANGSRECHNUNG_NEU, {"EditEingangsrechnung(0)"}},
        {MENU_EINGANGSRECHNUNG_BEARBEITEN, {"EditEingangsrechnung(91)"}},
        {MENU_EINGANGSRECHNUNG_LOESCHEN, {"DeleteEingangsrechnung(record 91)"}},
        {MENU_DMS_ZWEIG_NEU, {"NewDokumentZweig()"}},
        {MENU_DMS_ZWEIG_BEARBEITEN, {"RenameDokumentZweig()"}},
        {MENU_DMS_ZWEIG_LOESCHEN, {"DeleteDokumentZweig()"}},
        {MENU_DMS_OEFFNEN, {"OpenDokument(111)"}},
        {MENU_DMS_SPEICHERN_UNTER, {"SaveDokumentCopyAs(111)"}},
        {MENU_DMS_MAIL, {"ComposeMailWithDokument(111)"}},   // attached only to a window that opened
        {MENU_DMS_VORLAGE, {"IsVorlage(111, 1)", "OpenVorlagenWindow(111, 0)"}},
        {MENU_DMS_SCHREIBEN, {"OpenVorlageSchreiben(111)"}},
        {MENU_DMS_BEARBEITEN, {"EditDokument(111)"}},
        {MENU_DMS_DASHBOARD, {"Dashboard_PinDokument(111)"}},
        {MENU_DMS_ZUGRIFF, {"EditDokumentZugriff(111)"}},
        {MENU_DMS_LOESCHEN, {"DeleteDokument(111)"}},
        {MENU_DMS_VORLAGE_DASHBOARD, {"IsVorlage(111, 0)"}},
        {MENU_DMS_PDF, {"ConvertDokumentToPdf(111, 1)"}},
        {MENU_ANGEBOT_NEU, {"EditAngebot(0)"}},
        {MENU_ANGEBOT_BEARBEITEN, {"EditAngebot(101)"}},
        {MENU_ANGEBOT_LOESCHEN, {"DeleteAngebot(101)"}},
        {MENU_ANGEBOT_SCHREIBEN, {"CreateAngebotSchreiben(101, 43, 53)"}},
        {MENU_ANGEBOT_DASHBOARD, {"Dashboard_PinAngebot(101)"}},
        // The mail popup's items run in the mail layer, for the chosen account and the selected mail.
        {MENU_MAIL_ANTWORTEN, {"RunMailPopupItem(79, 3, 501)"}},
        {MENU_MAIL_ARCHIV_ANDERE, {"RunMailPopupItem(82, 3, 501)"}},
        {MENU_MAIL_GELESEN, {"RunMailPopupItem(83, 3, 501)"}},
        {MENU_MAIL_LOESCHEN, {"RunMailPopupItem(84, 3, 501)"}},
        {MENU_NUTZER_NEU, {}},   // an edit window's item
        {MENU_VERLAUF_NEU, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Choose(c.item), c.expected) << "item " << c.item;
}

// The loop polls the keys after an item the main window leaves to another window, so the dispatch
// tells which items are its own.
TEST_F(MenuDispatchTest, DispatchSaysWhetherTheItemIsTheMainWindows) {
    // Both popups must exist before the items are sent, because 10005 and MENU_ANHANG_BASE are the
    // main window's only while an entry stands behind them.
    BuildAdressListPopupMenu({{10005, "VIP", 0, 5}});
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{"plan.pdf", 0}}));
    // A sample from the different kinds of item: fixed ones, one run by the mail layer, and two
    // that come from popups built at run time. Each must answer 1.
    const int own[] = {MENU_ADRESSE_NEU, MENU_DMS_VORLAGE_DASHBOARD, MENU_MODULE_BAR_BEARBEITEN, MENU_MAIL_LOESCHEN,
                       MENU_ANGEBOT_DASHBOARD, MENU_MARKIERUNG_ENTFERNEN, 10005, MENU_ANHANG_BASE};
    for (int item : own) {
        SendMenu(item);
        EXPECT_EQ(DispatchMainMenuEvent(), 1) << "item " << item;
    }
    // Items of other windows, along with numbers from the run-time ranges that have no entry now.
    // They must answer 0 and call nothing, or the item would be handled twice.
    const int others[] = {MENU_RECORD_DMS_LOESCHEN, MENU_PROJEKT_AKTE_BEARBEITEN, 24, MENU_NUTZER_NEU,
                          MENU_NUTZER_BEARBEITEN, MENU_VORLAGE_LOESCHEN, 69, 70, MENU_VERLAUF_BEARBEITEN,
                          MENU_VERLAUF_LINK_LOESCHEN, MENU_ANHANG_LOESCHEN, MENU_PH_ANGEBOT_POS, 94,
                          MENU_ZAEHLER_FUER_ANGEBOTE,
                          10002,                   // a mark item that is not in the popup
                          MENU_ANHANG_BASE + 5};   // an attachment the shown mail does not have
    for (int item : others) {
        gCalls.clear();
        SendMenu(item);
        EXPECT_EQ(DispatchMainMenuEvent(), 0) << "item " << item;
        EXPECT_EQ(gCalls, Calls{}) << "item " << item;
    }
}

TEST_F(MenuDispatchTest, RowItemsDoNothingWithoutARow) {
    // State -1 takes the selection away while the rows stay. The account box keeps account 3,
    // which is why the mail call below still names it.
    for (int list : {GAD_ADRESSE_LIST, GAD_PROJEKT_LIST, GAD_AUFGABE_LIST, GAD_RECHNUNG_LIST, GAD_EINGANGSRECHNUNG_LIST,
                     GAD_ANGEBOT_LIST, GAD_DMS_LIST, GAD_MAIL_LIST})
        gui::SetGadgetState(list, -1);
    // For these items the missing row has to stop everything, including the list refresh that
    // otherwise follows the removal of a mark.
    for (int item : {MENU_ADRESSE_DASHBOARD, MENU_MARKIERUNG_ENTFERNEN, MENU_AUFGABE_DASHBOARD, MENU_RECHNUNG_MAHNEN,
                     MENU_EINGANGSRECHNUNG_LOESCHEN, MENU_ANGEBOT_SCHREIBEN, MENU_DMS_OEFFNEN, MENU_DMS_MAIL,
                     MENU_DMS_PDF})
        EXPECT_EQ(Choose(item), Calls{}) << "item " << item;
    // The mail popup's table knows its items need a mail (UID 0: none).
    EXPECT_EQ(Choose(MENU_MAIL_LOESCHEN), Calls{"RunMailPopupItem(84, 3, 0)"});
    // Their tables say so: greyed, and not run when the selection went while the popup was open.
    for (int item : {MENU_ADRESSE_BEARBEITEN, MENU_PROJEKT_DASHBOARD, MENU_DMS_BEARBEITEN, MENU_DMS_LOESCHEN})
        EXPECT_EQ(Choose(item), Calls{}) << "item " << item;
    // Items without that need act on ID 0.
    EXPECT_EQ(Choose(MENU_ADRESSE_AUFGABE), Calls{"EditAufgabe(0, 0, 0)"});
}

// Goes through the operations whose refresh depends on their answer. The expected calls also fix
// the order: the data is loaded again before the list is filled from it.
TEST_F(MenuDispatchTest, RefreshesFollowOnlyASuccessfulOperation) {
    gCallResults["DeleteAufgabe"] = 1;
    EXPECT_EQ(Choose(MENU_AUFGABE_LOESCHEN), (Calls{"DeleteAufgabe(61)", "LoadAufgaben()", "FillAufgabenList()"}));
    gCallResults["DeleteEingangsrechnung"] = 1;
    EXPECT_EQ(Choose(MENU_EINGANGSRECHNUNG_LOESCHEN),
              (Calls{"DeleteEingangsrechnung(record 91)", "LoadEingangsrechnungen(null)",
                     "FillEingangsrechnungList(238, list)"}));
    // After a deletion the tree's selection is applied again between loading and drawing; the
    // conversion below loads and draws without that step.
    gCallResults["DeleteDokument"] = 1;
    EXPECT_EQ(Choose(MENU_DMS_LOESCHEN), (Calls{"DeleteDokument(111)", "LoadDokumentList(0, 0, 0)",
                                                "ApplyDokumentTreeSelection()", "RefreshDokumentView(0)"}));
    // The answer is a number other than 1, so any nonzero result must count as success and not
    // just 1.
    gCallResults["ConvertDokumentToPdf"] = int64_t{120};
    EXPECT_EQ(Choose(MENU_DMS_PDF),
              (Calls{"ConvertDokumentToPdf(111, 1)", "LoadDokumentList(0, 0, 0)", "RefreshDokumentView(0)"}));
    // Two answers work together: level 2 is passed on to EditMahnung for invoice 81, and the lists
    // are refreshed only because that call succeeds as well. Without a level, the chain ends at
    // ChooseMahnstufe.
    gCallResults["ChooseMahnstufe"] = int64_t{2};
    gCallResults["EditMahnung"] = 1;
    EXPECT_EQ(Choose(MENU_RECHNUNG_MAHNEN),
              (Calls{"ChooseMahnstufe(0)", "EditMahnung(81, 2, 0)", "LoadRechnungList()", "FillRechnungList()"}));
    // Row 2 holds -82. The ID arrives as 82 in the third argument, with invoice and level at 0,
    // because the letter exists already.
    gui::SetGadgetState(GAD_RECHNUNG_LIST, 2);   // a dunning letter opens itself
    EXPECT_EQ(Choose(MENU_RECHNUNG_BEARBEITEN), (Calls{"EditMahnung(0, 0, 82)", "LoadRechnungList()", "FillRechnungList()"}));

    // The same success leads to different refreshes: the month view loads the appointments and
    // draws, while the list view is shown again through its own function.
    gCallResults["EditTermin"] = 1;
    EXPECT_EQ(Choose(MENU_TERMIN_NEU), (Calls{"EditTermin(0, 0, list)", "LoadTermine(-1)", "DrawTerminMonth(173)"}));
    gCalendarView = CALENDAR_VIEW_LIST;
    EXPECT_EQ(Choose(MENU_TERMIN_NEU), (Calls{"EditTermin(0, 0, list)", "ShowTerminListView()"}));
}

TEST_F(MenuDispatchTest, MonthViewLeavesTheListView) {
    // SetUp does not create the calendar's gadgets, so they are made here and put into the state
    // of the list view, calendar hidden and disabled. The item then has to undo both.
    gui::CanvasGadget(GAD_CALENDAR, 0, 0, 100, 100);
    MakeList(GAD_TERMIN_LIST, {}, -1);
    gui::HideGadget(GAD_CALENDAR, true);
    gui::DisableGadget(GAD_CALENDAR, true);
    gCalendarView = CALENDAR_VIEW_LIST;
    // The week view is drawn by the same function as the month; gCalendarView, checked next, tells
    // the two apart.
    EXPECT_EQ(Choose(MENU_ANSICHT_WOCHE), Calls{"DrawTerminMonth(173)"});
    EXPECT_EQ(gCalendarView, CALENDAR_VIEW_WEEK);
    EXPECT_FALSE(gui::IsGadgetHidden(GAD_CALENDAR));
    EXPECT_FALSE(gui::IsGadgetDisabled(GAD_CALENDAR));
    EXPECT_TRUE(gui::IsGadgetHidden(GAD_TERMIN_LIST));
}

TEST_F(MenuDispatchTest, ALetterFromAPopupPresetsJustTheRecordsOfItsRow) {
    // The row is that of the invoice list, where it decides between invoice and dunning letter.
    // For address and project items it stays at 1, and invoice 81 must not appear in their calls.
    struct Case {
        int item;
        int rechnungRow;
        const char* call;
    };
    const Case cases[] = {
        {MENU_ADRESSE_SCHREIBEN, 1, "WriteLetterWithPresets(9, Adr 41 Proj 0 Ang 0 Re 0 Mahn 0)"},
        {MENU_PROJEKT_SCHREIBEN, 1, "WriteLetterWithPresets(9, Adr 0 Proj 51 Ang 0 Re 0 Mahn 0)"},
        // the invoice's address and project
        {MENU_RECHNUNG_SCHREIBEN, 1, "WriteLetterWithPresets(9, Adr 41 Proj 51 Ang 0 Re 81 Mahn 0)"},
        // the dunning letter's invoice, address and project
        {MENU_RECHNUNG_SCHREIBEN, 2, "WriteLetterWithPresets(9, Adr 42 Proj 52 Ang 0 Re 81 Mahn 82)"},
    };
    // Template 9 is chosen; it is the first argument of each expected call.
    gCallResults["ChooseVorlage"] = int64_t{9};
    for (const Case& c : cases) {
        gui::SetGadgetState(GAD_RECHNUNG_LIST, c.rechnungRow);
        const Calls calls = Choose(c.item);
        // Stops the test if nothing was recorded, since back() on an empty vector is undefined.
        // Only the last call is compared; the lookups and the choice of template before it are
        // left open.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), c.call) << c.item;
    }
    gui::SetGadgetState(GAD_RECHNUNG_LIST, 0);   // group row: no letter at all
    EXPECT_EQ(Choose(MENU_RECHNUNG_SCHREIBEN), Calls{});
}

// Document 111 now counts as a template, which changes both items: the dashboard item pins it and
// shows a message, and the other opens the existing template, with 111 in the second argument
// instead of the first.
TEST_F(MenuDispatchTest, TemplatePinnedToTheDashboardIsConfirmed) {
    gCallResults["IsVorlage"] = 1;
    ScriptedResponder responder;
    responder.ExpectMessage("Erfolgreich", "Die Vorlage ist nun direkt auf dem Dashboard verfügbar.", gui::ID_OK);
    EXPECT_EQ(Choose(MENU_DMS_VORLAGE_DASHBOARD), (Calls{"IsVorlage(111, 0)", "Dashboard_PinVorlage(111)"}));
    EXPECT_EQ(Choose(MENU_DMS_VORLAGE), (Calls{"IsVorlage(111, 1)", "OpenVorlagenWindow(0, 111)"}));
}

TEST_F(MenuDispatchTest, MarkItemsSetTheMarkOfTheirEntry) {
    // The mark comes from the entry and is not worked out from the item number: 10005 happens to
    // stand for mark 5, but 10001 stands for 2500. Item 10002 has no entry and does nothing.
    BuildAdressListPopupMenu({{10005, "VIP", 0, 5}, {10001, "Alt", 0, 2500}});
    EXPECT_EQ(Choose(10005), (Calls{"MarkAdresse(41, 5)", "FillAdressList()"}));
    EXPECT_EQ(Choose(10001), (Calls{"MarkAdresse(41, 2500)", "FillAdressList()"}));
    EXPECT_EQ(Choose(10002), Calls{});
}

TEST_F(MenuDispatchTest, AttachmentItemsAreThoseOfTheShownMail) {
    // Two attachments take the first two numbers from MENU_ANHANG_BASE on. The item at +1 is
    // \"foto.jpg\" and is passed on as 12001 with account and mail; +2 is one past the end and
    // calls nothing.
    ASSERT_TRUE(BuildMailAttachmentsPopupMenu({{"plan.pdf", 0}, {"foto.jpg", 0}}));
    EXPECT_EQ(Choose(MENU_ANHANG_BASE + 1), Calls{"RunMailPopupItem(12001, 3, 501)"});
    EXPECT_EQ(Choose(MENU_ANHANG_BASE + 2), Calls{});
}

}  // namespace
