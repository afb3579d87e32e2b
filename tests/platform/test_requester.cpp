// Requesters: the scripted responder, requesters from worker threads, and the real Qt dialogs driven
// from inside their own loops.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/gui/gui.h"
#include "gui_wait.h"
#include "gui_input.h"
#include "modal_steps.h"
#include "platform/gui/gui_qt.h"
#include "scripted_responder.h"
#include "window_owner.h"

namespace {

constexpr int WIN_REQ = 930;
constexpr int EV_BEFORE = gui::EVENT_FIRST_CUSTOM + 31;
constexpr int EV_DURING = gui::EVENT_FIRST_CUSTOM + 32;
constexpr int EV_WORKER_DONE = gui::EVENT_FIRST_CUSTOM + 33;

void Drain() {
    TakeEventsThereNow();
}

// Runs act on the dialog of type T as soon as it is shown, from inside the dialog's own loop.
// A dialog that does not appear fails the test; one left open is closed so that nothing hangs.
// The shown dialog of that kind: the modal one, or any visible one (the headless platform does not
// always make a dialog the active modal widget).
template <class T>
T* ShownDialog() {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) return dialog;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// Acts on the dialog once it is shown. The file dialog fills its list in a thread of its own, so an
// accept can come too early and be ignored: the act is repeated now and then until the dialog has gone.
template <class T>
void WhenShown(std::function<void(T*)> act) {
    using Clock = std::chrono::steady_clock;
    static constexpr auto kActAgainAfter = std::chrono::milliseconds(200);
    auto* timer = new QTimer;
    const Clock::time_point start = Clock::now();
    auto lastAct = std::make_shared<std::optional<Clock::time_point>>();
    auto actedOn = std::make_shared<QPointer<T>>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, start, lastAct, actedOn, act] {
        T* dialog = ShownDialog<T>();
        // Done once the dialog acted on has gone: a later one belongs to a later step or test, whose
        // variables act must not reach.
        if (lastAct->has_value() && (!dialog || dialog != actedOn->data())) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        const Clock::time_point now = Clock::now();
        if (dialog && (!lastAct->has_value() || now - **lastAct >= kActAgainAfter)) {
            *lastAct = now;
            *actedOn = dialog;
            act(dialog);
            return;
        }
        if (now - start >= std::chrono::milliseconds(kWaitBoundMs)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the dialog did not appear or did not close within " << kWaitBoundMs / 1000 << " s";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<QDialog*>(w) && w->isVisible()) static_cast<QDialog*>(w)->reject();
        }
    });
    // The timer only paces the look at the dialog's state.
    timer->start(10);
}

// The button's text as shown, without the mark of the letter that presses it.
QString ShownText(const QAbstractButton* button) { return QString(button->text()).remove(QLatin1Char('&')); }

QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text) {
    for (QAbstractButton* b : box->buttons())
        if (ShownText(b) == text)
            return b;
    return nullptr;
}

gui::RequesterCall MessageCall(const std::string& title, const std::string& text, int flags) {
    gui::RequesterCall call;
    call.kind = gui::REQ_MESSAGE;
    call.title = title;
    call.text = text;
    call.flags = flags;
    return call;
}

