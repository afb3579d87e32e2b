// A main database made by the init file, a fake clock and a window holding the invoice page's period
// combo and lists, for the tests of the invoicing folder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "invoicing/angebote.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "modal_steps.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "users/datenfelder.h"
#include "tests/users/user_database.h"

// Opens a dialog on a stored record, deletes the record's row as another program on the same file would,
// clicks the save button and closes the dialog, which must still be open then.
inline void SaveWithTheRowGone(const std::function<void()>& open, int window, const std::string& title,
                               const std::string& deleteRow, int saveGadget) {
    // Both steps look for the same window and title at depth 1, so the second one can run only if
    // the save left the dialog open. Closing it there lets the modal call return.
    DriveModalSteps(open,
                    {InWindow(window, title, 1,
                              [=] {
                                  // The row has to be gone before the click, so that the save
                                  // meets a record that no longer exists. A failed ASSERT leaves
                                  // only this lambda, and then the button is not clicked.
                                  ASSERT_TRUE(DB_Update(gDB, deleteRow));
                                  ClickGadget(window, saveGadget);
                              }),
                     InWindow(window, title, 1, [window] { CloseBox(window); })},
                    [window] { CloseBox(window); });
}

// Takes the row of that address in the address chooser running at that depth.
inline Step TakeAddress(int depth, int64_t adrID) {
    return InWindow(WIN_ADRESSE_CHOOSER, "Eine Adresse auswählen", depth, [adrID] {
        // The row is found by the address ID stored with it, so the order of the list does not
        // matter. It must be selected before the button takes it over.
        SelectItemByData(GAD_ADRESSE_CHOOSER_LIST, adrID);
        ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESSE_CHOOSER_UEBERNEHMEN);
    });
}

// Base for tests that need the database together with the invoice page's gadgets. The lists, sort
// columns and settings it touches are globals that outlive a test, so SetUp puts them into a known
// state. The Add helpers then fill in just the rows a test needs.
class InvoicingDatabase : public InitScriptDatabase {
protected:
    static constexpr int WIN_TEST = 901;

    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal failure in the base class only returns from its own SetUp, so it has to be asked
        // for here before going on without a database.
        if (HasFatalFailure()) return;
        // With the clock standing still, results that depend on today are the same in each run.
        // The day is a 31st, which the month before does not have.
        clk::SetManual(0, clk::MakeDate(2027, 3, 31, 10, 0, 0));
        savedCapitals_ = gMarkListWCapital;
        gMarkListWCapital = 0;
        gRechnungSortColumn = 1;
        gWareSortColumn = 1;
        gDatenfeldRefUsed.fill(0);
        gRechnungList.clear();
        gAdressList.clear();
        ForgetProjects();
        gui::OpenWindow(WIN_TEST, 0, 0, 1200, 600, "Rechnungen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        gui::ComboBoxGadget(GAD_RECHNUNG_PERIOD, 5, 5, 200, 20);
        int item = 0;
        // Only the first entry names std::pair; the braced ones after it take their type from it.
        for (auto [text, data] : {std::pair{"Letzter Monat", PERIOD_LETZTER_MONAT},
                                  {"Letzten 3 Monate", PERIOD_LETZTE_3_MONATE}, {"Letzten 6 Monate", PERIOD_LETZTE_6_MONATE},
                                  {"Letzten 12 Monate", PERIOD_LETZTE_12_MONATE}, {"Alle", PERIOD_ALLE},
                                  {"Benutzerdefiniert", PERIOD_BENUTZERDEFINIERT}}) {
            gui::AddGadgetItem(GAD_RECHNUNG_PERIOD, -1, text);
            // The counter must keep step with the added items, since the period is stored by item
            // number: "Alle" becomes item 4 and carries PERIOD_ALLE.
            gui::SetGadgetItemData(GAD_RECHNUNG_PERIOD, item++, data);
        }
        // Works only once the items and their data are in place, because the entry is searched by
        // its data.
        SelectPeriod(PERIOD_ALLE);
        gui::ListIconGadget(GAD_RECHNUNG_LIST, 5, 30, 1180, 500, "", 26, gui::LI_FULL_ROW_SELECT);
        // Column 0 is the narrow one without a title, made with the list, so the titled ones run
        // from 1 ("Rechnungs-Nr.") to 9 ("Status").
        int column = 1;
        for (const char* title : {"Rechnungs-Nr.", "Datum", "Adresse", "Netto", "MwSt", "Brutto", "Positionen",
                                  "Projekt", "Status"})
            gui::AddGadgetColumn(GAD_RECHNUNG_LIST, column++, title, 100);
    }
    // The base class comes last, as it came first in SetUp.
    void TearDown() override {
        gui::CloseWindow(WIN_TEST);
        gRechnungList.clear();
        gAdressList.clear();
        ForgetProjects();
        gMarkListWCapital = savedCapitals_;
        clk::SetReal();
        InitScriptDatabase::TearDown();
    }

