// The process watch: an ended program brings the "Bearbeitung abgeschlossen" question through timer 4,
// programs that end together are all asked about, the stop ends the thread's pause, and the choice of
// the next action offers mail only with a usable account.
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include "app/app_operations.h"
#include "app/process_watch_questions.h"
#include "archive/archive.h"
#include "core/numbers/resources.h"
#include "core/process_watch.h"
#include "mail/mail.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "platform/process/process.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "modal_guard.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "users/rights.h"
#include "widgets/msg_box.h"

namespace {

constexpr int kQuestionFlags = gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION;
constexpr int64_t kPollPauseMs = 1000;

int64_t EndedProgram() {
    const int64_t program = proc::RunProgram("true", {});
    EXPECT_NE(program, 0);
    EXPECT_TRUE(proc::WaitProgram(program, 5000));
    return program;
}

size_t Watched() {
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    return gProcessWatchList.size();
}

bool FindingWaits() {
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    return !gProcessWatchFindings.empty();
}

// Starts the watch thread on a manual clock with an ended program on the list and takes what its first
// poll found: the thread then pauses until the test moves the clock or stops it.
bool StartThreadIntoItsPause() {
    clk::SetManual(0, clk::MakeDate(2024, 5, 17, 10, 0, 0));
    ProcessWatch_Add(EndedProgram(), 1, "fertig.docx");
    gProcessWatchThread = std::thread(ProcessWatch_Thread, 12);
    ProcessWatchFinding finding;
    return WaitUntilPolling("the thread's first poll", [&] { return ProcessWatch_TakeFinding(finding); });
}

class ProcessWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        clk::SetReal();
        Reset();
        savedDispatch = gDispatch;
    }
    void TearDown() override {
        gDispatch = savedDispatch;
        StopProcessWatch();
        clk::SetReal();
        for (int64_t program : running) proc::KillProgram(program);
        Reset();
    }
    void Reset() {
        {
            std::lock_guard<std::mutex> lock(gProcessWatchMutex);
            gProcessWatchList.clear();
            gProcessWatchFindings.clear();
        }
        gMailAccountList.clear();
        gNutzerverwaltungAktiv = 0;
        gNutzerID = 0;
    }
    std::vector<int64_t> running;
    DispatchOperations savedDispatch;
};

// Asks what to do next with document 77 and runs act once the choice box waits for the user. The box
// is declared as expected: the guard would close one it does not know of, whenever it looks first.
void DriveChoiceBox(const std::function<void(const MsgBoxData& box)>& act) {
    ExpectMessageBoxes expected;
    const auto closeBox = [] {
        if (!gMsgBoxList.empty()) gui::QtWidgetOfWindow((int)gMsgBoxList.back().window)->close();
    };
    RunModalSteps([] { ProcessWatch_AskNextAction(77); },
                  {{"the choice box", [] { return !gMsgBoxList.empty(); }, [&] { act(gMsgBoxList.back()); }}},
                  closeBox);
}

// As the main loop will: timer 4 of the main window hands the findings over. The watch polls and the
// timer ticks as the test moves the clock.
TEST_F(ProcessWatchTest, EndedProgramBringsTheQuestionOnTimer4) {
    ASSERT_TRUE(StartThreadIntoItsPause());
    const int window = gui::OpenWindow(gui::ANY, 0, 0, 100, 100, "Haupt", gui::WF_INVISIBLE);
    gui::AddWindowTimer(window, TIMER_PROCESS_WATCH, 1000);

    ScriptedResponder responder;
    responder.ExpectMessage("Bearbeitung abgeschlossen",
                            "Die Bearbeitung der Datei [Angebot Müller.docx] wurde abgeschlossen. Soll das Dokument "
                            "automatisch in eine PDF mit den gleichen Zuweisungen umgewandelt werden?",
                            gui::ID_NO, kQuestionFlags);
    const int64_t program = proc::RunProgram("sleep", {"0.3"});
    ASSERT_NE(program, 0);
    // The pause lasts until the clock moves: an add that waited for the next poll would not return.
    CallWithin("adding while the watch pauses", [&] { ProcessWatch_Add(program, 42, "Angebot Müller.docx"); },
               [] { clk::Advance(kPollPauseMs); });
    EXPECT_EQ(Watched(), 1u);
    ASSERT_TRUE(proc::WaitProgram(program, kWaitBoundMs));

    // The clock moves a pause on until the watch has polled: the thread may not have begun its pause
    // when the clock first moves.
    ASSERT_TRUE(WaitUntilPolling("the poll after the pause", [] {
        if (FindingWaits()) return true;
        clk::Advance(kPollPauseMs);
        return false;
    }));
    EXPECT_EQ(Watched(), 0u);
    clk::Advance(1000);   // a tick of timer 4 after the finding
    WaitUntilHandling("the question on timer 4", [&] { return responder.Pending() == 0; }, [&](int kind) {
        if (kind == gui::EVENT_TIMER && gui::EventWindow() == window && gui::EventTimer() == TIMER_PROCESS_WATCH)
            ProcessWatch_OnFinished();
    });

    // Answered No: the document is forgotten and not asked about again.
    ProcessWatch_Poll();
    EXPECT_EQ(ProcessWatch_OnFinished(), 0);
    gui::CloseWindow(window);
}

