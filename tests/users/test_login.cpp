// The login window, the user-management switch and the first administrator.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <functional>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "user_database.h"
#include "users/login.h"
#include "users/password_hash.h"
#include "users/rights.h"
#include "users/user_switch.h"
#include "users/users.h"

namespace {

// Fixture for the login tests, built on the user database of its base class. It resets the login
// globals before and after each test, and its helpers write users and read hashes and settings by
// plain SQL, so that the tests check what was stored and not only what is in memory. RunLogin
// drives the login window from outside the class, and Switch extends the fixture with the gadgets
// that the user-management switch acts on.
class Login : public UserDatabase {
protected:
    void SetUp() override {
        UserDatabase::SetUp();
        AddSettingsTable();
        // The list is global and may already be filled by an earlier test, so it is defined only
        // while empty.
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        // A marker that no login would write: a test that still finds it knows that rights and
        // groups were not touched.
        gNutzerRechte = "unchanged";
        gNutzerGruppen = "unchanged";
        gNutzerverwaltungAktiv = 0;
    }
    void TearDown() override {
        // The globals outlive the fixture, so a user logged in here must not remain for the next
        // test.
        gNutzerID = 0;
        gNutzerRechte.clear();
        gNutzerGruppen.clear();
        gNutzerverwaltungAktiv = 0;
        UserDatabase::TearDown();
    }
    // The hash is stored as given, so the caller chooses between the older form, the current one
    // and an empty column. A failed ASSERT leaves only this helper; the calling test runs on.
    void AddLoginUser(int64_t id, const std::string& name, const std::string& hash, int64_t aktiv = 1) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO user_data (ID, vorname, nachname, anmelde_name, anmelde_pass, aktiv) "
                                   "VALUES (?, 'V', 'N', ?, ?, ?);",
                              {id, name, hash, aktiv}));
    }
    // Gives an empty string when the user has no row. EXPECT is used because an ASSERT of gtest
    // needs a function that returns void.
    std::string StoredHash(int64_t id) {
        std::string hash;
        EXPECT_TRUE(DB_Query(gDB, "SELECT anmelde_pass FROM user_data WHERE ID=?;", {id}));
        if (DB_NextRow(gDB)) hash = DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return hash;
    }
    std::string SettingsValue() {
        // Tells a missing row from a stored empty text, so a test can show that a refused
        // switch-on did not write a row at all.
        std::string value = "<none>";
        EXPECT_TRUE(DB_Query(gDB, "SELECT set_value FROM Settings WHERE set_name='USERS_ACTIVATE';"));
        if (DB_NextRow(gDB)) value = DB_GetText(gDB, 0);
        DB_Finish(gDB);
        return value;
    }
};

// The ways to end the login window. The two Return values differ in the field that receives the
// key.
enum class Finish { Anmelden, ReturnInPassword, ReturnInName, Abbrechen, CloseBox };

// Runs the login window and, once its loop runs, types name and password and finishes as asked.
int RunLogin(const std::string& name, const std::string& password, Finish finish) {
    // Matters only for the two Return cases; the others never read it.
    const int field = finish == Finish::ReturnInName ? GAD_LOGIN_NAME : GAD_LOGIN_PASSWORD;
    // A step is a description, a test whether it can start and an action. The action has to run
    // from within the window's loop, because ShowLoginDialog returns only when the window is
    // finished.
    std::vector<ModalStep> steps = {{"the login window", [] { return gui::IsWindow(WIN_LOGIN); }, [=] {
        EXPECT_EQ(gui::GetWindowTitle(WIN_LOGIN), "OrVaNe - Anmelden");
        gui::SetGadgetText(GAD_LOGIN_NAME, name);
        gui::SetGadgetText(GAD_LOGIN_PASSWORD, password);
        switch (finish) {
        case Finish::Anmelden:
            static_cast<QAbstractButton*>(WidgetOf(GAD_LOGIN_ANMELDEN))->click();
            break;
        case Finish::Abbrechen:
            static_cast<QAbstractButton*>(WidgetOf(GAD_LOGIN_ABBRECHEN))->click();
            break;
        case Finish::CloseBox:
            // The close box is no gadget that could be clicked, so its event is posted for the
            // window's loop to pick up.
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_LOGIN, 0);
            break;
        case Finish::ReturnInPassword:
        case Finish::ReturnInName:
            // The field is made active first, as it is for someone typing in it, and then gets a
            // full keystroke of press and release.
            gui::SetActiveGadget(field);
            SendKey(WidgetOf(field), QEvent::KeyPress, Qt::Key_Return, "\r");
            SendKey(WidgetOf(field), QEvent::KeyRelease, Qt::Key_Return, "\r");
            break;
        }
    }}};
    int result = 0;
    RunModalSteps([&] { result = ShowLoginDialog(); }, steps,
                  [] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_LOGIN, 0); });
    // Holds for a refused login too: one window gives one attempt, and the caller has to open it
    // again for another.
    EXPECT_FALSE(gui::IsWindow(WIN_LOGIN));
    return result;
}