class RequesterTest : public ::testing::Test {
protected:
    // The real dialogs answer here, in place of the test programs' guard against unexpected ones.
    void SetUp() override {
        guard_ = gui::SetResponder({});
        gui::OpenWindow(WIN_REQ, 10, 10, 300, 200, "Anfragen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        Drain();
    }
    void TearDown() override {
        gui::CloseWindow(WIN_REQ);
        Drain();
        gui::SetResponder(guard_);
    }
    gui::Responder guard_;
};

// ---------------------------------------------------------------- scripted responder

TEST_F(RequesterTest, ScriptedResponderAnswersInOrderAndRecordsTheCalls) {
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen", "wirklich", gui::ID_YES, gui::MB_YESNO | gui::MB_ICONQUESTION)
        .ExpectInput("Kennwort", "geheim")
        .ExpectOpenFile("Datei öffnen", "/tmp/a.pdf\n/tmp/b.pdf")
        .ExpectSaveFile("Speichern unter", "/tmp/brief.docx")
        .ExpectPath("Ordner wählen", "/tmp/archiv/")
        .ExpectColor(-1);

    EXPECT_EQ(gui::MessageRequester("Löschen", "Soll der Kontakt wirklich gelöscht werden?",
                                    gui::MB_YESNO | gui::MB_ICONQUESTION),
              gui::ID_YES);
    EXPECT_EQ(gui::InputRequester("Kennwort", "Bitte Kennwort eingeben:", "alt", true), "geheim");
    EXPECT_EQ(gui::OpenFileRequester("Datei öffnen", "/tmp/", "PDF|*.pdf|Alle Dateien|*.*", 1, true),
              "/tmp/a.pdf\n/tmp/b.pdf");
    EXPECT_EQ(gui::SaveFileRequester("Speichern unter", "brief.docx", "Word|*.docx"), "/tmp/brief.docx");
    EXPECT_EQ(gui::PathRequester("Ordner wählen", "/tmp/"), "/tmp/archiv/");
    EXPECT_EQ(gui::ColorRequester(gui::RGB(1, 2, 3)), -1);
    EXPECT_EQ(responder.Pending(), 0u);

    const auto& calls = responder.Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].kind, gui::REQ_MESSAGE);
    EXPECT_EQ(calls[0].flags, gui::MB_YESNO | gui::MB_ICONQUESTION);
    EXPECT_EQ(calls[1].kind, gui::REQ_INPUT);
    EXPECT_EQ(calls[1].text, "Bitte Kennwort eingeben:");
    EXPECT_EQ(calls[1].defaultText, "alt");
    EXPECT_EQ(calls[1].flags, 1);   // password
    EXPECT_EQ(calls[2].kind, gui::REQ_OPEN_FILE);
    EXPECT_EQ(calls[2].pattern, "PDF|*.pdf|Alle Dateien|*.*");
    EXPECT_EQ(calls[2].patternPosition, 1);
    EXPECT_EQ(calls[2].defaultText, "/tmp/");
    EXPECT_EQ(calls[2].flags, 1);   // multiple
    EXPECT_EQ(calls[3].kind, gui::REQ_SAVE_FILE);
    EXPECT_EQ(calls[3].defaultText, "brief.docx");
    EXPECT_EQ(calls[4].kind, gui::REQ_PATH);
    EXPECT_EQ(calls[4].defaultText, "/tmp/");
    EXPECT_EQ(calls[5].kind, gui::REQ_COLOR);
    EXPECT_EQ(calls[5].colour, gui::RGB(1, 2, 3));
}

TEST_F(RequesterTest, ScriptedResponderReportsUnexpectedDifferingAndMissingRequesters) {
    std::vector<std::string> failures;
    {
        ScriptedResponder responder;
        responder.SetFailureReporter([&failures](const std::string& m) { failures.push_back(m); });

        // Nothing expected: reported with its text, answered with the neutral answer.
        EXPECT_EQ(gui::MessageRequester("Fehler", "Die Datei fehlt.", gui::MB_OKCANCEL), gui::ID_CANCEL);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_NE(failures[0].find("Unexpected"), std::string::npos);
        EXPECT_NE(failures[0].find("Die Datei fehlt."), std::string::npos);

        // A differing title, text or flags.
        responder.ExpectMessage("Frage", "speichern", gui::ID_YES, gui::MB_YESNO);
        EXPECT_EQ(gui::MessageRequester("Frage", "Änderungen verwerfen?", gui::MB_YESNO), gui::ID_CANCEL);
        responder.ExpectMessage("Frage", "speichern", gui::ID_YES, gui::MB_YESNO);
        EXPECT_EQ(gui::MessageRequester("Frage", "Jetzt speichern?", gui::MB_YESNOCANCEL), gui::ID_CANCEL);
        responder.ExpectInput("Name", "x");
        EXPECT_EQ(gui::InputRequester("Vorname", "", ""), "");
        ASSERT_EQ(failures.size(), 4u);
        EXPECT_NE(failures[1].find("Änderungen verwerfen?"), std::string::npos);
        EXPECT_NE(failures[2].find("flags 3"), std::string::npos);
        EXPECT_NE(failures[3].find("Vorname"), std::string::npos);

        // The matching one still answers.
        responder.ExpectMessage("Frage", "speichern", gui::ID_NO);
        EXPECT_EQ(gui::MessageRequester("Frage", "Jetzt speichern?", gui::MB_YESNO), gui::ID_NO);
        EXPECT_EQ(failures.size(), 4u);

        responder.ExpectPath("Ordner", "/tmp/");   // never shown
    }
    ASSERT_EQ(failures.size(), 5u);
    EXPECT_NE(failures[4].find("expected but not shown"), std::string::npos);
    EXPECT_NE(failures[4].find("Ordner"), std::string::npos);
}

