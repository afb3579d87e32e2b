#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "app/first_start.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/settings.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "widgets/step_indicator.h"
#include "file_bytes.h"

namespace fs = std::filesystem;

namespace {

const std::string kBom = "\xEF\xBB\xBF";
constexpr int kStepEvent = gui::EVENT_FIRST_CUSTOM + 4711;

// The user's actions, run one after the other inside the wizard's own event loop: each is a posted
// event whose bound handler runs the action and posts the next, so every action sees the effects of
// the one before. When the actions run out, the window's close box ends the wizard.
class WizardScript {
public:
    explicit WizardScript(std::deque<std::function<void()>> actions) : actions_(std::move(actions)) {
        gui::BindEvent(kStepEvent, [this] { RunNext(); });
        gui::PostEvent(kStepEvent, -1, -1);
    }
    ~WizardScript() {
        gui::UnbindEvent(kStepEvent);
        TakeEventsThereNow();
    }

private:
    void RunNext() {
        if (actions_.empty()) {
            if (gui::IsWindow(WIN_FIRST_START)) gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_FIRST_START, -1);
            return;
        }
        auto action = std::move(actions_.front());
        actions_.pop_front();
        action();
        gui::PostEvent(kStepEvent, -1, -1);
    }
    std::deque<std::function<void()>> actions_;
};

void ClickAt(int gadget, int x, int y) {
    QWidget* w = WidgetOf(gadget);
    ASSERT_NE(w, nullptr);
    SendMouse(w, QPoint(x, y), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
    SendMouse(w, QPoint(x, y), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
}
void ClickWeiter() { ClickAt(GAD_FIRST_START_WEITER, 50, 10); }
void ClickBox(int x = 250, int y = 215) { ClickAt(GAD_FIRST_START_CANVAS, x, y); }
void Close() { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_FIRST_START, -1); }

std::function<void()> ExpectPage(int64_t page, bool weiterEnabled) {
    return [=] {
        EXPECT_EQ(gFirstStartStep, page);
        EXPECT_EQ(gui::IsGadgetDisabled(GAD_FIRST_START_WEITER), !weiterEnabled) << "page " << page;
        EXPECT_EQ(gGradualProgressMap.at(std::to_string(GAD_FIRST_START_STEPS)).currentStep, page);
    };
}

class FirstStartTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orvane-firststart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        gDataDir = dir;
        gSettingsFile = gDataDir + "settings.txt";
        if (!gui::IsFont(FONT_10)) gui::LoadFont(FONT_10, "Verdana", 10);
        if (!gui::IsFont(FONT_20_BOLD)) gui::LoadFont(FONT_20_BOLD, "Verdana", 20, gui::FONT_BOLD);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    std::string dir;
};

}  // namespace

TEST_F(FirstStartTest, CompletedWizardWritesTheChosenLocations) {
    std::ofstream(gSettingsFile).flush();   // an empty file counts as missing
    const std::string db = dir + "Daten/Firma.db";
    ScriptedResponder responder;
    responder.ExpectSaveFile("Datenbankdatei auswählen", "")   // cancelled: nothing chosen yet
        .ExpectSaveFile("Datenbankdatei auswählen", db)
        .ExpectPath("DMS-Ordner auswählen", dir + "Ablage");
    FirstStartResult result;
    {
        WizardScript script({
            ExpectPage(1, true),
            [] { EXPECT_EQ(gui::GetWindowTitle(WIN_FIRST_START), "ORVANE - Erster Start"); },
            ClickWeiter,
            ExpectPage(2, false),
            ClickWeiter,                       // disabled: stays on the page
            [] { ClickBox(250, 231); },        // just below the box: no requester
            ExpectPage(2, false),
            [] { ClickBox(480, 230); },        // the corner of the box's border: cancelled
            ExpectPage(2, false),
            [] { ClickBox(20, 200); },
            ExpectPage(2, true),
            ClickWeiter,
            ExpectPage(3, false),
            [] { ClickBox(); },
            ExpectPage(3, true),
            ClickWeiter,
            ExpectPage(4, true),
            [] { EXPECT_EQ(gui::GetGadgetText(GAD_FIRST_START_WEITER), "Los geht's"); },
            ClickWeiter,
        });
        result = CheckFirstStart();
    }
    EXPECT_EQ(result, FirstStartResult::Ready);
    EXPECT_FALSE(gui::IsWindow(WIN_FIRST_START));
    ASSERT_EQ(responder.Calls().size(), 3u);
    EXPECT_EQ(responder.Calls()[0].defaultText, dir + "OrVaNeDatenbank.db");
    EXPECT_EQ(responder.Calls()[0].pattern, "Datenbankdatei|*.db");
    EXPECT_EQ(responder.Calls()[2].defaultText, dir);

    EXPECT_EQ(ReadBytes(gSettingsFile), kBom + "\r\nDBFile = " + db + "\r\nThumbDBFile = " + dir +
                                           "Daten/OrVaNeThumbs.db\r\nArchivPfad = " + dir + "Ablage/\r\n");
    gCheck4Updates = 0;
    gShowMarkedComment4Adr = 0;
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(gDBFile, db);
    EXPECT_EQ(gArchivPfad, dir + "Ablage/");
    EXPECT_EQ(gCheck4Updates.load(), 1);
    EXPECT_EQ(gShowMarkedComment4Adr, 1);
    EXPECT_TRUE(fs::is_directory(dir + "Ablage"));
}

