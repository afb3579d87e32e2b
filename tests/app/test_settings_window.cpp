// The settings window, driven headless inside its own loop: the saves it refuses leave "settings.txt"
// as it was, the ones it takes write it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/settings_window.h"
#include "core/numbers/gadgets_settings.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "mail/mail.h"
#include "mail/password_crypto.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/select_gadget.h"
#include "file_bytes.h"
#include "gui_input.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder with two small databases, a picture file and an archive
// folder, and points the global settings at them. ShowSettingsDialog returns only when its window
// has closed, so the tests act through steps that run inside its loop. The file's bytes from the
// start are kept in original, and a refused save is recognised by comparing with them.
class SettingsWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array;
        // afterwards it holds the name of the new folder.
        char pattern[] = "/tmp/orvane-settings-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Paths are built by joining strings, so the slash at the end is needed.
        dir = std::string(pattern) + "/";
        gDataDir = dir;
        // Has to be set before SaveSettings, which would otherwise write to a settings file
        // outside the temporary folder.
        gSettingsFile = dir + "settings.txt";
        fs::create_directory(dir + "Archiv");
        MakeDatabase(dir + "main.db");
        MakeDatabase(dir + "thumbs.db");
        WriteBytes(dir + "bild.png", "kein echtes Bild, aber nicht leer");
        gDBFile = dir + "main.db";
        gThumbDBFile = dir + "thumbs.db";
        gArchivPfad = dir + "Archiv/";
        gDashboardBGImage = "";
        gCheck4Updates = 0;
        // With every switch at 0, a 1 found later can only come from the test itself.
        gThumbnailService = gThumbnailPreview = gMarkListWCapital = gShowMarkedComment4Adr = gUseInternalMail2Send = 0;
        gNutzerID = 0;
        gNutzerRechte.clear();
        // Comes after all the assignments, because it writes them to the file that original is
        // read from.
        ASSERT_TRUE(SaveSettings());
        original = ReadBytes(gSettingsFile);
    }
    void TearDown() override {
        // Without this a later test would inherit the read-only user of ReadOnlyRightCannotSave.
        gNutzerID = 0;
        gNutzerRechte.clear();
        fs::remove_all(dir);
    }

    static void MakeDatabase(const std::string& path) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // SQLite writes nothing to a new file until there is something to store. Without the table
        // the file would stay empty, and the dialog refuses an empty database file.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x);", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Only queues the event. The window handles it after the current step has returned, so its
    // effect has to be checked in a later step or after the run.
    static void Gadget(int gadget, int type = gui::ET_LEFT_CLICK) {
        gui::PostEvent(gui::EVENT_GADGET, WIN_SETTINGS_DIALOG, gadget, type);
    }
    // The state changes at once, but the window reacts to it only through the posted event.
    static void Tick(int gadget, int state) {
        gui::SetGadgetState(gadget, state);
        Gadget(gadget, gui::ET_NONE);
    }
    // Runs the window: each step runs once the window's loop has handled what the steps before posted;
    // then the close box is used.
    static void RunWindow(const std::vector<std::function<void()>>& steps) {
        std::vector<ModalStep> modalSteps;
        // The empty second member is the step's condition; with none given, the step runs as soon
        // as its turn comes.
        for (size_t i = 0; i < steps.size(); ++i)
            modalSteps.push_back({"the settings window, step " + std::to_string(i + 1), {}, steps[i]});
        // The close request is added here, so a test's own steps must leave the window open.
        modalSteps.push_back({"the settings window, closing", {}, [] {
                                  gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_SETTINGS_DIALOG, 0);
                              }});
        RunModalSteps([] { EXPECT_EQ(ShowSettingsDialog(), 0); }, modalSteps, [] {
            // Closing a window that is still open ends the dialog's loop; the check covers the
            // usual case where the last step has closed it already.
            if (gui::IsWindow(WIN_SETTINGS_DIALOG)) gui::CloseWindow(WIN_SETTINGS_DIALOG);
        });
        EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
    }

    std::string dir, original;
};

