// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_LIST_WM): a window as the one a mail is written in, with the
// recipient field "An", the subject "Betreff" and the mail text (a text that takes the focus on a click,
// as the editor does). Typing into "An" opens a list of suggestions below it, a pop-up that takes no
// focus and covers the fields below; while it is open, the field's owner takes Escape (a gadget's
// ET_KEY_DOWN), and answers it by closing the list. A user thread types through XTest as a person does:
// "testuser" into "An", Escape, a click into "Betreff" a moment after the list is gone (300 ms after the
// Escape at the earliest), the subject at 25 ms a key, at once a click into the mail text and its text.
// The keys typed after each click go where that click put the focus: the subject is whole in
// "Betreff", the text alone in the mail text.
// A gtest program: its exit code and output are the parent test's result; the case prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "gui_wait.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/gui_qt.h"
#include "interface_thread.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_COMPOSE = 990, WIN_LIST = 991;
constexpr int GAD_TO = 992, GAD_SUBJECT = 993, GAD_TEXT = 994, GAD_LIST = 995;
constexpr int EVENT_MARKER = gui::EVENT_FIRST_CUSTOM + 990;
constexpr int kTries = 3;
constexpr uint32_t kPaceMs = 25;
constexpr int64_t kEscapeToClickMs = 300;
constexpr int64_t kSeeingMs = 150;   // from seeing the list go to the click
constexpr const char* kRecipient = "testuser";
constexpr const char* kSubject = "Hallo";
constexpr const char* kText = "Text";

// ---------------------------------------------------------------- the program

// Interface thread only, read by the user through InAnyPass.
int gMarkers = 0;

bool ListOpen() { return gui::IsWindow(WIN_LIST); }

// As a field's suggestions open: below the field, shown without the focus, which stays in the field.
void OpenList() {
    QWidget* field = gui::QtWidgetOfGadget(GAD_TO);
    const QPoint below = field->mapToGlobal(QPoint(0, field->height()));
    gui::OpenWindow(WIN_LIST, below.x(), below.y(), 400, 200, "", gui::WF_BORDERLESS | gui::WF_INVISIBLE | gui::WF_NO_ACTIVATE,
                    WIN_COMPOSE);
    gui::ListViewGadget(GAD_LIST, 0, 0, 400, 200);
    gui::HideWindow(WIN_LIST, false, true);
    gui::SetActiveGadget(GAD_TO);
    gui::UseGadgetList(WIN_COMPOSE);
}

void OnEvent(int kind) {
    if (kind == EVENT_MARKER) {
        ++gMarkers;
    } else if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_TO) {
        if (gui::EventType() == gui::ET_CHANGE && gui::CurrentEvent().userInput && !ListOpen()) OpenList();
        else if (gui::EventType() == gui::ET_KEY_DOWN && gui::EventKey() == gui::VK_ESCAPE && ListOpen())
            gui::CloseWindow(WIN_LIST);
    }
}

// ---------------------------------------------------------------- what the user sees

std::string Seen() {
    std::string to, subject, text, keys;
    InAnyPass([&] {
        to = gui::GetGadgetText(GAD_TO);
        subject = gui::GetGadgetText(GAD_SUBJECT);
        text = gui::GetGadgetText(GAD_TEXT);
        keys = ProgramKeys().Text();
    });
    return " (\"An\" holds \"" + to + "\", \"Betreff\" \"" + subject + "\", the mail text \"" + text +
           "\"; keys seen:" + keys + ")";
}

// The X window of the list as it stands on the screen, 0 when there is none.
xcb_window_t ListOnScreen(XUser& user) {
    xcb_window_t id = 0;
    InAnyPass([&] { id = ListOpen() ? XWindowOfWidget(gui::QtWidgetOfWindow(WIN_LIST)) : 0; });
    return id && user.Sees(id, false) ? id : 0;
}

// The program took all that came before: what the X server sent it is read, no key waits for the
// program's answer, and an event posted behind them is handled.
bool AllHandled() {
    for (int pass = 0; pass < 2; ++pass) InAnyPass([] { gui::internal::SyncWithWindowSystem(); });
    int markers = 0;
    InAnyPass([&] { markers = gMarkers; });
    gui::PostEvent(EVENT_MARKER, WIN_COMPOSE, 0);
    return AskUntil([&] { return gMarkers > markers && !gui::internal::TypeAheadHoldsInput(); });
}

void TypeText(XUser& user, const char* text) {
    for (const char* letter = text; *letter; ++letter) user.Tap((xcb_keysym_t)(unsigned char)*letter, kPaceMs);
}

// ---------------------------------------------------------------- the case