// The guard every test program runs under: a requester that no test expects fails the test at once,
// named, and is answered as if closed.
TEST(ModalGuard, AnUnexpectedRequesterFailsTheTestNamingItAndIsAnsweredAsClosed) {
    int button = 0;
    EXPECT_NONFATAL_FAILURE(button = gui::MessageRequester("Frage", "Wirklich löschen?", gui::MB_YESNO),
                            "Unexpected message requester: \"Frage\" / \"Wirklich löschen?\"");
    EXPECT_EQ(button, gui::ID_NO);
    std::string typed = "x";
    EXPECT_NONFATAL_FAILURE(typed = gui::InputRequester("Name", "Wie heißt er?", "vorbelegt"),
                            "Unexpected input requester: \"Name\" / \"Wie heißt er?\"");
    EXPECT_EQ(typed, "");
}

TEST_F(RequesterTest, SetResponderReturnsThePreviousOne) {
    int firstCalls = 0, secondCalls = 0;
    gui::Responder before = gui::SetResponder([&](const gui::RequesterCall&) {
        ++firstCalls;
        return gui::RequesterAnswer{gui::ID_OK, "", -1};
    });
    gui::Responder first = gui::SetResponder([&](const gui::RequesterCall&) {
        ++secondCalls;
        return gui::RequesterAnswer{gui::ID_NO, "", -1};
    });
    EXPECT_EQ(gui::MessageRequester("T", "x", gui::MB_YESNO), gui::ID_NO);
    gui::SetResponder(first);
    EXPECT_EQ(gui::MessageRequester("T", "x"), gui::ID_OK);
    gui::SetResponder(before);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);
}

// ---------------------------------------------------------------- threads

TEST_F(RequesterTest, WorkerThreadRequesterIsAnsweredOnTheInterfaceThreadWhileItKeepsPumping) {
    std::atomic<int> calls{0};
    std::atomic<bool> allOnInterfaceThread{true};
    gui::Responder previous = gui::SetResponder([&](const gui::RequesterCall& call) {
        ++calls;
        if (!gui::IsInterfaceThread())
            allOnInterfaceThread = false;
        // Events posted while a requester is open must stay queued for the program.
        gui::PostEvent(EV_DURING, WIN_REQ, call.kind);
        gui::RequesterAnswer answer;
        answer.button = gui::ID_YES;
        answer.text = "Antwort auf " + call.title;
        return answer;
    });

    std::atomic<int> button{0};
    std::string text;
    std::thread worker([&] {
        EXPECT_FALSE(gui::IsInterfaceThread());
        button = gui::MessageRequester("Abgleich", "Weitermachen?", gui::MB_YESNO);
        text = gui::InputRequester("Betreff", "", "");
        gui::PostEvent(EV_WORKER_DONE, WIN_REQ, 0);
    });

    std::vector<int> seen;
    bool done = false;
    for (int i = 0; i < 200 && !done; ++i) {
        int ev = gui::WaitWindowEvent(50);
        if (ev == EV_DURING || ev == EV_WORKER_DONE)
            seen.push_back(ev == EV_DURING ? gui::EventGadget() : -1);
        done = ev == EV_WORKER_DONE;
    }
    worker.join();
    gui::SetResponder(previous);

    ASSERT_TRUE(done);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(allOnInterfaceThread);
    EXPECT_EQ(button, gui::ID_YES);
    EXPECT_EQ(text, "Antwort auf Betreff");
    EXPECT_EQ(seen, (std::vector<int>{gui::REQ_MESSAGE, gui::REQ_INPUT, -1}));
}

// ---------------------------------------------------------------- real dialogs: pure mapping