TEST_F(SettingsWindowTest, TheWindowShowsTheSavedValues) {
    // These two values are set only in the globals and not saved, so the test shows that the
    // dialog fills its controls from the globals and not from the file.
    gDashboardBGImage = dir + "bild.png";
    gThumbnailPreview = 1;
    RunWindow({[&] {
        EXPECT_EQ(gui::GetWindowTitle(WIN_SETTINGS_DIALOG), "ORVANE Einstellungen");
        EXPECT_EQ(gui::GetGadgetState(GAD_SETTINGS_BG_IMAGE_ON), 1);
        EXPECT_EQ(SelectGadget_GetText(GAD_SETTINGS_BG_IMAGE), dir + "bild.png");
        EXPECT_FALSE(gui::IsGadgetDisabled(GAD_SETTINGS_BG_IMAGE));
        EXPECT_EQ(gui::GetGadgetState(GAD_SETTINGS_PREVIEW_CLICK), 1);
        EXPECT_EQ(gui::GetGadgetState(GAD_SETTINGS_CHECK_UPDATES), 0);
        EXPECT_EQ(SelectGadget_GetText(GAD_SETTINGS_DB_FILE), dir + "main.db");
        EXPECT_EQ(SelectGadget_GetText(GAD_SETTINGS_ARCHIV_PFAD), dir + "Archiv/");
        EXPECT_FALSE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_ALLGEMEIN));
        EXPECT_TRUE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_DATENBANK));
    }});
}

TEST_F(SettingsWindowTest, TheSidebarSwitchesPagesAndTheTickEnablesThePicture) {
    RunWindow({[] {
                   EXPECT_TRUE(gui::IsGadgetDisabled(GAD_SETTINGS_BG_IMAGE)) << "no picture saved";
                   // Without a picture the field holds a prompt, so its text can't be taken for a
                   // path.
                   EXPECT_EQ(SelectGadget_GetText(GAD_SETTINGS_BG_IMAGE), "Bitte wählen Sie ein Hintergrundbild aus ...");
                   // The last argument names the page: 2 shows the database page, 1 the general
                   // one.
                   gui::PostEvent(65536, WIN_SETTINGS_DIALOG, 2);
               },
               [] {
                   EXPECT_TRUE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_ALLGEMEIN));
                   EXPECT_FALSE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_DATENBANK));
                   gui::PostEvent(65536, WIN_SETTINGS_DIALOG, 2);   // the page shown already
                   // The box is on the general page, which is hidden by now. Its handler runs all
                   // the same, and the next step finds the picture field enabled.
                   Tick(GAD_SETTINGS_BG_IMAGE_ON, 1);
               },
               [] {
                   EXPECT_FALSE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_DATENBANK));
                   EXPECT_FALSE(gui::IsGadgetDisabled(GAD_SETTINGS_BG_IMAGE));
                   gui::PostEvent(65536, WIN_SETTINGS_DIALOG, 1);
               },
               [] { EXPECT_FALSE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_ALLGEMEIN)); }});
}

// Tab goes round every control of the page shown, the sidebar among them, and Down in the sidebar
// shows the next page as a click on its row does.
TEST_F(SettingsWindowTest, TabReachesEveryControlAndTheSidebarTakesTheArrowKeys) {
    // A saved picture enables the picture field. Disabled, it would be missing from the controls
    // that Tab reaches.
    gDashboardBGImage = dir + "bild.png";
    // Read from the focus when the window opens and reused in the later step and in both expected
    // sets.
    int sidebar = -1;
    std::set<int> reached[2];
    auto tabRound = [](std::set<int>& seen) {
        // Twenty presses go twice round the ten controls of the general page. The set drops
        // repeats, and comparing it as a whole also shows that no control of the hidden page takes
        // the focus.
        for (int i = 0; i < 20; ++i) {
            PressKeys(gui::QtWidgetOfWindow(WIN_SETTINGS_DIALOG), {kTabKey});
            seen.insert(gui::GetActiveGadget());
        }
    };
    RunWindow({[&] {
                   sidebar = gui::GetActiveGadget();
                   EXPECT_EQ(gui::GadgetKindOf(sidebar), gui::GK_CANVAS) << "the focus starts in the sidebar";
                   tabRound(reached[0]);
                   // The Down key goes to the control that has the focus, so the focus is put back
                   // before the key is sent.
                   gui::SetActiveGadget(sidebar);
                   PressKeys(gui::QtWidgetOfWindow(WIN_SETTINGS_DIALOG), {{Qt::Key_Down, ""}});
               },
               [&] {
                   EXPECT_TRUE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_ALLGEMEIN));
                   EXPECT_FALSE(gui::IsGadgetHidden(GAD_SETTINGS_PAGE_DATENBANK));
                   tabRound(reached[1]);
               }});
    const std::set<int> allgemein = {sidebar,
                                     GAD_SETTINGS_BG_IMAGE_ON,
                                     GAD_SETTINGS_BG_IMAGE,
                                     GAD_SETTINGS_CHECK_UPDATES,
                                     GAD_SETTINGS_PREVIEW_CLICK,
                                     GAD_SETTINGS_PREVIEW_SERVICE,
                                     GAD_SETTINGS_CAPITALS,
                                     GAD_SETTINGS_MARKED_COMMENT,
                                     GAD_SETTINGS_INTERNAL_MAIL,
                                     GAD_SETTINGS_SAVE_ALLGEMEIN};
    const std::set<int> datenbank = {sidebar, GAD_SETTINGS_DB_FILE, GAD_SETTINGS_THUMB_DB_FILE, GAD_SETTINGS_ARCHIV_PFAD,
                                     GAD_SETTINGS_SAVE_DATENBANK};
    EXPECT_EQ(reached[0], allgemein);
    EXPECT_EQ(reached[1], datenbank);
}