TryOutcome RunTry(XUser& user, OtherClient& clock, bool windowManager) {
    const auto failed = [](const std::string& what) {
        ADD_FAILURE() << what << Seen();
        return TryOutcome::failed;
    };
    if (const std::string notReady = FieldFocusedByUser(user, clock, windowManager, WIN_COMPOSE, GAD_TO); !notReady.empty())
        return failed(notReady);
    InAnyPass([] {
        gui::SetGadgetText(GAD_SUBJECT, "");
        gui::SetGadgetText(GAD_TEXT, "");
        ProgramKeys().Clear();
    });

    TypeText(user, kRecipient);
    user.Sync();
    xcb_window_t list = 0;
    if (!WaitUntilPolling("the suggestions on the screen", [&] { return (list = ListOnScreen(user)) != 0; }, 10000))
        return failed("the list of suggestions did not open on what was typed into \"An\"");
    if (!AskUntil([] { return gui::GetGadgetText(GAD_TO) == kRecipient; }))
        return failed("\"An\" did not get what was typed");

    user.Tap(XUser::kEscape, kPaceMs);
    user.Sync();
    const xcb_timestamp_t escaped = clock.ServerTime();
    if (escaped == XCB_CURRENT_TIME) return failed("the X server's time could not be read");
    // A person clicks once the list is gone from the screen, a moment after seeing it go, here 300 ms
    // after the Escape at the earliest.
    if (!WaitUntilPolling("the suggestions gone from the screen", [&] { return !user.Sees(list, false); }, 10000))
        return failed("Escape did not close the list of suggestions");
    const xcb_timestamp_t gone = clock.ServerTime();
    if (!WaitUntilPolling("the moment to click on the X server's clock", [&] {
            const xcb_timestamp_t now = clock.ServerTime();
            return now != XCB_CURRENT_TIME && gone != XCB_CURRENT_TIME && ServerMsBetween(escaped, now) >= kEscapeToClickMs &&
                   ServerMsBetween(gone, now) >= kSeeingMs;
        }, 10000))
        return failed("the X server's time could not be read");

    const QPoint subject = GadgetCentreOnScreen(GAD_SUBJECT), text = GadgetCentreOnScreen(GAD_TEXT);
    user.Click(subject.x(), subject.y());
    TypeText(user, kSubject);
    user.Click(text.x(), text.y());
    TypeText(user, kText);
    user.MoveTo(1200, 60);   // on the screen's background
    user.Sync();
    // The text's last key is its second "t".
    if (!AskUntil([&] { return ProgramKeys().CountFrom(escaped, Qt::Key_T, true) >= 2; }))
        return failed("the program never read the keys typed after the Escape");
    if (!AllHandled()) return failed("the program did not take the keys typed after the Escape");

    std::string to, subjectText, mailText;
    InAnyPass([&] {
        to = gui::GetGadgetText(GAD_TO);
        subjectText = gui::GetGadgetText(GAD_SUBJECT);
        mailText = gui::GetGadgetText(GAD_TEXT);
    });
    if (to != kRecipient || subjectText != kSubject || mailText != kText)
        return failed(std::string("the keys typed after the clicks are not where the clicks put the focus: \"") + kSubject +
                      "\" belongs in \"Betreff\", \"" + kText + "\" in the mail text");
    return TryOutcome::held;
}

// Leaves no list and no key waiting behind for the next try.
void CleanUp() {
    AllHandled();
    InAnyPass([] {
        if (ListOpen()) gui::CloseWindow(WIN_LIST);
    });
}

// The window a mail is written in; the list of suggestions takes Escape from "An" while it is open.
void OpenComposeWindow() {
    gui::OpenWindow(WIN_COMPOSE, 60, 60, 640, 460, "E-Mail schreiben", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_COMPOSE);
    gui::StringGadget(GAD_TO, 80, 10, 400, 24, "");
    gui::StringGadget(GAD_SUBJECT, 80, 100, 400, 24, "");
    gui::EditorGadget(GAD_TEXT, 10, 140, 620, 300);
    gui::SetActiveGadget(GAD_TO);
    gui::TakeGadgetKeys(GAD_TO, [](int key, int modifiers) { return ListOpen() && key == gui::VK_ESCAPE && modifiers == 0; });
}

void RunUser(const std::string& windowManager) {
    XUser user;
    OtherClient clock("", 0, 0, 10, 10);   // never mapped: its property changes read the X server's clock
    if (!user.Usable() || !clock.Window()) {
        ADD_FAILURE() << "no connection to the X server";
        return;
    }
    MakeTries("Escape on a list, a click into a field 300 ms later and keys at once, a click into the text", windowManager,
              kTries, [&] { return RunTry(user, clock, windowManager != "none"); }, CleanUp);
}

TEST(ListEscape, KeysTypedAfterAClickThatFollowsEscapeOnAListGoWhereTheClickPutTheFocus) {
    OpenComposeWindow();
    const char* named = std::getenv("ORVANE_LIST_WM");
    RunProgramWithUser(OnEvent, [&] { RunUser(named && *named ? named : "none"); });
    gui::CloseWindow(WIN_COMPOSE);
}

}  // namespace