TEST_F(Login, OneAttemptComparesNameAndPasswordOnTheSameActiveRow) {
    AddLoginUser(2, "Max", HashPasswortLegacy("geheim"));
    AddLoginUser(3, "Eva", HashPasswort("pass wort"));
    AddLoginUser(4, "Alt", HashPasswortLegacy("x"), 0);
    AddGroup(7, "Vertrieb", "r-x");
    Link(3, 7);
    struct Case {
        const char* name;
        const char* password;
        int result;
        int64_t userId;
    } cases[] = {
        {"max", "geheim", 0, 0},       // other case
        {"Max ", "geheim", 0, 0},      // trailing blank in the name
        {"Max", " geheim", 0, 0},      // blanks are part of the typed password
        {"Max", "", 0, 0},             // empty password
        {"Max", "falsch", 0, 0},
        {"Alt", "x", 0, 0},            // inactive
        {"Eva", "geheim", 0, 0},       // another user's password
        {"Eva", "pass wort", 1, 3},    // current form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.password);
        // No user has ID 99, so a refused login has to set 0 actively to pass. Cancelling is
        // different and keeps the old ID.
        gNutzerID = 99;
        EXPECT_EQ(RunLogin(c.name, c.password, Finish::Anmelden), c.result);
        EXPECT_EQ(gNutzerID, c.userId);
    }
    // These checks rely on the last case being Eva's successful login, so new cases belong before
    // it. She is linked to group 7, whose "r-x" begins the rights string and gives the reading
    // level for addresses.
    EXPECT_EQ(gNutzerGruppen, "7");
    EXPECT_EQ(gNutzerRechte.substr(0, 3), "r-x");
    EXPECT_EQ(CheckRecht(RECHT_ADRESSEN, 0, 0), RECHTSTUFE_LESEN);
}

// The login is where the typed password is at hand in plain text, which a new hash needs; the
// stored MD5 cannot be converted.
TEST_F(Login, LegacyHashIsReplacedAfterTheFirstSuccessfulLogin) {
    AddLoginUser(2, "Max", HashPasswortLegacy("geheim"));
    // Kept for an exact comparison later. Each hash gets its own salt, so even rehashing the same
    // password would change the text and be noticed.
    const std::string current = HashPasswort("anders");
    AddLoginUser(3, "Eva", current);

    EXPECT_EQ(RunLogin("Max", "geheim", Finish::ReturnInPassword), 1);
    EXPECT_EQ(gNutzerID, 2);
    const std::string rehashed = StoredHash(2);
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(rehashed.rfind(PASSWORD_HASH_PREFIX, 0), 0u) << rehashed;
    EXPECT_TRUE(VerifyPasswort("geheim", rehashed));
    EXPECT_FALSE(PasswortBrauchtNeuenHash(rehashed));
    EXPECT_EQ(RunLogin("Max", "geheim", Finish::ReturnInName), 1) << "the new hash must keep the password";

    EXPECT_EQ(RunLogin("Eva", "anders", Finish::Anmelden), 1);
    EXPECT_EQ(StoredHash(3), current) << "a current hash is left alone";

    EXPECT_EQ(RunLogin("Max", "falsch", Finish::Anmelden), 0);
    EXPECT_EQ(StoredHash(2), rehashed) << "a failed login writes nothing";
}

TEST_F(Login, CancelAndCloseBoxLeaveTheCurrentUser) {
    AddLoginUser(2, "Max", HashPasswortLegacy("geheim"));
    // Name and password are valid in both rounds, so the result 0 comes from the way the window
    // was left and not from the data.
    for (Finish finish : {Finish::Abbrechen, Finish::CloseBox}) {
        gNutzerID = 5;
        EXPECT_EQ(RunLogin("Max", "geheim", finish), 0);
        EXPECT_EQ(gNutzerID, 5);
        EXPECT_EQ(gNutzerRechte, "unchanged");
    }
}