TEST(RequesterMapping, PatternsBecomeQtFilters) {
    struct Case {
        const char* pattern;
        std::vector<std::string> filters;
    };
    const Case cases[] = {
        {"", {}},
        {"PDF-Dateien|*.pdf", {"PDF-Dateien (*.pdf)"}},
        {"Bilder|*.png;*.jpg; *.jpeg|Alle Dateien|*.*", {"Bilder (*.png *.jpg *.jpeg)", "Alle Dateien (*)"}},
        {"Text (*.txt)|*.txt", {"Text (*.txt) (*.txt)"}},
        {"*.csv", {"*.csv"}},
        {"Ohne Muster|", {"Ohne Muster (*)"}},
        {"Ohne Muster", {"Ohne Muster (*)"}},
        {"|*.xml", {"*.xml"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gui::FileDialogFilters(c.pattern), c.filters) << c.pattern;
}

TEST(RequesterMapping, MessageFlagsGiveButtonsIconAndCloseResult) {
    struct Case {
        int flags;
        std::vector<int> buttons;
        int closeResult;
        QMessageBox::Icon icon;
        int defaultButton;
    };
    const Case cases[] = {
        {gui::MB_OK, {gui::ID_OK}, gui::ID_OK, QMessageBox::NoIcon, gui::ID_OK},
        {gui::MB_OKCANCEL | gui::MB_ICONERROR, {gui::ID_OK, gui::ID_CANCEL}, gui::ID_CANCEL, QMessageBox::Critical,
         gui::ID_OK},
        {gui::MB_YESNO | gui::MB_ICONQUESTION, {gui::ID_YES, gui::ID_NO}, gui::ID_NO, QMessageBox::Question, gui::ID_YES},
        {gui::MB_YESNOCANCEL | gui::MB_ICONWARNING, {gui::ID_YES, gui::ID_NO, gui::ID_CANCEL}, gui::ID_CANCEL,
         QMessageBox::Warning, gui::ID_YES},
        {gui::MB_OK | gui::MB_ICONINFORMATION, {gui::ID_OK}, gui::ID_OK, QMessageBox::Information, gui::ID_OK},
        {gui::MB_YESNO | gui::MB_ICONQUESTION | gui::MB_DEFBUTTON2, {gui::ID_YES, gui::ID_NO}, gui::ID_NO,
         QMessageBox::Question, gui::ID_NO},
        {gui::MB_YESNOCANCEL | gui::MB_DEFBUTTON2, {gui::ID_YES, gui::ID_NO, gui::ID_CANCEL}, gui::ID_CANCEL,
         QMessageBox::NoIcon, gui::ID_NO},
        {gui::MB_OK | gui::MB_DEFBUTTON2, {gui::ID_OK}, gui::ID_OK, QMessageBox::NoIcon, gui::ID_OK},   // no second
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gui::MessageButtons(c.flags), c.buttons) << c.flags;
        EXPECT_EQ(gui::MessageCloseResult(c.flags), c.closeResult) << c.flags;
        EXPECT_EQ(gui::MessageBoxIcon(c.flags), (int)c.icon) << c.flags;
        EXPECT_EQ(gui::MessageDefaultButton(c.flags), c.defaultButton) << c.flags;
    }
    EXPECT_EQ(gui::MessageButtonText(gui::ID_OK), "OK");
    EXPECT_EQ(gui::MessageButtonText(gui::ID_CANCEL), "Abbrechen");
    EXPECT_EQ(gui::MessageButtonText(gui::ID_YES), "Ja");
    EXPECT_EQ(gui::MessageButtonText(gui::ID_NO), "Nein");
}

// ---------------------------------------------------------------- real dialogs, driven

TEST_F(RequesterTest, RealMessageBoxShowsGermanButtonsAndMapsTheAnswer) {
    struct Case {
        int flags;
        const char* click;   // "" closes the box
        int expected;
        QStringList buttons;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {gui::MB_OK, "OK", gui::ID_OK, {"OK"}, QMessageBox::NoIcon},
        {gui::MB_OK | gui::MB_ICONINFORMATION, "", gui::ID_OK, {"OK"}, QMessageBox::Information},
        {gui::MB_OKCANCEL | gui::MB_ICONERROR, "Abbrechen", gui::ID_CANCEL, {"OK", "Abbrechen"}, QMessageBox::Critical},
        {gui::MB_OKCANCEL, "", gui::ID_CANCEL, {"OK", "Abbrechen"}, QMessageBox::NoIcon},
        {gui::MB_YESNO | gui::MB_ICONQUESTION, "Ja", gui::ID_YES, {"Ja", "Nein"}, QMessageBox::Question},
        {gui::MB_YESNO, "", gui::ID_NO, {"Ja", "Nein"}, QMessageBox::NoIcon},
        {gui::MB_YESNOCANCEL | gui::MB_ICONWARNING, "Nein", gui::ID_NO, {"Ja", "Nein", "Abbrechen"},
         QMessageBox::Warning},
        {gui::MB_YESNOCANCEL, "", gui::ID_CANCEL, {"Ja", "Nein", "Abbrechen"}, QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flags ") + std::to_string(c.flags) + " click \"" + c.click + "\"");
        QStringList shownButtons;
        QString shownText;
        int shownIcon = -1;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                shownButtons << ShownText(b);
            shownText = box->text();
            shownIcon = box->icon();
            if (QString(c.click).isEmpty()) {
                box->close();
            } else if (QAbstractButton* b = ButtonWithText(box, c.click)) {
                b->click();
            } else {
                ADD_FAILURE() << "no button " << c.click;
                box->close();
            }
        });
        EXPECT_EQ(gui::ShowRealRequester(MessageCall("Hinweis", "<b>Kein</b> Text in Auszeichnung", c.flags)).button,
                  c.expected);
        shownButtons.sort();
        QStringList expectedButtons = c.buttons;
        expectedButtons.sort();
        EXPECT_EQ(shownButtons, expectedButtons);
        EXPECT_EQ(shownIcon, (int)c.icon);
        EXPECT_EQ(shownText, "<b>Kein</b> Text in Auszeichnung");
    }
}