TEST_F(ProcessWatchTest, ProgramsEndingTogetherAreAllAskedAboutInListOrder) {
    const int64_t stillRunning = proc::RunProgram("sleep", {"30"});
    ASSERT_NE(stillRunning, 0);
    running.push_back(stillRunning);
    ProcessWatch_Add(0, 1, "ohne Programm.docx");
    ProcessWatch_Add(EndedProgram(), 7, "Erster.docx");
    ProcessWatch_Add(stillRunning, 8, "Läuft noch.docx");
    ProcessWatch_Add(EndedProgram(), 9, "Zweiter.docx");
    ASSERT_EQ(Watched(), 3u);

    ProcessWatch_Poll();
    EXPECT_EQ(Watched(), 1u);

    ScriptedResponder responder;
    responder.ExpectMessage("Bearbeitung abgeschlossen", "[Erster.docx]", gui::ID_CANCEL, kQuestionFlags)
        .ExpectMessage("Bearbeitung abgeschlossen", "[Zweiter.docx]", gui::ID_NO, kQuestionFlags);
    EXPECT_EQ(ProcessWatch_OnFinished(), 2);
    EXPECT_EQ(ProcessWatch_OnFinished(), 0);
}

// Programs added while the thread polls: every one is found exactly once.
TEST_F(ProcessWatchTest, NothingIsLostWhileTheThreadPolls) {
    gProcessWatchThread = std::thread(ProcessWatch_Thread, 12);
    const int count = 20;
    std::set<int64_t> found;
    auto takeFindings = [&] {
        for (ProcessWatchFinding finding; ProcessWatch_TakeFinding(finding);) {
            EXPECT_TRUE(found.insert(finding.archivID).second) << "found twice: " << finding.archivID;
            EXPECT_EQ(finding.file, "Datei " + std::to_string(finding.archivID));
        }
    };
    // Groups of five added at once, each group once the thread has found the last of the one before:
    // adds land both between the thread's polls and while it polls.
    for (int i = 1; i <= count; i++) {
        ProcessWatch_Add(proc::RunProgram("true", {}), i, "Datei " + std::to_string(i));
        if (i % 5 == 0)
            WaitUntilPolling("the finding of program " + std::to_string(i), [&] {
                takeFindings();
                return found.count(i) == 1;
            });
    }
    WaitUntilPolling("every program's finding", [&] {
        takeFindings();
        return (int)found.size() == count;
    });
    EXPECT_EQ((int)found.size(), count);
    EXPECT_EQ(Watched(), 0u);
}

// The pause lasts until the clock moves, which the test does not: a stop that waited it out would not
// return.
TEST_F(ProcessWatchTest, StopEndsThePauseAndAllowsARestart) {
    for (int round = 0; round < 2; round++) {
        ASSERT_TRUE(StartThreadIntoItsPause());
        CallWithin("the stop in the pause, round " + std::to_string(round), StopProcessWatch,
                   [] { clk::Advance(kPollPauseMs); });
        EXPECT_FALSE(gProcessWatchThread.joinable());
    }
    // A program still watched at shutdown is neither reported nor closed.
    const int64_t program = proc::RunProgram("sleep", {"30"});
    running.push_back(program);
    ProcessWatch_Add(program, 5, "offen.docx");
    StopProcessWatch();
    EXPECT_EQ(Watched(), 1u);
    EXPECT_TRUE(proc::IsProgramRunning(program));
}

// A document closed while its program stays open (its start window) ends the watch once its lock
// file, seen before, is gone; the program's private folder goes only when the program has ended.
TEST_F(ProcessWatchTest, AClosedDocumentEndsTheWatchAndAnEndedProgramTakesItsFolder) {
    char pattern[] = "/tmp/orvane-watch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string lockFile = dir + "/.~lock.Brief.docx#";
    for (const char* folder : {"/profil-offen", "/profil-beendet"}) std::filesystem::create_directories(dir + folder);
    const int64_t open = proc::RunProgram("sleep", {"5"});
    ASSERT_NE(open, 0);
    running.push_back(open);
    ProcessWatch_Add(open, 3, "Brief.docx", lockFile, dir + "/profil-offen");
    ProcessWatchFinding finding;
    ProcessWatch_Poll();
    EXPECT_FALSE(ProcessWatch_TakeFinding(finding)) << "a lock file not there yet is a document still opening";
    std::ofstream(lockFile) << "user";
    ProcessWatch_Poll();
    EXPECT_FALSE(ProcessWatch_TakeFinding(finding));
    std::filesystem::remove(lockFile);
    ProcessWatch_Poll();
    ASSERT_TRUE(ProcessWatch_TakeFinding(finding));
    EXPECT_EQ(finding.archivID, 3);
    EXPECT_EQ(Watched(), 0u);
    EXPECT_TRUE(std::filesystem::exists(dir + "/profil-offen")) << "still in use by the open program";

    ProcessWatch_Add(EndedProgram(), 4, "Zweiter.docx", dir + "/.~lock.Zweiter.docx#", dir + "/profil-beendet");
    ProcessWatch_Poll();
    ASSERT_TRUE(ProcessWatch_TakeFinding(finding));
    EXPECT_EQ(finding.archivID, 4);
    EXPECT_FALSE(std::filesystem::exists(dir + "/profil-beendet"));
    std::filesystem::remove_all(dir);
}

