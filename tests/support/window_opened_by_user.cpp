#include "window_opened_by_user.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

#include "gui_wait.h"
#include "interface_thread.h"
#include "own_x_server.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int EVENT_SETTLE = gui::EVENT_FIRST_CUSTOM + 1190;
constexpr int kTries = 3;
constexpr uint32_t kTypeAfterFocusMs = 300, kPaceMs = 30;
// The keys must come in the window's first second on the screen, where a window taken for the
// program's own hands them on: with the time the window manager and a busy machine take between its
// mapping and its focus, the first at most this long after the focus.
constexpr int64_t kLatestFirstKeyMs = 900;
constexpr xcb_keysym_t kControlL = 0xffe3;
constexpr int kAsideX = 1200, kAsideY = 60;   // on the screen's background

// Interface thread only, read and set by the user through InAnyPass.
int gNotesAsked = 0, gAskDepth = 0, gSettled = 0;
bool gNoteAnswered = false;
std::string gNoteAnswer;
QPointer<QDialog> gOpened;   // the window the try's input opened, once it had the focus

std::string Seen() {
    std::string seen;
    InAnyPass([&] {
        if (gNotesAsked > 0) seen = "the input requester was asked " + std::to_string(gNotesAsked) + " times; ";
        // Where Qt delivered each key: a window not yet taking keys hands it on from there, or drops it.
        seen = " (" + seen + "the keys as Qt delivered them:" + ProgramKeys().Text() + ")";
    });
    return seen;
}

TryOutcome Failed(const std::string& what) {
    ADD_FAILURE() << what;
    return TryOutcome::failed;
}

// The modal dialog of Qt's own that is up and active to Qt: its X window, else 0; it is noted as the
// try's window. Interface thread.
xcb_window_t ActiveDialog() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || QApplication::activeWindow() != dialog) return 0;
    gOpened = dialog;
    return XWindowOfWidget(dialog);
}

std::string FieldText(const QDialog& dialog) {
    const QWidget* focus = dialog.focusWidget();
    if (const auto* field = qobject_cast<const QLineEdit*>(focus))
        return "its field holds \"" + field->text().toStdString() + "\"";
    return std::string("its focus is on ") + (focus ? focus->metaObject()->className() : "nothing");
}

TryOutcome RunTry(XUser& user, OtherClient& clock, bool windowManager, const OpeningWay& way) {
    const std::string& name = way.name;
    InAnyPass([] {
        gNotesAsked = 0;
        gNoteAnswered = false;
        gNoteAnswer.clear();
        gOpened = nullptr;
        ProgramKeys().Clear();
    });
    if (const std::string problem = way.open(user, clock, windowManager); !problem.empty())
        return Failed(name + ": " + problem + Seen());
    user.MoveTo(kAsideX, kAsideY);
    user.Sync();

    xcb_window_t window = 0;
    if (!AskUntil([&] { return (window = ActiveDialog()) != 0; })) return Failed(name + ": no window came up active" + Seen());
    if (!WaitUntilPolling("the X server's focus on the window", [&] { return user.Focus() == window; }, 10000))
        return Failed(name + ": the window came up without the X server's focus, which is on window " +
                      std::to_string(user.Focus()) + Seen());
    // EWMH: the window tells the window manager the time of the input it was opened for; 0 would ask
    // it not to give the window the focus.
    if (uint32_t userTime = 0; user.UserTime(window, userTime) && userTime == 0)
        return Failed(name + ": the window tells the window manager a user time of 0" + Seen());
    const xcb_timestamp_t focused = clock.ServerTime();
    std::u32string text(way.text.begin(), way.text.end());
    const std::vector<xcb_keysym_t> keys = XUser::Keystrokes(text);
    bool typed =
        way.replacesText ? user.TapWith(kControlL, 'a', kTypeAfterFocusMs) : user.Tap(keys.at(0), kTypeAfterFocusMs);
    user.Sync();
    const xcb_timestamp_t first = clock.ServerTime();
    if (focused == XCB_CURRENT_TIME || first == XCB_CURRENT_TIME)
        return Failed(name + ": the X server's time could not be read");
    if (ServerMsBetween(focused, first) > kLatestFirstKeyMs) return TryOutcome::provedNothing;
    for (size_t i = way.replacesText ? 0 : 1; i < keys.size(); ++i) typed = typed && user.Tap(keys[i], kPaceMs);
    typed = typed && user.Tap(XUser::kReturn, kPaceMs);
    user.Sync();
    if (!typed) return Failed(name + ": the keyboard has no key for a key typed");
    const std::string when = (way.replacesText ? "Ctrl+A, \"" : "\"") + way.text + "\" and Return typed from " +
                             std::to_string(ServerMsBetween(focused, first)) + " ms after the window had the focus";
    if (!AskUntil([&] { return ProgramKeys().CountFrom(focused, Qt::Key_Return, false) > 0; }))
        return Failed(name + ": the program never read the " + when + Seen());

    bool open = false;
    std::string field;
    InAnyPass([&] {
        open = gOpened && gOpened->isVisible();
        if (open) field = FieldText(*gOpened);
    });
    if (open) return Failed(name + ": the " + when + " did not press its default button; " + field + Seen());
    std::string answer;
    if (!AskUntil([&] { return way.answered(answer); }))
        return Failed(name + ": the window went unanswered after the " + when + Seen());
    int asked = 0;
    InAnyPass([&] { asked = gNotesAsked; });
    if (answer != way.answer || asked > 1)
        return Failed(name + ": the " + when + " answered it with \"" + answer + "\", not \"" + way.answer + "\"" + Seen());
    return TryOutcome::held;
}