// Each refused save shows its message and leaves the file as it was.
TEST_F(SettingsWindowTest, InvalidValuesAreRefusedAndNothingIsSaved) {
    // Both files exist but hold no database, so a check for existence alone would accept them.
    WriteBytes(dir + "leer.db", "");
    WriteBytes(dir + "text.db", "Dies ist keine Datenbank, auch wenn sie so heißt.");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* title;
        const char* message;
    };
    // Each case spoils one value and leaves the others as SetUp made them, so the message can be
    // traced to that value.
    const Case cases[] = {
        {"picture ticked, none chosen", [] { Tick(GAD_SETTINGS_BG_IMAGE_ON, 1); }, "Hinweis",
         "Bitte wählen Sie ein gültiges Dashboard-Hintergrundbild aus!"},
        {"empty database file", [this] { SelectGadget_SetText(GAD_SETTINGS_DB_FILE, dir + "leer.db"); }, "Fehler",
         "Bitte wählen Sie eine gültige Datenbank-Datei aus!"},
        {"text file as database", [this] { SelectGadget_SetText(GAD_SETTINGS_DB_FILE, dir + "text.db"); }, "Fehler",
         "Bitte wählen Sie eine gültige Datenbank-Datei aus!"},
        {"folder as preview database", [this] { SelectGadget_SetText(GAD_SETTINGS_THUMB_DB_FILE, dir + "Archiv"); },
         "Fehler", "Bitte wählen Sie eine gültige Vorschaubilder-Datenbank-Datei aus!"},
        {"missing archive folder", [this] { SelectGadget_SetText(GAD_SETTINGS_ARCHIV_PFAD, dir + "fehlt/"); }, "Fehler",
         "Bitte wählen Sie ein gültiges DMS-Verzeichnis aus!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedResponder responder;
        responder.ExpectMessage(c.title, c.message, gui::ID_OK);
        gThumbnailPreview = 0;
        RunWindow({[&c] {
            c.change();
            // A valid change goes along with the bad one. It must not be taken over either, since
            // a save accepts all values or none.
            Tick(GAD_SETTINGS_PREVIEW_CLICK, 1);
            // The button of the database page is used in the picture case too, which shows that it
            // also checks the general page.
            Gadget(GAD_SETTINGS_SAVE_DATENBANK);
        }});
        // Nothing pending means that the message did appear; a save refused in silence would fail
        // here.
        EXPECT_EQ(responder.Pending(), 0u);
        EXPECT_EQ(ReadBytes(gSettingsFile), original);
        EXPECT_EQ(gThumbnailPreview, 0) << "nothing taken over";
    }
}

// Another database file is saved for the next start; the database open now keeps its mail caches and
// its mail key beside it until then.
TEST_F(SettingsWindowTest, AnotherDatabaseFileLeavesTheMailBesideTheOpenOne) {
    // The fixture doesn't reset this global, so the test puts it back itself.
    const std::string openedBefore = gOpenedDBFile;
    // This is the database in use, while gDBFile is only what the settings name. The dialog
    // changes the second and leaves the first.
    gOpenedDBFile = dir + "main.db";
    // The new database goes into a folder of its own. Beside the old one, the cache path couldn't
    // tell which of the two it was derived from.
    fs::create_directory(dir + "anders");
    MakeDatabase(dir + "anders/neu.db");
    RunWindow({[this] {
        SelectGadget_SetText(GAD_SETTINGS_DB_FILE, dir + "anders/neu.db");
        Gadget(GAD_SETTINGS_SAVE_DATENBANK);
    }});
    EXPECT_EQ(gDBFile, dir + "anders/neu.db");
    EXPECT_NE(ReadBytes(gSettingsFile).find("anders/neu.db"), std::string::npos);
    // The cache lies in the folder of the open database with the account number in its name, and
    // the key path is the open file's full name plus ".mailkey". Built from gDBFile, both would
    // lie in "anders/".
    EXPECT_EQ(MailCachePath(7), dir + "MailData_7.db");
    EXPECT_EQ(MailKeyPath(), dir + "main.db.mailkey");
    gOpenedDBFile = openedBefore;
}