TEST_F(ProcessWatchTest, MailChoiceOnlyWithAUsableAccount) {
    struct Case {
        const char* what;
        std::vector<MailAccountData> accounts;
        int userManagement;
        int64_t user;
        bool mail;
    };
    auto account = [](int64_t active, std::vector<int64_t> users) {
        MailAccountData a;
        a.isActive = active;
        a.userIDs = std::move(users);
        return a;
    };
    const std::vector<Case> cases = {
        {"no account", {}, 0, 0, false},
        {"inactive only", {account(0, {})}, 0, 0, false},
        {"active, no user management", {account(0, {}), account(1, {})}, 0, 0, true},
        {"active, user not linked", {account(1, {2, 3})}, 1, 4, false},
        {"active, user linked", {account(1, {2, 4})}, 1, 4, true},
        {"linked but inactive", {account(0, {4}), account(1, {2})}, 1, 4, false},
    };
    for (const Case& c : cases) {
        gMailAccountList = c.accounts;
        gNutzerverwaltungAktiv = c.userManagement;
        gNutzerID = c.user;
        std::vector<std::string> captions;
        for (const MsgBoxButtonData& b : ProcessWatch_NextActionButtons()) {
            captions.push_back(b.caption);
            EXPECT_FALSE(b.description.empty());
            EXPECT_EQ(b.image, 0);
            EXPECT_FALSE(b.callback);
        }
        std::vector<std::string> expected = {"Datei öffnen", "Datei speichern unter"};
        if (c.mail) expected.push_back("Per E-Mail versenden");
        expected.push_back("Schließen");
        EXPECT_EQ(captions, expected) << c.what;
    }
}

// The choice box, driven headless: its title, width, text and the shared fonts; closing it does nothing.
TEST_F(ProcessWatchTest, NextActionAsksInAMessageBox) {
    gMsgBoxFonts = MsgBoxFontsData{};
    std::string title, text;
    int64_t width = 0;
    // No database here: the archive answers the document's name.
    gDispatch.GetDokumentName = [](int64_t id) { return id == 77 ? std::string("brief.pdf") : std::string(); };
    DriveChoiceBox([&](const MsgBoxData& box) {
        title = gui::GetWindowTitle((int)box.window);
        text = box.text;
        width = gui::WindowWidth((int)box.window);
        gui::QtWidgetOfWindow((int)box.window)->close();
    });
    EXPECT_EQ(title, "Weitere Aktion ausführen?");
    EXPECT_EQ(text, "Wie soll mit der Datei [brief.pdf] weiter verfahren werden?");
    EXPECT_EQ(text.rfind("Wie soll mit der Datei [", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with("] weiter verfahren werden?")) << text;
    EXPECT_EQ(width, 300);
    EXPECT_EQ(gMsgBoxFonts.isSet, 1);
    EXPECT_TRUE(gMsgBoxList.empty());
}

std::vector<int64_t> tMailedDokumente;

// "Per E-Mail versenden" hands the document to the mail's one way of mailing a document, which attaches
// it only to a compose window that opened; nothing is added beforehand.
TEST_F(ProcessWatchTest, MailChoiceComposesAMailWithTheDocument) {
    MailAccountData account;
    account.isActive = 1;
    gMailAccountList = {account};
    gDispatch.GetDokumentName = [](int64_t) { return std::string("brief.pdf"); };
    gDispatch.ComposeMailWithDokument = [](int64_t id) {
        tMailedDokumente.push_back(id);
        return 0;
    };
    tMailedDokumente.clear();
    // From the first button, Tab twice reaches the third, "Per E-Mail versenden".
    DriveChoiceBox([](const MsgBoxData& box) { PressKeys(WidgetOf((int)box.canvas), {kTabKey, kTabKey, kSpaceKey}); });
    EXPECT_EQ(tMailedDokumente, std::vector<int64_t>{77});
    EXPECT_TRUE(gMsgBoxList.empty());
}

}  // namespace