// Closes what a try left open (a window not answered, a pop-up) and what the way opened around it,
// until the program has taken everything queued before now and is back in its main loop.
void CloseWhatIsLeft(int mainWindow, const OpeningWay& way) {
    AskUntil([] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        return !QApplication::activePopupWidget() && !qobject_cast<QDialog*>(QApplication::activeModalWidget());
    });
    if (way.after) way.after();
    int settled = 0;
    InAnyPass([&] { settled = gSettled; });
    gui::PostEvent(EVENT_SETTLE, mainWindow, 0);
    if (!AskUntil([&] { return gSettled > settled && gAskDepth == 0; }))
        ADD_FAILURE() << way.name << ": the program did not come back to its main loop" << Seen();
}

}  // namespace

void RunOpeningWaysChild(const std::string& child, bool underMetacity) {
    std::vector<std::string> windowManager;
    if (underMetacity) windowManager = {"metacity", "--sm-disable", "--no-composite"};
    RunChildUnderWindowManager(child, "ORVANE_OPENED_WM", windowManager, kWaitBoundMs * 24);
}

void AskForNote() {
    ++gNotesAsked;
    ++gAskDepth;
    std::string answer;
    const bool given = gui::InputRequesterAnswered("Notiz", "Notiz zum Vorgang:", "", answer);
    if (!gNoteAnswered) gNoteAnswer = given ? answer : "(abgebrochen)";
    gNoteAnswered = true;
    --gAskDepth;
}

bool NoteAnswered(std::string& answer) {
    answer = gNoteAnswer;
    return gNoteAnswered;
}

std::string WindowManagerNamed(const char* variable) {
    const char* named = std::getenv(variable);
    return named && *named ? named : "none";
}

void RunOpeningWays(const std::vector<OpeningWay>& ways, int mainWindow, const std::string& windowManager,
                    const std::function<void(int kind)>& onEvent) {
    RunProgramWithUser(
        [&](int kind) {
            if (kind == EVENT_SETTLE) ++gSettled;
            else onEvent(kind);
        },
        [&] {
            XUser user;
            OtherClient clock("", 0, 0, 10, 10);   // never mapped: its property changes read the X server's clock
            if (!user.Usable() || !clock.Window()) {
                ADD_FAILURE() << "no connection to the X server";
                return;
            }
            for (const OpeningWay& way : ways)
                MakeTries(way.name, windowManager, kTries, [&] {
                    const TryOutcome outcome = RunTry(user, clock, windowManager != "none", way);
                    CloseWhatIsLeft(mainWindow, way);
                    return outcome;
                }, [] {});
        });
}

std::string TabOnTo(XUser& user, int gadget) {
    constexpr int kMostTabs = 12;
    for (int tab = 0;; ++tab) {
        const QWidget* before = nullptr;
        bool there = false;
        InAnyPass([&] {
            const QWidget* target = gui::QtWidgetOfGadget(gadget);
            before = QApplication::focusWidget();
            there = target && before && (before == target || target->isAncestorOf(before));
        });
        if (there) return "";
        if (tab == kMostTabs)
            return std::to_string(kMostTabs) + " Tabs did not bring the focus to gadget " + std::to_string(gadget);
        user.Tap(XUser::kTab);
        user.Sync();
        if (!AskUntil([&] { return QApplication::focusWidget() != before; })) return "a Tab did not move the focus";
    }
}

OpeningWay KeyOnGadget(const std::string& name, int window, int field, int gadget, uint32_t key) {
    OpeningWay way;
    way.name = name;
    way.open = [=](XUser& user, OtherClient& clock, bool windowManager) {
        std::string problem = FieldFocusedByUser(user, clock, windowManager, window, field);
        if (problem.empty()) problem = TabOnTo(user, gadget);
        if (!problem.empty()) return problem;
        user.Tap(key);
        user.Sync();
        return std::string();
    };
    return way;
}