TEST_F(SettingsWindowTest, TwoFailingChecksShowBothMessages) {
    WriteBytes(dir + "leer.db", "");
    ScriptedResponder responder;
    // The first failure doesn't end the checks: the picture is reported first, then the database.
    // Part of the message is enough for a match, as the shortened first text shows.
    responder.ExpectMessage("Hinweis", "Dashboard-Hintergrundbild", gui::ID_OK)
        .ExpectMessage("Fehler", "Bitte wählen Sie eine gültige Datenbank-Datei aus!", gui::ID_OK);
    RunWindow({[this] {
        Tick(GAD_SETTINGS_BG_IMAGE_ON, 1);
        SelectGadget_SetText(GAD_SETTINGS_DB_FILE, dir + "leer.db");
        Gadget(GAD_SETTINGS_SAVE_ALLGEMEIN);
    }});
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(ReadBytes(gSettingsFile), original);
}

TEST_F(SettingsWindowTest, UntickingThePictureClearsItAndTheServiceHintComesOnce) {
    gDashboardBGImage = dir + "bild.png";
    // Puts the picture into the file first, so that the empty entry found later is the work of the
    // save under test.
    ASSERT_TRUE(SaveSettings());
    ScriptedResponder responder;
    responder.ExpectMessage("Hinweis", "Der Service zum Erstellen der Vorschaubilder tritt erst beim nächsten Programmstart in Kraft.",
                            gui::ID_OK);
    RunWindow({[] {
        // The path isn't removed by hand; unticking the box is enough for the save to store an
        // empty value.
        Tick(GAD_SETTINGS_BG_IMAGE_ON, 0);
        Tick(GAD_SETTINGS_PREVIEW_SERVICE, 1);
        Gadget(GAD_SETTINGS_SAVE_ALLGEMEIN);
        Gadget(GAD_SETTINGS_SAVE_ALLGEMEIN);   // the service is on now: no second hint
    }});
    EXPECT_EQ(responder.Pending(), 0u);
    const std::string saved = ReadBytes(gSettingsFile);
    // The line end belongs to the search: "DashboardBGImage = " alone would also be found in a
    // line that still has a path.
    EXPECT_NE(saved.find("DashboardBGImage = \r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ThumbnailService = 1\r\n"), std::string::npos) << saved;
    EXPECT_EQ(gDashboardBGImage, "");
    EXPECT_EQ(gThumbnailService, 1);
}

TEST_F(SettingsWindowTest, ReadOnlyRightCannotSave) {
    gNutzerID = 5;
    gNutzerRechte = std::string(19, 'x');
    // The rights constants count from 1 and the string from 0, hence the minus one. The other
    // letters stay 'x', so the refusal comes from this right alone.
    gNutzerRechte[RECHT_EINSTELLUNGEN - 1] = 'r';
    ScriptedResponder responder;
    responder.ExpectMessage("Fehlende Berechtigung", "", gui::ID_OK);
    RunWindow({[] {
        Tick(GAD_SETTINGS_PREVIEW_CLICK, 1);
        Gadget(GAD_SETTINGS_SAVE_ALLGEMEIN);
    }});
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(ReadBytes(gSettingsFile), original);
    // The box was ticked, but a refused save must not reach the global either.
    EXPECT_EQ(gThumbnailPreview, 0);
}

// A switch the user ticked: Escape asks; "Abbrechen" keeps the window with the tick, "Ja" saves and
// closes it.
TEST_F(SettingsWindowTest, EscapeAfterATickAsksAndYesSaves) {
    ScriptedResponder responder;
    const std::string question = "Eine Einstellung wurde geändert. Sollen die Änderungen gespeichert werden?";
    bool kept = false;
    const auto escape = [] { PressKeys(gui::QtWidgetOfWindow(WIN_SETTINGS_DIALOG), {kEscapeKey}); };
    RunModalSteps([] { ShowSettingsDialog(); },
                  {{"the settings window", {},
                    [&] {
                        // The widget itself is clicked, as a user would do it. Tick sets the state
                        // from the program, and the tests that close the window after a Tick
                        // expect no question.
                        QWidget* tick = WidgetOf(GAD_SETTINGS_PREVIEW_CLICK);
                        LeftClick(tick, QPoint(8, tick->height() / 2));
                        // The answer has to be in place before the key is sent, because the
                        // question may come up while the key is being handled.
                        responder.ExpectMessage(gui::kSaveChangesTitle, question, gui::ID_CANCEL);
                        escape();
                    }},
                   {"the first answer", [&] { return responder.Pending() == 0; },
                    [&] {
                        // This step waits until the first question has been answered. The state is
                        // read here, inside the loop, because the window is gone once the second
                        // answer has been given.
                        kept = gui::IsWindow(WIN_SETTINGS_DIALOG) && gui::GetGadgetState(GAD_SETTINGS_PREVIEW_CLICK) == 1;
                        responder.ExpectMessage(gui::kSaveChangesTitle, question, gui::ID_YES);
                        escape();
                    }}},
                  [] { gui::CloseWindow(WIN_SETTINGS_DIALOG); });
    EXPECT_TRUE(kept) << "Abbrechen keeps the window with the tick";
    EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
    EXPECT_EQ(gThumbnailPreview, 1);
    EXPECT_NE(ReadBytes(gSettingsFile).find("ThumbnailPreview = 1\r\n"), std::string::npos);
}