    // An entry that the combo does not hold leaves the selection as it was.
    void SelectPeriod(int64_t entry) {
        for (int item = 0; item < gui::CountGadgetItems(GAD_RECHNUNG_PERIOD); ++item)
            if (gui::GetGadgetItemData(GAD_RECHNUNG_PERIOD, item) == entry) gui::SetGadgetState(GAD_RECHNUNG_PERIOD, item);
    }
    // VAT is fixed at 19 % in whole-number arithmetic: 10000 gives 1900 and 11900, while 99 gives
    // 18 and 117. The INSERT names no columns, so the values must follow the table's order, where
    // the title stands before the number, unlike in the parameters.
    void AddQuote(int64_t id, const std::string& nummer, const std::string& titel, int64_t date, int64_t netto = 0,
                  int64_t status = ANGEBOT_OFFEN, int64_t adrID = 0) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Angebote VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, 1, ?);",
                              {id, titel, nummer, date, adrID, netto, netto * 19 / 100, netto * 119 / 100, status}))
            << DB_ErrorText();
    }
    void AddPosition(int64_t quote, const std::string& name, double anzahl, int64_t unit, int64_t rate,
                     int64_t title = 0, int64_t ware = 0) {
        // The totals come from the program's own calculation, so the stored row agrees with it.
        // The unit gross price is stored as 0, and each position gets the number '1'.
        AngebotPosData p;
        p.anzahl = anzahl;
        p.epnetto = unit;
        p.epmwst = rate;
        CalcAngebotPosition(p);
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Angebote_data (angebotID, pos, bezeichnung, angebotstext, warenID, anzahl, "
                              "epnetto, epmwst, epbrutto, gpnetto, gpmwst, gpbrutto, isTitle, inAuftrag) "
                              "VALUES (?, '1', ?, '', ?, ?, ?, ?, 0, ?, ?, ?, ?, 0);",
                              {quote, name, ware, anzahl, unit, rate, p.gpnetto, p.gpmwst, p.gpbrutto, title}))
            << DB_ErrorText();
    }
    // The net amount is in cents, so the default is 100,00; mwst takes the rate, not an amount. As
    // in the other helpers, a failed insert ends only the helper, not the test.
    void AddInvoice(int64_t id, const std::string& renr, int64_t date, int64_t net = 10000, int64_t rate = 19,
                    int64_t adrID = 0, int64_t projID = 0, int64_t status = 0) {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, "
                              "status, archivID, kst) VALUES (?, ?, ?, ?, ?, ?, 2, ?, ?, 0, '');",
                              {id, renr, date, adrID, net, rate, projID, status}))
            << DB_ErrorText();
    }
    // The letter hangs on its invoice through reID. The fee is a text with a decimal comma, while
    // the amount is bound as a whole number.
    void AddLetter(int64_t id, int64_t reID, const std::string& name, int64_t created, int64_t due, int64_t amount) {
        ASSERT_TRUE(DB_Update(gDB,
                              "INSERT INTO mahnungen (ID, reID, bezeichnung, gebuehr, vorlageID, rank, createDateISO, "
                              "faelligZumISO, mahnBetrag, archivID, adrID, projID, docType, dmsZweig) "
                              "VALUES (?, ?, ?, '5,00', 0, 1, ?, ?, ?, 0, 0, 0, 0, 0);",
                              {id, reID, name, created, due, amount}))
            << DB_ErrorText();
    }
    // Goes only into the list in memory; no row is written to the database.
    void AddAddress(int64_t id, const std::string& name, const std::string& vorname = "") {
        AdresseData a;
        a.ID = id;
        a.name = name;
        a.vorname = vorname;
        gAdressList.push_back(a);
    }
    // A row of Projekte; the project texts read the table afresh.
    void AddProject(int64_t id, const std::string& name) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte (ID, name) VALUES (?, ?);", {id, name})) << DB_ErrorText();
        ForgetProjects();
    }
    // The flag has to be reset along with the list, or the emptied list would still count as
    // loaded.
    static void ForgetProjects() {
        gProjektList.clear();
        gProjekteLoaded = 0;
    }
    std::string Cell(int row, int column) { return gui::GetGadgetItemText(GAD_RECHNUNG_LIST, row, column); }
    int64_t RowData(int row) { return gui::GetGadgetItemData(GAD_RECHNUNG_LIST, row); }
    int Rows() { return gui::CountGadgetItems(GAD_RECHNUNG_LIST); }

    int64_t savedCapitals_ = 0;
};