TEST_F(Login, FailingQueryIsReportedAndCountsAsFailed) {
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_data;"));
    // Prepared before the login runs, because the message box comes up inside RunLogin and must
    // find its answer waiting.
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Anmeldendaten konnten nicht abgeglichen werden!", gui::ID_OK);
    EXPECT_EQ(RunLogin("Max", "geheim", Finish::Anmelden), 0);
    EXPECT_EQ(gNutzerID, 0);
}

TEST_F(Login, SwitchStateIsReadFromSettingsAndFailsClosed) {
    // The return value tells whether reading worked, while the state itself goes to
    // gNutzerverwaltungAktiv.
    EXPECT_EQ(LoadNutzerverwaltungAktiv(), 0);
    EXPECT_EQ(gNutzerverwaltungAktiv, 0) << "no row means off";
    // Blanks around the 1 are ignored. The other texts here mean off without being an error, so
    // "ja" still returns 0.
    struct Case {
        const char* value;
        int aktiv;
    } cases[] = {{" 1 ", 1}, {"1", 1}, {"0", 0}, {"ja", 0}, {"", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Settings;"));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Settings (set_name, set_value) VALUES ('USERS_ACTIVATE', ?);",
                              {std::string(c.value)}));
        EXPECT_EQ(LoadNutzerverwaltungAktiv(), 0);
        // The order helps: after "1" the global is 1, so the following "0" also shows that loading
        // turns it off again.
        EXPECT_EQ(gNutzerverwaltungAktiv, c.aktiv) << "'" << c.value << "'";
    }

    // A missing table is an error and gives -1 with a message, unlike the missing row above, which
    // gave 0.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Settings;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Benutzerverwaltung", gui::ID_OK);
    EXPECT_EQ(LoadNutzerverwaltungAktiv(), -1);
}

// The switch as the user management window offers it: check box 270, tree 271 and list 272.
class Switch : public Login {
protected:
    void SetUp() override {
        Login::SetUp();
        gui::OpenWindow(WIN_NUTZER_VERWALTUNG_TEST, 0, 0, 300, 200, "Benutzer", gui::WF_SYSTEM_MENU);
        gui::CheckBoxGadget(GAD_NUTZERVERWALTUNG_AKTIV, 10, 10, 200, 20, "Benutzerverwaltung aktivieren");
        gui::ListViewGadget(GAD_NUTZER_GRUPPEN_TREE, 10, 40, 100, 100);
        gui::ListViewGadget(GAD_NUTZER_LIST, 120, 40, 100, 100);
        // Both start disabled, as while user management is off, so a test can see whether
        // switching on enables them.
        gui::DisableGadget(GAD_NUTZER_GRUPPEN_TREE, true);
        gui::DisableGadget(GAD_NUTZER_LIST, true);
    }
    void TearDown() override {
        gui::CloseWindow(WIN_NUTZER_VERWALTUNG_TEST);
        Login::TearDown();
    }
    // The new state is set before the handler is called, as with a real click. The handler works
    // from the state of the box and sets it back when the change is refused.
    void Click(int state) {
        gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, state);
        ToggleNutzerverwaltung();
    }
    // Answers the login window that the next click opens.
    static void LogInWhenAsked(const std::string& name, const std::string& password) {
        // Call this before Click, which does not return while the login window is open. Name and
        // password are captured by value because the action runs after this function has returned,
        // when references to its arguments could dangle.
        WhenReady("the login window", [] { return gui::IsWindow(WIN_LOGIN); }, [name, password] {
            gui::SetGadgetText(GAD_LOGIN_NAME, name);
            gui::SetGadgetText(GAD_LOGIN_PASSWORD, password);
            static_cast<QAbstractButton*>(WidgetOf(GAD_LOGIN_ANMELDEN))->click();
        });
    }
    static constexpr int WIN_NUTZER_VERWALTUNG_TEST = 900;
};