// Return in a real box presses its default button: the first, or the second where the flags say so; a
// button's first letter presses that button.
TEST_F(RequesterTest, ReturnInARealMessageBoxPressesItsDefaultButton) {
    struct Case {
        int flags;
        int expected;
    };
    const Case cases[] = {
        {gui::MB_YESNO | gui::MB_ICONQUESTION, gui::ID_YES},
        {gui::MB_YESNO | gui::MB_ICONQUESTION | gui::MB_DEFBUTTON2, gui::ID_NO},
        {gui::MB_YESNOCANCEL | gui::MB_DEFBUTTON2, gui::ID_NO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        WhenShown<QMessageBox>([](QMessageBox* box) { PressKeys(box, {kReturnKey}); });
        EXPECT_EQ(gui::ShowRealRequester(MessageCall("Frage", "Weiter?", c.flags)).button, c.expected);
    }

    // A button's first letter, typed, presses it.
    const std::vector<std::pair<KeyStroke, int>> letters = {
        {{Qt::Key_J, "j"}, gui::ID_YES}, {{Qt::Key_N, "n"}, gui::ID_NO}, {{Qt::Key_A, "a"}, gui::ID_CANCEL}};
    for (const auto& [letter, expected] : letters) {
        SCOPED_TRACE(letter.text.toStdString());
        WhenShown<QMessageBox>([letter = letter](QMessageBox* box) { PressKeys(box, {letter}); });
        EXPECT_EQ(gui::ShowRealRequester(MessageCall("Frage", "Weiter?", gui::MB_YESNOCANCEL)).button, expected);
    }

    // The question before typed work goes without a save: Return keeps the window and the work.
    gui::NoteUserChange(WIN_REQ);
    QString asked;
    WhenShown<QMessageBox>([&asked](QMessageBox* box) {
        asked = box->windowTitle();
        PressKeys(box, {kReturnKey});
    });
    EXPECT_FALSE(gui::MayCloseWindow(WIN_REQ, -1, "Die E-Mail", {}));
    EXPECT_EQ(asked.toStdString(), gui::kDropChangesTitle);
    EXPECT_TRUE(gui::WindowHoldsUserChanges(WIN_REQ));
}

// The program's texts break lines with "\r"; the real dialogs' labels show them as line breaks, and
// only there: a responder still gets the text as the program wrote it.
TEST_F(RequesterTest, RealDialogsShowCarriageReturnsAsLineBreaks) {
    struct Case {
        const char* text;
        std::string shown;
    };
    const Case cases[] = {
        {"a\r\rb", "a\n\nb"},   // three lines
        {"a\r\nb", "a\nb"},
        {"a\nb\r", "a\nb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString messageLabel = "(not shown)", inputLabel = "(not shown)";
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) messageLabel = label->text();
            box->close();
        });
        gui::RequesterCall call;
        call.kind = gui::REQ_MESSAGE;
        call.title = "DB Fehler";
        call.text = c.text;
        gui::ShowRealRequester(call);
        EXPECT_EQ(messageLabel.toStdString(), c.shown);

        WhenShown<QInputDialog>([&](QInputDialog* dialog) {
            if (auto* label = dialog->findChild<QLabel*>()) inputLabel = label->text();
            dialog->reject();
        });
        call.kind = gui::REQ_INPUT;
        gui::ShowRealRequester(call);
        EXPECT_EQ(inputLabel.toStdString(), c.shown);
    }

    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "", gui::ID_OK).ExpectInput("Name", "");
    gui::MessageRequester("DB Fehler", "a\r\rb");
    gui::InputRequester("Name", "a\r\rb", "");
    ASSERT_EQ(responder.Calls().size(), 2u);
    EXPECT_EQ(responder.Calls()[0].text, "a\r\rb");
    EXPECT_EQ(responder.Calls()[1].text, "a\r\rb");
}