// "Weiter" takes the keys a desktop user presses: Return as the window's default button, Space while
// it has the focus, and Tab brings the focus to it.
TEST_F(FirstStartTest, KeysPressWeiterAsTheMouseDoes) {
    struct Case {
        const char* name;
        std::vector<int> keys;
    };
    const Case cases[] = {{"Return", {Qt::Key_Return}}, {"Space", {Qt::Key_Space}}, {"Tab, Space", {Qt::Key_Tab, Qt::Key_Space}}};
    for (const Case& c : cases) {
        int64_t pageAfterKeys = 0;
        {
            WizardScript script({ExpectPage(1, true),
                                 [&c] {
                                     for (int key : c.keys) {
                                         const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
                                         SendKey(WidgetOf(GAD_FIRST_START_CANVAS), QEvent::KeyPress, key, text);
                                         SendKey(WidgetOf(GAD_FIRST_START_CANVAS), QEvent::KeyRelease, key, text);
                                     }
                                 },
                                 [&pageAfterKeys] { pageAfterKeys = gFirstStartStep; }, Close});
            EXPECT_EQ(CheckFirstStart(), FirstStartResult::WizardLeft) << c.name;
        }
        EXPECT_EQ(pageAfterKeys, 2) << c.name;
    }
}

// A user without a mouse goes through every page: Tab reaches the path box, Space or Return opens
// its requester, Tab reaches "Weiter" once a path is chosen.
TEST_F(FirstStartTest, TheWholeFirstStartIsDoneByKeysAlone) {
    const std::string db = dir + "Daten/Firma.db";
    ScriptedResponder responder;
    responder.ExpectSaveFile("Datenbankdatei auswählen", db).ExpectPath("DMS-Ordner auswählen", dir + "Ablage");
    auto press = [](const KeyStroke& key) {
        return [key] { PressKeys(WidgetOf(GAD_FIRST_START_CANVAS), {key}); };
    };
    auto focusOn = [](int gadget) { return [gadget] { EXPECT_EQ(gui::GetActiveGadget(), gadget); }; };
    const auto clickHandled = [] {};   // the box posts the click its key stands for: one step later it is done
    FirstStartResult result;
    {
        WizardScript script({
            press(kReturnKey),
            ExpectPage(2, false),
            press(kTabKey),
            focusOn(GAD_FIRST_START_BOX),
            press(kSpaceKey),
            clickHandled,
            ExpectPage(2, true),
            press(kTabKey),
            focusOn(GAD_FIRST_START_WEITER),
            press(kSpaceKey),
            ExpectPage(3, false),
            press(kTabKey),
            focusOn(GAD_FIRST_START_BOX),
            press(kReturnKey),
            clickHandled,
            ExpectPage(3, true),
            press(kTabKey),
            press(kReturnKey),
            ExpectPage(4, true),
            press(kReturnKey),
        });
        result = CheckFirstStart();
    }
    EXPECT_EQ(result, FirstStartResult::Ready);
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(ReadBytes(gSettingsFile), kBom + "\r\nDBFile = " + db + "\r\nThumbDBFile = " + dir +
                                           "Daten/OrVaNeThumbs.db\r\nArchivPfad = " + dir + "Ablage/\r\n");
}

