// The template and letter windows stand in front of the main window they block, and the letter window
// takes a click that the user gives while it is still being set up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "core/numbers/gadgets_letters.h"
#include "core/numbers/windows.h"
#include "gui_input.h"
#include "letter_fixture.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "modal_steps.h"
#include "platform/gui/gui_core.h"
#include "scripted_responder.h"
#include "window_owner.h"

namespace {

class LetterWindowFront : public LetterFixture {
protected:
    void SetUp() override {
        LetterFixture::SetUp();
        if (HasFatalFailure()) return;
        // The main window, shown and active, as when the user starts either window from it.
        gui::OpenWindow(WIN_MAIN, 0, 0, 800, 600, "OrVaNe", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        vorlageID_ = ImportDocx("Vorlage.docx", TemplateEntries());
        ASSERT_EQ(AnalyseWarned(vorlageID_), 1);
        FreeVorschauImages();
    }
    void TearDown() override {
        for (int window : {WIN_ADRESSE_CHOOSER, WIN_VORLAGE, WIN_MAIN})
            if (gui::IsWindow(window)) gui::CloseWindow(window);
        LetterFixture::TearDown();
    }
    int64_t vorlageID_ = 0;
};

// Once the program's set-up of the letter window has built the form, the user clicks the address
// selector's button: the click reaches Qt with its next round of events, while the program still
// works (the set-up runs inside the window's modal loop, before that loop waits for events).
class ClickAddressButtonDuringSetUp : public QObject {
public:
    bool eventFilter(QObject*, QEvent*) override {
        if (posted_ || gui::IsWaitingForEvents() || !gui::IsWindow(WIN_VORLAGE) || gPlatzhalterForm.adresseSelect == 0)
            return false;
        QWidget* selector = WidgetOf(gPlatzhalterForm.adresseSelect);
        if (!selector || !selector->isVisible()) return false;
        posted_ = true;
        QMetaObject::invokeMethod(
            qApp,
            [selector = QPointer<QWidget>(selector)] {
                if (!selector) return;
                clickedDuringSetUp = !gui::IsWaitingForEvents();
                SendMouse(selector, QPoint(195, 10), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier, 700);
                SendMouse(selector, QPoint(195, 10), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier, 50);
            },
            Qt::QueuedConnection);
        return false;
    }
    static inline bool clickedDuringSetUp = false;

private:
    bool posted_ = false;
};

}  // namespace

// Both windows name the main window as their owner to the window manager, which so keeps them in
// front of it (a normal window without one may end up behind the main window it blocks).
TEST_F(LetterWindowFront, TemplateAndLetterWindowNameTheMainWindowAsOwner) {
    const int64_t neu = ImportDocx("Neu.docx", TemplateEntries());
    struct Case {
        const char* name;
        std::string title;
        bool analyses;   // the analysis warns of the footer's placeholder
        std::function<void()> open;
    };
    const Case cases[] = {
        {"template window after an analysis", "Vorlage: Neu.docx", true, [&] { OpenVorlagenWindow(neu, 0); }},
        {"letter window", "Vorlage: Vorlage.docx", false, [&] { WriteLetterWithPresets(vorlageID_, LetterPresets{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponder responder;
        if (c.analyses) responder.ExpectMessage("Warnung", kFooterWarning, gui::ID_OK);
        const QWindow* owner = nullptr;
        DriveModalSteps(c.open, {InWindow(WIN_VORLAGE, c.title, 1, [&] {
                                     owner = OwnerToWindowManager(WIN_VORLAGE);
                                     CloseBox(WIN_VORLAGE);
                                 })},
                        [] { CloseBox(WIN_VORLAGE); });
        ASSERT_NE(NativeWindowOf(WIN_MAIN), nullptr);
        EXPECT_EQ(owner, NativeWindowOf(WIN_MAIN));
    }
}

// The click on the address selector's button, given while the window is still set up, opens the
// address chooser once the window's loop runs: it is not dropped with what the set-up caused.
TEST_F(LetterWindowFront, AClickOnTheAddressButtonDuringSetUpOpensTheChooser) {
    ClickAddressButtonDuringSetUp click;
    ClickAddressButtonDuringSetUp::clickedDuringSetUp = false;
    qApp->installEventFilter(&click);
    RunModalSteps([&] { WriteLetterWithPresets(vorlageID_, LetterPresets{}); },
                  {{"the address chooser that the click opens",
                    [] { return gui::ModalLoopDepth() == 2 && gui::IsWindow(WIN_ADRESSE_CHOOSER); },
                    [] { CloseBox(WIN_ADRESSE_CHOOSER); }},
                   {"the letter window again",
                    [] { return gui::ModalLoopDepth() == 1 && !gui::IsWindow(WIN_ADRESSE_CHOOSER); },
                    [] { ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_SCHLIESSEN); }}},
                  [] {
                      CloseBox(WIN_ADRESSE_CHOOSER);
                      CloseBox(WIN_VORLAGE);
                  });
    qApp->removeEventFilter(&click);
    EXPECT_TRUE(ClickAddressButtonDuringSetUp::clickedDuringSetUp) << "the click came after the set-up";
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
}
