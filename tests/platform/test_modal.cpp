// The modal window loop and the list chooser built on it, driven as the program's dialogs are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "modal_steps.h"

namespace {

constexpr int WIN_DIALOG = 910;
constexpr int WIN_OTHER = 911;
constexpr int GAD_LIST = 920, GAD_TAKE = 921, GAD_CANCEL = 922, GAD_SEARCH = 923, GAD_BUTTON = 924;

void CloseAll() {
    for (int window : {WIN_DIALOG, WIN_OTHER})
        if (gui::IsWindow(window)) gui::CloseWindow(window);
}

// A chooser window with three rows whose item data are 10, 20 and 30.
void OpenChooser() {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ListIconGadget(GAD_LIST, 5, 5, 290, 150, "Name", 200, gui::LI_FULL_ROW_SELECT);
    for (int i = 1; i <= 3; ++i) gui::SetGadgetItemData(GAD_LIST, gui::AddGadgetItem(GAD_LIST, -1, "Zeile"), i * 10);
    gui::StringGadget(GAD_SEARCH, 5, 160, 100, 20, "");
    gui::ButtonGadget(GAD_TAKE, 110, 160, 80, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CANCEL, 200, 160, 80, 25, "Abbrechen");
}

gui::ListChooser Chooser() {
    return {.window = WIN_DIALOG, .list = GAD_LIST, .takeButton = GAD_TAKE, .cancelButton = GAD_CANCEL};
}

Step Act(std::function<void()> action) { return InWindow(WIN_DIALOG, "Wahl", 1, std::move(action)); }

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override { responder_ = gui::SetResponder(gui::Responder()); }
    void TearDown() override {
        gui::SetResponder(responder_);
        gui::SetModalHotKeyHandler(nullptr);
        CloseAll();
    }
    gui::Responder responder_;
};

TEST_F(ModalTest, LoopHandsOnTheWindowsGadgetsUntilTheHandlerStops) {
    gui::OpenWindow(WIN_OTHER, 10, 10, 100, 100, "Andere", gui::WF_TITLEBAR);
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    std::vector<int> seen;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(WIN_DIALOG, [&](int event) {
                seen.push_back(event == gui::EVENT_GADGET ? gui::EventGadget() : -event);
                return seen.size() < 2;
            });
        },
        {Act([] {
             gui::PostEvent(gui::EVENT_GADGET, WIN_OTHER, GAD_BUTTON, gui::ET_LEFT_CLICK);   // not its window
             gui::PostEvent(gui::EVENT_MENU, WIN_DIALOG, 5);                                 // not asked for
             ClickGadget(WIN_DIALOG, GAD_BUTTON);
         }),
         Act([] { ClickGadget(WIN_DIALOG, GAD_BUTTON); })},
        CloseAll);
    EXPECT_EQ(seen, (std::vector<int>{GAD_BUTTON, GAD_BUTTON}));
}

TEST_F(ModalTest, CloseBoxEndsTheLoopAndOtherEventsArriveWhenAskedFor) {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    std::vector<int> seen;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(
                WIN_DIALOG,
                [&](int event) {
                    if (event == gui::EVENT_MENU) seen.push_back(gui::EventMenu());
                    return true;
                },
                gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS);
        },
        {Act([] { gui::PostEvent(gui::EVENT_MENU, WIN_DIALOG, 7); }), Act([] { CloseBox(WIN_DIALOG); })}, CloseAll);
    EXPECT_EQ(seen, std::vector<int>{7});
}

TEST_F(ModalTest, HotKeysGoToTheHandlerOnlyWhenAskedForAndTheLoopGoesOn) {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    std::vector<int> handled;
    gui::SetModalHotKeyHandler([&](int hotKey) { handled.push_back(hotKey); });
    for (unsigned events : {unsigned{gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS}, unsigned{gui::MODAL_GADGETS}}) {
        SCOPED_TRACE(events);
        handled.clear();
        std::vector<int> seen;
        DriveModalSteps(
            [&] {
                gui::RunModalWindow(WIN_DIALOG, [&](int event) {
                    seen.push_back(event);
                    return false;
                }, events);
            },
            {Act([] {
                gui::PostEvent(gui::EVENT_HOTKEY, -1, 3);
                ClickGadget(WIN_DIALOG, GAD_BUTTON);
            })},
            CloseAll);
        EXPECT_EQ(seen, std::vector<int>{gui::EVENT_GADGET});
        EXPECT_EQ(handled, events & gui::MODAL_HOT_KEYS ? std::vector<int>{3} : std::vector<int>{});
    }
}