TEST_F(FirstStartTest, LeavingBeforeTheFinishPageWritesNothing) {
    struct Case {
        const char* name;
        std::deque<std::function<void()>> actions;
        int requesters;
    };
    std::vector<Case> cases;
    cases.push_back({"welcome", {Close}, 0});
    cases.push_back({"database", {ClickWeiter, [] { ClickBox(); }, Close}, 1});
    cases.push_back({"archive", {ClickWeiter, [] { ClickBox(); }, ClickWeiter, [] { ClickBox(); }, Close}, 2});
    for (Case& c : cases) {
        ScriptedResponder responder;
        if (c.requesters >= 1) responder.ExpectSaveFile("Datenbankdatei auswählen", dir + "a.db");
        if (c.requesters >= 2) responder.ExpectPath("DMS-Ordner auswählen", dir + "Archiv/");
        FirstStartResult result;
        {
            WizardScript script(std::move(c.actions));
            result = CheckFirstStart();
        }
        EXPECT_EQ(result, FirstStartResult::WizardLeft) << c.name;
        EXPECT_FALSE(fs::exists(gSettingsFile)) << c.name;
        EXPECT_FALSE(gui::IsWindow(WIN_FIRST_START)) << c.name;
    }
}

TEST_F(FirstStartTest, ClosingOnTheFinishPageWritesTheSettings) {
    ScriptedResponder responder;
    responder.ExpectSaveFile("Datenbankdatei auswählen", "Firma.db").ExpectPath("DMS-Ordner auswählen", dir + "A/");
    FirstStartResult result;
    {
        WizardScript script({ClickWeiter, [] { ClickBox(); }, ClickWeiter, [] { ClickBox(); }, ClickWeiter, Close});
        result = CheckFirstStart();
    }
    EXPECT_EQ(result, FirstStartResult::Ready);
    // A database file without a folder part puts the preview database beside it, by name alone.
    EXPECT_EQ(ReadBytes(gSettingsFile),
              kBom + "\r\nDBFile = Firma.db\r\nThumbDBFile = OrVaNeThumbs.db\r\nArchivPfad = " + dir + "A/\r\n");
}

TEST_F(FirstStartTest, SettingsThatCannotBeWrittenAreReported) {
    gSettingsFile = dir + "fehlt/settings.txt";
    ScriptedResponder responder;
    responder.ExpectSaveFile("Datenbankdatei auswählen", dir + "a.db")
        .ExpectPath("DMS-Ordner auswählen", dir + "A/")
        .ExpectMessage("Fehler", "Die Einstellungen konnten nicht unter [" + gSettingsFile + "] gespeichert werden!",
                       gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
    FirstStartResult result;
    {
        WizardScript script({ClickWeiter, [] { ClickBox(); }, ClickWeiter, [] { ClickBox(); }, ClickWeiter, ClickWeiter});
        result = CheckFirstStart();
    }
    EXPECT_EQ(result, FirstStartResult::SettingsNotWritten);
    EXPECT_FALSE(fs::exists(gSettingsFile));
}

TEST_F(FirstStartTest, ExistingSettingsSkipTheWizard) {
    std::ofstream(gSettingsFile) << "DBFile = x.db\r\n";
    EXPECT_EQ(CheckFirstStart(), FirstStartResult::Ready);   // a requester or window here would hang or fail
    EXPECT_FALSE(gui::IsWindow(WIN_FIRST_START));
    EXPECT_EQ(ReadBytes(gSettingsFile), "DBFile = x.db\r\n");
}

TEST_F(FirstStartTest, WidePathsKeepFirstFieldLastFolderAndFile) {
    const int image = gui::CreateImage(gui::ANY, 10, 10);
    ASSERT_TRUE(gui::StartDrawing(gui::ImageOutput(image)));
    gui::DrawingFont(FONT_10);
    const std::string wide(60, 'w');
    struct Case {
        std::string path, shown;
    };
    const Case cases[] = {
        {"/srv/a/b/c.db", "/srv/a/b/c.db"},                                        // narrow
        {"/" + wide + "/" + wide + "/c.db", "/" + wide + "/" + wide + "/c.db"},    // wide, three "/"
        {"/" + wide + "/zwei/letzter/c.db", "/../../letzter/c.db"},               // four "/"
        {"/" + wide + "/b/c/d/letzter/", "/../../../../letzter/"},                 // a folder path
    };
    for (const Case& c : cases) EXPECT_EQ(ShortenPathForBox(c.path, 440), c.shown) << c.path;
    gui::StopDrawing();
    gui::FreeImage(image);
}