TEST_F(Switch, FirstSwitchOnCreatesTheAdministratorAsUserOne) {
    // A table that once had rows: its sequence has moved on, yet the administrator is user 1.
    AddLoginUser(5, "Weg", "");
    // Left to the sequence, the next row would get ID 6.
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM user_data;"));
    ScriptedResponder responder;
    // The answers stand in the order in which the boxes appear: notice, password, confirmation,
    // success.
    responder.ExpectMessage("Nutzerverwaltung aktivieren", "zum ersten Mal", gui::ID_OK)
        .ExpectInput("Passwort eingeben", "  Sicher 1 ")
        .ExpectInput("Passwort bestätigen", "  Sicher 1 ")
        .ExpectMessage("Erfolgreich", "Login-Name: Admin", gui::ID_OK);
    Click(1);
    EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 1);
    // The new administrator becomes the current user without going through the login window.
    EXPECT_EQ(gNutzerID, NUTZER_ID_ADMIN);
    EXPECT_EQ(gNutzerverwaltungAktiv, 1);
    EXPECT_EQ(SettingsValue(), "1");
    EXPECT_FALSE(gui::IsGadgetDisabled(GAD_NUTZER_LIST));
    EXPECT_FALSE(gui::IsGadgetDisabled(GAD_NUTZER_GRUPPEN_TREE));

    ASSERT_TRUE(DB_Query(gDB, "SELECT ID, nachname, anmelde_name, anmelde_pass, abteilung, geburtstag, aktiv FROM user_data;"));
    ASSERT_TRUE(DB_NextRow(gDB));
    EXPECT_EQ(DB_GetInt(gDB, 0), 1);
    EXPECT_EQ(DB_GetText(gDB, 1), "Administrator");
    EXPECT_EQ(DB_GetText(gDB, 2), "Admin");
    const std::string hash = DB_GetText(gDB, 3);
    EXPECT_EQ(DB_GetText(gDB, 4), "IT");
    EXPECT_EQ(DB_GetText(gDB, 5), "01.01.2000");
    EXPECT_EQ(DB_GetInt(gDB, 6), 1);
    // The query has no WHERE, so the end of the rows here shows that the administrator is the only
    // user.
    EXPECT_FALSE(DB_NextRow(gDB));
    DB_Finish(gDB);
    EXPECT_TRUE(VerifyPasswort("  Sicher 1 ", hash)) << "stored as typed, as the login compares it";
    EXPECT_FALSE(VerifyPasswort("Sicher 1", hash));
}

TEST_F(Switch, RefusedFirstSwitchOnWritesNothing) {
    // The entries are compared as typed, so one trailing blank is a mismatch. Equal entries are
    // still refused when they are empty or only blanks.
    struct Case {
        const char* first;
        const char* second;
        const char* message;
    } cases[] = {
        {"eins", "zwei", "stimmt nicht mit der Bestätigung"},
        {"", "", "ist ungültig"},   // both input boxes cancelled
        {"   ", "   ", "ist ungültig"},
        {"Sicher 1", "Sicher 1 ", "stimmt nicht mit der Bestätigung"},
    };
    // The cases share one database without a reset. That works because each must leave no user
    // behind; otherwise the next click would ask for a login instead of a new password.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedResponder responder;
        responder.ExpectMessage("Nutzerverwaltung aktivieren", "", gui::ID_OK)
            .ExpectInput("Passwort eingeben", c.first)
            .ExpectInput("Passwort bestätigen", c.second)
            .ExpectMessage("Fehler", c.message, gui::ID_OK);
        Click(1);
        EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 0);
        EXPECT_EQ(gNutzerID, 0);
        EXPECT_EQ(gNutzerverwaltungAktiv, 0);
        EXPECT_EQ(SettingsValue(), "<none>");
        EXPECT_EQ(HasNutzer(), 0);
    }
}