// Each real dialog stands over the window the user is in, and the window manager learns so: over
// the active window, and while a dialog of ours runs its loop over that dialog, even when the user
// has clicked the window below it (which the loop blocks).
TEST_F(RequesterTest, RealDialogsNameTheWindowTheyStandOver) {
    constexpr int WIN_REQ_DIALOG = 931;
    const std::pair<int, const char*> kinds[] = {{gui::REQ_MESSAGE, "message"}, {gui::REQ_INPUT, "input"},
                                                 {gui::REQ_OPEN_FILE, "file"}, {gui::REQ_PATH, "folder"},
                                                 {gui::REQ_COLOR, "colour"}};
    for (bool inDialog : {false, true}) {
        for (const auto& [kind, name] : kinds) {
            SCOPED_TRACE(std::string(name) + (inDialog ? " over a dialog's loop" : " over the active window"));
            const QWindow* owner = nullptr;
            bool shown = false;
            WhenShown<QDialog>([&](QDialog* dialog) {
                shown = true;
                owner = OwnerToWindowManager(dialog);
                dialog->reject();
            });
            auto ask = [kind = kind] {
                switch (kind) {
                case gui::REQ_MESSAGE: gui::MessageRequester("Hinweis", "Text"); break;
                case gui::REQ_INPUT: gui::InputRequester("Name", "Text", ""); break;
                case gui::REQ_OPEN_FILE: gui::OpenFileRequester("Datei", "", "Alle Dateien|*.*"); break;
                case gui::REQ_PATH: gui::PathRequester("Ordner", ""); break;
                case gui::REQ_COLOR: gui::ColorRequester(0); break;
                }
            };
            if (!inDialog) {
                gui::SetActiveWindow(WIN_REQ);
                ask();
                EXPECT_EQ(owner, NativeWindowOf(WIN_REQ));
            } else {
                gui::OpenWindow(WIN_REQ_DIALOG, 20, 20, 200, 100, "Dialog", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_REQ);
                RunModalSteps([] { gui::RunModalWindow(WIN_REQ_DIALOG, [](int) { return true; }); },
                              {{"the click on the window below", {}, [] { gui::SetActiveWindow(WIN_REQ); }},
                               {"the window below active",
                                [] { return QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_REQ); },
                                [&] {
                                    ask();
                                    gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_REQ_DIALOG, 0);
                                }}},
                              [] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_REQ_DIALOG, 0); });
                EXPECT_EQ(owner, NativeWindowOf(WIN_REQ_DIALOG));
                gui::CloseWindow(WIN_REQ_DIALOG);
            }
            EXPECT_TRUE(shown);
            EXPECT_NE(owner, nullptr);
            Drain();
        }
    }
}

// After a box closes over a tool window that runs its loop (a chooser), that window is the active one
// again and what the user types lands in it, not in the window it blocks: the window manager would
// hand the focus to any window, and the headless platform to none.
TEST_F(RequesterTest, AfterABoxTheWindowItStoodOverHasTheFocusAgain) {
    constexpr int WIN_TOOL = 932;
    constexpr int GAD_BLOCKED_FIELD = 940, GAD_TOOL_FIELD = 941;
    gui::UseGadgetList(WIN_REQ);
    gui::StringGadget(GAD_BLOCKED_FIELD, 10, 10, 150, 22, "R-1");
    const std::pair<int, const char*> kinds[] = {{gui::REQ_MESSAGE, "message"}, {gui::REQ_INPUT, "input"}};
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        gui::OpenWindow(WIN_TOOL, 20, 20, 250, 120, "Eine Adresse auswählen",
                        gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL, WIN_REQ);
        gui::StringGadget(GAD_TOOL_FIELD, 10, 10, 150, 22, "");
        gui::SetActiveGadget(GAD_TOOL_FIELD);
        auto closeTool = [] { gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_TOOL, 0); };
        RunModalSteps([] { gui::RunModalWindow(WIN_TOOL, [](int) { return true; }); },
                      {{"the box", {}, [kind = kind] {
                            WhenShown<QDialog>([](QDialog* box) { box->accept(); });
                            if (kind == gui::REQ_MESSAGE) gui::MessageRequester("Hinweis", "Keine Adresse gefunden.");
                            else gui::InputRequester("Passwort", "Neues Passwort:", "", true);
                        }},
                       {"the tool window active again",
                        [] { return QApplication::activeWindow() == gui::QtWidgetOfWindow(WIN_TOOL); },
                        [&] {
                            TypeIntoFocusWindow("77");
                            closeTool();
                        }}},
                      closeTool);
        EXPECT_EQ(gui::GetGadgetText(GAD_TOOL_FIELD), "77");
        EXPECT_EQ(gui::GetGadgetText(GAD_BLOCKED_FIELD), "R-1");
        gui::CloseWindow(WIN_TOOL);
        Drain();
    }
}

