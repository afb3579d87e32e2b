// The edit windows of the started program with typed work: Escape and the close box ask before the work
// is thrown away, and each answer does what it says; without a change they close at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "core/db.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/gadgets_history_dialog.h"
#include "core/numbers/gadgets_mail_settings.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/gadgets_task_window.h"
#include "core/numbers/gadgets_termin_window.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "invoicing/invoicing.h"
#include "mail/mail.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "started_app.h"
#include "users/rights.h"
#include "windows/windows.h"

namespace {

const KeyStroke kEscape{Qt::Key_Escape, "\x1b"};

int64_t Rows(const std::string& table) {
    int64_t count = -1;
    if (DB_Query(gDB, "SELECT COUNT(*) FROM " + table + ";")) {
        if (DB_NextRow(gDB)) count = DB_GetInt(gDB, 0);
        DB_Finish(gDB);
    }
    return count;
}

struct EditWindow {
    const char* name;
    std::function<void()> open;   // returns when the window is closed
    int window;
    int field;                    // typed into
    std::string what;             // the question's subject
    std::string table;            // where its save writes a row
    std::function<void()> prepare = {};   // in the window's loop, before the field is typed into
};

std::vector<TerminData> gShownTermine;

const std::vector<EditWindow>& EditWindows() {
    static const std::vector<EditWindow> windows = {
        {"Neue Adresse", [] { EditAdresse(0); }, WIN_ADRESSE, GAD_ADRESSE_NAME, "Die Adresse", "Kunden"},
        {"Neues Projekt", [] { EditProjekt(0); }, WIN_PROJEKT, GAD_PROJEKT_NAME, "Das Projekt", "Projekte"},
        {"Neue Rechnung", [] { EditRechnung(0, 0, 0); }, WIN_RECHNUNG, GAD_RECHNUNG_NR, "Die Rechnung", "Rechnungen"},
        {"Neues Angebot", [] { EditAngebot(0); }, WIN_ANGEBOT, GAD_ANG_TITEL, "Das Angebot", "Angebote"},
        {"Neuer Termin", [] { EditTermin(0, 0, gShownTermine); }, WIN_TERMIN, GAD_TERMIN_BETREFF, "Der Termin", "Termine"},
        {"Neue Aktivität", [] { EditVerlauf(0, 0, 0, RECHT_ADRESSEN); }, WIN_VERLAUF, GAD_VERLAUF_BEMERKUNG,
         "Die Aktivität", "verlauf"},
        {"Neue Aufgabe", [] { EditAufgabe(0, 0, 0); }, WIN_AUFGABE, GAD_AUFGABE_BETREFF, "Die Aufgabe", "Termine"},
        {"E-Mail Account", [] { OpenMailSettingsWindow(); }, WIN_MAIL_SETTINGS, GAD_MAILSET_NAME, "Der E-Mail-Account",
         "mail_accounts",
         [] {   // "Account hinzufügen", the list's last row
             gui::SetGadgetState(GAD_MAILSET_ACCOUNT_LIST, gui::CountGadgetItems(GAD_MAILSET_ACCOUNT_LIST) - 1);
             ClickGadget(WIN_MAIL_SETTINGS, GAD_MAILSET_ACCOUNT_LIST, gui::ET_LEFT_DOUBLE_CLICK);
         }},
    };
    return windows;
}

class CloseQuestionTest : public StartedAppTest {
protected:
    void SetUp() override {
        StartedAppTest::SetUp();
        if (HasFatalFailure()) return;
        BuildMainWindow();
    }
    ScriptedResponder responder_;   // a question no step expects fails the test
};

// The step that acts once the window runs its own loop; prepared first (the window's own filling
// handled) where the window needs it.
Step InItsLoop(const EditWindow& w, std::function<void()> action) {
    auto prepared = std::make_shared<bool>(!w.prepare);
    return [=] {
        if (gui::ModalLoopDepth() != 1 || !gui::IsWindow(w.window)) return false;
        if (!*prepared) {
            w.prepare();
            *prepared = true;
            return false;
        }
        action();
        return true;
    };
}

// Escape without a change closes the window at once; with a name typed it asks, and "Abbrechen" keeps
// the window with the name; the close box asks again, and "Nein" closes it without a row.
TEST_F(CloseQuestionTest, EveryEditWindowAsksBeforeTypedWorkGoesAndClosesAtOnceWithout) {
    for (const EditWindow& w : EditWindows()) {
        SCOPED_TRACE(w.name);
        const int64_t rows = Rows(w.table);
        const auto closeAll = [&w] { gui::CloseWindow(w.window); };
        DriveModalSteps(w.open, {InItsLoop(w, [&] { PressKeys(gui::QtWidgetOfWindow(w.window), {kEscape}); })}, closeAll);
        EXPECT_FALSE(gui::IsWindow(w.window)) << "Escape without a change closes it";

        const std::string question = w.what + " wurde geändert. Sollen die Änderungen gespeichert werden?";
        bool keptTheName = false;
        DriveModalSteps(w.open,
                        {InItsLoop(w,
                                   [&] {
                                       ClickAndType(w.field, "Nordwind");
                                       responder_.ExpectMessage(gui::kSaveChangesTitle, question, gui::ID_CANCEL);
                                       PressKeys(gui::QtWidgetOfWindow(w.window), {kEscape});
                                   }),
                         [&] {
                             if (responder_.Pending() != 0) return false;
                             keptTheName = gui::IsWindow(w.window) && gui::GetGadgetText(w.field) == "Nordwind";
                             responder_.ExpectMessage(gui::kSaveChangesTitle, question, gui::ID_NO);
                             CloseBox(w.window);
                             return true;
                         }},
                        closeAll);
        EXPECT_TRUE(keptTheName) << "Abbrechen keeps the window with what was typed";
        EXPECT_FALSE(gui::IsWindow(w.window)) << "Nein closes it";
        EXPECT_EQ(Rows(w.table), rows) << "Nein saves nothing";
        EXPECT_EQ(responder_.Pending(), 0u);
    }
}

// "Ja" runs the window's own save: the address typed is stored and the window closes; a quote whose
// save refuses (no title) stays open with its number.
TEST_F(CloseQuestionTest, YesSavesAndARefusedSaveKeepsTheWindowOpen) {
    const EditWindow& address = EditWindows()[0];
    const int64_t addresses = Rows("Kunden");
    DriveModalSteps(address.open,
                    {InItsLoop(address, [&] {
                        ClickAndType(GAD_ADRESSE_NAME, "Nordwind");
                        responder_.ExpectMessage(gui::kSaveChangesTitle, "Die Adresse wurde geändert.", gui::ID_YES);
                        PressKeys(gui::QtWidgetOfWindow(WIN_ADRESSE), {kEscape});
                    })},
                    [] { gui::CloseWindow(WIN_ADRESSE); });
    EXPECT_FALSE(gui::IsWindow(WIN_ADRESSE));
    EXPECT_EQ(Rows("Kunden"), addresses + 1);

    const EditWindow& quote = EditWindows()[3];
    const int64_t quotes = Rows("Angebote");
    bool stayed = false;
    DriveModalSteps(quote.open,
                    {InItsLoop(quote,
                               [&] {
                                   ClickAndType(GAD_ANG_NUMMER, "A-7");
                                   responder_.ExpectMessage(gui::kSaveChangesTitle, "Das Angebot wurde geändert.", gui::ID_YES)
                                       .ExpectMessage("Hinweis", "Bezeichnung", gui::ID_OK);   // the save's own refusal
                                   CloseBox(WIN_ANGEBOT);
                               }),
                     [&] {
                         if (responder_.Pending() != 0) return false;
                         stayed = gui::IsWindow(WIN_ANGEBOT) && gui::GetGadgetText(GAD_ANG_NUMMER) == "A-7";
                         ClickGadget(WIN_ANGEBOT, GAD_ANG_ABBRECHEN);
                         return true;
                     }},
                    [] { gui::CloseWindow(WIN_ANGEBOT); });
    EXPECT_TRUE(stayed) << "a refused save keeps the window with what was typed";
    EXPECT_EQ(Rows("Angebote"), quotes);
}

// Escape in "Hinweis zur Bedienung", which the main loop runs, closes it as its close box does.
TEST_F(CloseQuestionTest, EscapeClosesTheUsageHint) {
    ASSERT_TRUE(gui::IsWindow(WIN_HINT)) << "a new database shows the hint";
    PressKeys(gui::QtWidgetOfWindow(WIN_HINT), {kEscape});
    for (int pass = 0; pass < 200 && gui::IsWindow(WIN_HINT) && gui::HasPendingEvent(); ++pass) MainLoopPass(5);
    EXPECT_FALSE(gui::IsWindow(WIN_HINT));
    EXPECT_TRUE(gui::IsWindow(WIN_MAIN)) << "the one Escape closes nothing else";
}

}   // namespace