// A database file taken from the chooser is the user's change too; "Nein" closes without a save.
TEST_F(SettingsWindowTest, AChosenFileAsksAndNoLeavesTheSettings) {
    // It has to be a real database, since the choice of any other file is refused.
    MakeDatabase(dir + "neu.db");
    ScriptedResponder responder;
    RunModalSteps([] { ShowSettingsDialog(); },
                  {{"the settings window", {}, [] { gui::PostEvent(65536, WIN_SETTINGS_DIALOG, 2); }},
                   {"the database page", [] { return !gui::IsGadgetHidden(GAD_SETTINGS_PAGE_DATENBANK); },
                    [&] {
                        // Both answers are queued before the click: the chooser uses the first,
                        // and the question raised by the close box in the next step uses the
                        // second.
                        responder.ExpectOpenFile("Datenbank auswählen", dir + "neu.db")
                            .ExpectMessage(gui::kSaveChangesTitle, "Eine Einstellung wurde geändert.", gui::ID_NO);
                        ClickCanvasAt(WIN_SETTINGS_DIALOG, GAD_SETTINGS_DB_FILE, 410, gui::ET_LEFT_CLICK);
                    }},
                   {"the file taken", [&] { return SelectGadget_GetText(GAD_SETTINGS_DB_FILE) == dir + "neu.db"; },
                    [] { CloseBox(WIN_SETTINGS_DIALOG); }}},
                  [] { gui::CloseWindow(WIN_SETTINGS_DIALOG); });
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_FALSE(gui::IsWindow(WIN_SETTINGS_DIALOG));
    // The chosen file was only in the dialog's field. The global changes with a save, so "Nein"
    // leaves the old path in place.
    EXPECT_EQ(gDBFile, dir + "main.db");
    EXPECT_EQ(ReadBytes(gSettingsFile), original);
}

// Calls the two choosers directly, without the settings window. A database must exist and be
// readable as one, and a folder must exist; otherwise the old value stays.
TEST_F(SettingsWindowTest, ChoosersTakeOnlyWhatExists) {
    WriteBytes(dir + "text.db", "keine Datenbank");
    MakeDatabase(dir + "neu.db");
    struct Case {
        const char* answer;
        int taken;
    };
    // The accepted file comes last because it changes gDBFile, and the refused cases before it
    // still expect "main.db".
    const Case cases[] = {{"", 0}, {"text.db", 0}, {"fehlt.db", 0}, {"neu.db", 1}};
    for (const Case& c : cases) {
        ScriptedResponder responder;
        // Tests the first character, so that an empty answer stays empty and doesn't turn into the
        // path of the folder.
        responder.ExpectOpenFile("Datenbank Datei auswählen", *c.answer ? dir + c.answer : "");
        EXPECT_EQ(ChooseDatabaseFile(), c.taken) << c.answer;
        EXPECT_EQ(gDBFile, dir + (c.taken ? "neu.db" : "main.db")) << c.answer;
    }
    ScriptedResponder responder;
    // The first folder comes without a slash at its end, while gArchivPfad must have one because
    // file names are appended to it. The second folder doesn't exist and must leave the first in
    // place.
    responder.ExpectPath("DMS-Pfad auswählen", dir + "Archiv").ExpectPath("DMS-Pfad auswählen", dir + "fehlt");
    ChooseDmsFolder();
    EXPECT_EQ(gArchivPfad, dir + "Archiv/");
    ChooseDmsFolder();
    EXPECT_EQ(gArchivPfad, dir + "Archiv/");
    // No settings window was open in this test, so the choosers must have written the file
    // themselves.
    EXPECT_NE(ReadBytes(gSettingsFile).find("DBFile = " + dir + "neu.db\r\n"), std::string::npos);
}

}  // namespace