// A dialog opens over a window that the user can see: not over the window activated last once that
// is minimised or hidden, nor over a dialog whose owner is minimised (the window manager hides it
// with its owner). Then it has no owner and shows on its own.
TEST_F(RequesterTest, ADialogHasNoOwnerThatTheUserCannotSee) {
    constexpr int WIN_REQ_DIALOG = 931;
    struct Case {
        const char* name;
        bool ownedDialog;             // the last active window is a dialog owned by WIN_REQ
        std::function<void()> away;   // what the user did
    };
    const Case cases[] = {
        {"minimised", false, [] { gui::SetWindowState(WIN_REQ, gui::WS_MINIMIZE); }},
        {"hidden", false, [] { gui::HideWindow(WIN_REQ, true); }},
        {"its owner minimised", true, [] { gui::SetWindowState(WIN_REQ, gui::WS_MINIMIZE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ownedDialog)
            gui::OpenWindow(WIN_REQ_DIALOG, 20, 20, 200, 100, "Dialog", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU, WIN_REQ);
        else
            gui::SetActiveWindow(WIN_REQ);
        const int last = c.ownedDialog ? WIN_REQ_DIALOG : WIN_REQ;
        ASSERT_EQ(gui::GetActiveWindow(), last);
        c.away();
        EXPECT_EQ(gui::GetActiveWindow(), -1);
        bool shown = false;
        const QWidget* parent = nullptr;
        const QWindow* owner = nullptr;
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            shown = true;
            parent = box->parentWidget();
            owner = OwnerToWindowManager(box);
            box->reject();
        });
        gui::MessageRequester("Prozess beendet", "Weitere Aktion ausführen?", gui::MB_YESNO);
        EXPECT_TRUE(shown);
        EXPECT_EQ(parent, nullptr);
        for (int window : {WIN_REQ, WIN_REQ_DIALOG}) {
            if (!gui::IsWindow(window)) continue;
            EXPECT_NE(owner, NativeWindowOf(window)) << "owned by window " << window;
        }
        if (gui::IsWindow(WIN_REQ_DIALOG)) gui::CloseWindow(WIN_REQ_DIALOG);
        gui::SetWindowState(WIN_REQ, gui::WS_NORMAL);
        gui::HideWindow(WIN_REQ, false);
        Drain();
    }
}

TEST_F(RequesterTest, ProgramEventsStayQueuedWhileARealDialogIsOpen) {
    gui::PostEvent(EV_BEFORE, WIN_REQ, 1);
    WhenShown<QMessageBox>([](QMessageBox* box) {
        gui::PostEvent(EV_DURING, WIN_REQ, 2);
        // The dialog's loop goes on after the wake-up that the post brought: only then is it closed.
        QMetaObject::invokeMethod(box, [box] { ButtonWithText(box, "OK")->click(); }, Qt::QueuedConnection);
    });
    EXPECT_EQ(gui::MessageRequester("Hinweis", "Gleich geht es weiter."), gui::ID_OK);
    std::vector<int> ours;   // the window's own activation events may come in between
    for (const gui::Event& e : EventsThereNow())
        if (e.kind == EV_BEFORE || e.kind == EV_DURING) ours.push_back(e.gadget);
    EXPECT_EQ(ours, (std::vector<int>{1, 2}));
}

TEST_F(RequesterTest, RealInputDialogTakesTheTypedTextAndHidesPasswords) {
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString shownDefault;
    WhenShown<QInputDialog>([&](QInputDialog* dialog) {
        echo = dialog->textEchoMode();
        shownDefault = dialog->textValue();
        dialog->setTextValue("Straße 7");
        dialog->accept();
    });
    EXPECT_EQ(gui::InputRequester("Adresse", "Straße:", "Hauptstraße 1", true), "Straße 7");
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(shownDefault, "Hauptstraße 1");

    WhenShown<QInputDialog>([&](QInputDialog* dialog) {
        echo = dialog->textEchoMode();
        dialog->setTextValue("verworfen");
        dialog->reject();
    });
    EXPECT_EQ(gui::InputRequester("Adresse", "Straße:", ""), "");
    EXPECT_EQ(echo, QLineEdit::Normal);
}