TEST_F(Switch, LaterSwitchOnNeedsTheAdministratorsLogin) {
    AddLoginUser(1, "Admin", HashPasswort("root"));
    AddLoginUser(2, "Max", HashPasswortLegacy("geheim"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Administrator-Zugangsdaten", gui::ID_OK)
            .ExpectMessage("Ungültiger Zugriff", "", gui::ID_OK);
        // This login succeeds, but Max has ID 2 and not the administrator's, so the switch is
        // refused afterwards.
        LogInWhenAsked("Max", "geheim");
        Click(1);
        EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 0);
        EXPECT_EQ(gNutzerID, 2) << "whoever logged in stays the current user";
        EXPECT_EQ(SettingsValue(), "<none>");
    }
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung!", "Nur der Administrator", gui::ID_OK);
        gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 1);
        // Max is still the current user from the block above, which is why switching off is
        // refused.
        Click(0);
        EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 1) << "ticked again";
    }
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "", gui::ID_OK);
        LogInWhenAsked("Admin", "root");
        Click(1);
        EXPECT_EQ(gNutzerID, NUTZER_ID_ADMIN);
        EXPECT_EQ(SettingsValue(), "1");
        EXPECT_EQ(gNutzerverwaltungAktiv, 1);
    }
    // No box has to be answered here, as the administrator is already logged in. Switching off
    // stores "0" and keeps the row.
    Click(0);
    EXPECT_EQ(SettingsValue(), "0");
    EXPECT_EQ(gNutzerverwaltungAktiv, 0);
}

// A state that could not be stored is not taken on, in memory nor on screen: otherwise the window
// shows user management on while the next start asks for no login.
TEST_F(Switch, FailedSaveLeavesTheSwitchAsItWas) {
    // Both ways of saving are blocked, adding a missing row and changing an existing one. Reading
    // still works, and so does writing to user_data, so only storing the state fails.
    for (const char* sql : {"CREATE TRIGGER no_insert BEFORE INSERT ON Settings BEGIN SELECT RAISE(ABORT, 'read-only'); END;",
                            "CREATE TRIGGER no_update BEFORE UPDATE ON Settings BEGIN SELECT RAISE(ABORT, 'read-only'); END;"})
        ASSERT_TRUE(DB_Update(gDB, sql));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Der Status konnte nicht gespeichert werden!", gui::ID_OK);
        EXPECT_EQ(SaveNutzerverwaltungAktiv(1), 0);
        EXPECT_EQ(gNutzerverwaltungAktiv, 0);
    }
    {   // first switch-on: the administrator is created, the state is not stored
        ScriptedResponder responder;
        responder.ExpectMessage("Nutzerverwaltung aktivieren", "", gui::ID_OK)
            .ExpectInput("Passwort eingeben", "root")
            .ExpectInput("Passwort bestätigen", "root")
            .ExpectMessage("Erfolgreich", "", gui::ID_OK)
            .ExpectMessage("DB Fehler", "Der Status konnte nicht gespeichert werden!", gui::ID_OK);
        Click(1);
        EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 0);
        EXPECT_EQ(gNutzerverwaltungAktiv, 0);
        // Unlike after a successful first switch-on, the new administrator is not made the current
        // user.
        EXPECT_EQ(gNutzerID, 0);
        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_NUTZER_LIST));
        EXPECT_EQ(SettingsValue(), "<none>");
    }
    {   // a later switch-on by the administrator
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Administrator-Zugangsdaten", gui::ID_OK)
            .ExpectMessage("DB Fehler", "Der Status konnte nicht gespeichert werden!", gui::ID_OK);
        // The administrator with the password "root" remains from the block before, so this click
        // asks for a login. The blocks build on each other and must keep their order.
        LogInWhenAsked("Admin", "root");
        Click(1);
        EXPECT_EQ(gNutzerID, NUTZER_ID_ADMIN);
        EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 0);
        EXPECT_EQ(gNutzerverwaltungAktiv, 0);
        EXPECT_TRUE(gui::IsGadgetDisabled(GAD_NUTZER_LIST));
    }
    {   // switch-off by the administrator while it is on
        // Set directly, since the triggers let no save through. The current user is still the
        // administrator, so the click gets as far as saving.
        gNutzerverwaltungAktiv = 1;
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Der Status konnte nicht gespeichert werden!", gui::ID_OK);
        Click(0);
        EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 1) << "ticked again";
        EXPECT_EQ(gNutzerverwaltungAktiv, 1);
    }
}

TEST_F(Switch, FailingUserQueryIsNotTakenForNoUsers) {
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE user_data;"));
    ScriptedResponder responder;
    // One message is all that may appear. If the failed query counted as an empty table, the first
    // switch-on would start and ask for a new password.
    responder.ExpectMessage("DB Fehler", "", gui::ID_OK);
    Click(1);
    EXPECT_EQ(gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV), 0);
    EXPECT_EQ(gNutzerverwaltungAktiv, 0);
}

}  // namespace