TEST_F(ModalTest, AfterEachWaitRunsOnEveryWaitOnceTheEventIsDealtWithAndCanEndTheLoop) {
    gui::OpenWindow(WIN_DIALOG, 10, 10, 300, 200, "Wahl", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::ButtonGadget(GAD_BUTTON, 5, 5, 80, 25, "Knopf");
    std::vector<int> log;   // -kind: the handler had it; kind: afterEachWait had it
    int timeouts = 0;
    bool stop = false;
    DriveModalSteps(
        [&] {
            gui::RunModalWindow(
                WIN_DIALOG,
                [&](int event) {
                    log.push_back(-event);
                    return true;
                },
                gui::MODAL_GADGETS, [&](int event) {
                    if (event == gui::EVENT_NONE) ++timeouts;
                    else log.push_back(event);
                    return !stop;
                });
        },
        {Act([] {
             gui::PostEvent(gui::EVENT_MENU, -1, 5);   // window-less: not for the handler
             ClickGadget(WIN_DIALOG, GAD_BUTTON);
         }),
         Act([&] { stop = true; })},
        CloseAll);
    EXPECT_EQ(log, (std::vector<int>{gui::EVENT_MENU, -gui::EVENT_GADGET, gui::EVENT_GADGET}));
    EXPECT_GT(timeouts, 0);
    EXPECT_TRUE(gui::IsWindow(WIN_DIALOG)) << "the loop ended without the close box";
}

TEST_F(ModalTest, ChooserGivesTheTakenRowOrThePreselectedID) {
    struct Case {
        const char* name;
        std::function<void()> action;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {"take button", [] { gui::SetGadgetState(GAD_LIST, 1); ClickGadget(WIN_DIALOG, GAD_TAKE); }, 20},
        {"double click", [] { gui::SetGadgetState(GAD_LIST, 2); ClickGadget(WIN_DIALOG, GAD_LIST, gui::ET_LEFT_DOUBLE_CLICK); }, 30},
        {"cancel", [] { gui::SetGadgetState(GAD_LIST, 1); ClickGadget(WIN_DIALOG, GAD_CANCEL); }, 99},
        {"close box", [] { gui::SetGadgetState(GAD_LIST, 1); CloseBox(WIN_DIALOG); }, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenChooser();
        int64_t result = 0;
        DriveModalSteps([&] { result = gui::RunListChooser(Chooser(), 99); }, {Act(c.action)}, CloseAll);
        EXPECT_EQ(result, c.expected);
        CloseAll();
    }
}

TEST_F(ModalTest, ChooserWithoutRowHintsAndWaitsSearchRefillsAndDoubleClickCanBeOff) {
    OpenChooser();
    std::vector<std::string> hints;
    gui::SetResponder([&](const gui::RequesterCall& call) {
        hints.push_back(call.text);
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
    int refills = 0;
    gui::ListChooser chooser = Chooser();
    chooser.search = GAD_SEARCH;
    chooser.refill = [&] { ++refills; };
    chooser.takeOnDoubleClick = false;
    chooser.noRowHint = "Bitte wählen Sie eine Zeile aus!";
    int64_t result = 0;
    DriveModalSteps([&] { result = gui::RunListChooser(chooser, 5); },
                    {Act([] { gui::SetGadgetState(GAD_LIST, -1); ClickGadget(WIN_DIALOG, GAD_TAKE); }),
                     Act([] {
                         ClickGadget(WIN_DIALOG, GAD_SEARCH, gui::ET_CHANGE);
                         ClickGadget(WIN_DIALOG, GAD_SEARCH, gui::ET_FOCUS);   // not a change
                     }),
                     Act([] { gui::SetGadgetState(GAD_LIST, 0); ClickGadget(WIN_DIALOG, GAD_LIST, gui::ET_LEFT_DOUBLE_CLICK); }),
                     Act([] { ClickGadget(WIN_DIALOG, GAD_TAKE); })},
                    CloseAll);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(hints, std::vector<std::string>{"Bitte wählen Sie eine Zeile aus!"});
    EXPECT_EQ(refills, 1);
}

}  // namespace