class RealFileDialogTest : public RequesterTest {
protected:
    void SetUp() override {
        RequesterTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {"a.pdf", "b.pdf", "c.txt"}) {
            QFile f(dir_.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QDir(dir_.path()).mkdir("Unterordner");
    }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    QTemporaryDir dir_;
};

TEST_F(RealFileDialogTest, OpenDialogShowsTheFiltersFolderAndMode) {
    QStringList filters;
    QString selectedFilter;
    QString shownDirectory;
    bool multiple = true;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        shownDirectory = dialog->directory().absolutePath();
        multiple = dialog->fileMode() == QFileDialog::ExistingFiles;
        // Accepting a file depends on the dialog's file list, which a thread of its own fills;
        // the headless run cannot rely on it, so the choice of a file is left to the save test.
        dialog->reject();
    });
    std::string chosen = gui::OpenFileRequester("Anhang wählen", Folder(), "Alle Dateien|*.*|PDF|*.pdf", 1);
    EXPECT_EQ(filters, QStringList({"Alle Dateien (*)", "PDF (*.pdf)"}));
    EXPECT_EQ(selectedFilter, "PDF (*.pdf)");
    EXPECT_EQ(shownDirectory, dir_.path());
    EXPECT_FALSE(multiple);
    EXPECT_EQ(chosen, "");

    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        multiple = dialog->fileMode() == QFileDialog::ExistingFiles;
        dialog->reject();
    });
    EXPECT_EQ(gui::OpenFileRequester("Dateien öffnen", Path("c.txt"), "Text|*.txt", 0, true), "");
    EXPECT_TRUE(multiple);
}

TEST_F(RealFileDialogTest, SaveDialogStartsAtTheDefaultFile) {
    QString typed;
    bool confirmsOverwrite = true;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        typed = dialog->selectedFiles().value(0);
        static_cast<QDialog*>(dialog)->accept();
    });
    std::string chosen = gui::SaveFileRequester("Speichern unter", Path("c.txt"), "Text|*.txt");
    EXPECT_EQ(typed.toStdString(), Path("c.txt"));
    EXPECT_EQ(chosen, Path("c.txt"));
    EXPECT_FALSE(confirmsOverwrite);   // the program asks in its own words
}

// A requester that names no folder starts in the folder of the user's last choice, else in the home
// folder; never in the program's run folder.
TEST_F(RealFileDialogTest, WithoutAFolderADialogStartsWhereTheUserLastChoseOrAtHome) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    ASSERT_NE(QDir::currentPath(), home.path());
    QString shownDirectory;
    QString proposed;
    auto lookAndCancel = [&](QFileDialog* dialog) {
        shownDirectory = dialog->directory().absolutePath();
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    };

    WhenShown<QFileDialog>([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    ASSERT_EQ(gui::SaveFileRequester("Speichern unter", Path("c.txt"), "Text|*.txt"), Path("c.txt"));
    WhenShown<QFileDialog>(lookAndCancel);
    gui::OpenFileRequester("Datei auswählen", "", "Alle Dateien|*.*");
    EXPECT_EQ(shownDirectory, dir_.path());
    WhenShown<QFileDialog>(lookAndCancel);
    gui::PathRequester("Ordner wählen", "");
    EXPECT_EQ(shownDirectory, dir_.path());

    // That folder gone, the home folder; a file name alone is proposed there.
    ASSERT_TRUE(dir_.remove());
    WhenShown<QFileDialog>(lookAndCancel);
    gui::SaveFileRequester("EÜR speichern", "", "PDF Dateien (*.pdf)|*.pdf");
    EXPECT_EQ(shownDirectory, home.path());
    WhenShown<QFileDialog>(lookAndCancel);
    gui::SaveFileRequester("EÜR speichern", "EÜR_2031.pdf", "PDF Dateien (*.pdf)|*.pdf");
    EXPECT_EQ(shownDirectory, home.path());
    EXPECT_EQ(proposed, home.filePath("EÜR_2031.pdf"));
    qputenv("HOME", realHome);
}

TEST_F(RealFileDialogTest, FolderDialogReturnsAPathEndingInASlash) {
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        dialog->setDirectory(dir_.filePath("Unterordner"));
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(gui::PathRequester("Ordner wählen", Folder()), Path("Unterordner") + "/");

    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(gui::PathRequester("Ordner wählen", Folder()), "");
}

TEST_F(RequesterTest, RealColourDialogReturnsRedInTheLowByteOrMinusOne) {
    QColor shown;
    WhenShown<QColorDialog>([&](QColorDialog* dialog) {
        shown = dialog->currentColor();
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    EXPECT_EQ(gui::ColorRequester(gui::RGB(200, 100, 50)), 10 | (20 << 8) | (30 << 16));
    EXPECT_EQ(shown, QColor(200, 100, 50));

    WhenShown<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(gui::ColorRequester(), -1);
}

}  // namespace
