// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_OPENED_WM): a window the user opens with Space or Return on a
// canvas button of widgets/ (the colour gadget, the select gadget's button) takes the text typed into
// it at once. The canvas presses on Space's release and posts the click it stands for; the click's
// handler opens the input requester (the table of window_opened_by_user.h).
// A gtest program: its exit code and output are the parent test's result; each way prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "widgets/color_gadget.h"
#include "widgets/select_gadget.h"
#include "window_opened_by_user.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 1160, GAD_FIELD = 1161, GAD_COLOUR = 1162, GAD_SELECT = 1163;

// The select gadget opens nothing itself: its window's loop opens the chooser for a click on its button.
void OnEvent(int kind) {
    if (kind == gui::EVENT_GADGET && gui::EventGadget() == GAD_SELECT && gui::EventType() == gui::ET_LEFT_CLICK &&
        SelectGadget_IsButtonHit(GAD_SELECT))
        AskForNote();
}

// The user clicks into the field, Tabs to the canvas button and presses the key.
OpeningWay KeyOnCanvasButton(const std::string& name, int gadget, xcb_keysym_t key) {
    OpeningWay way = KeyOnGadget(name, WIN_MAIN, GAD_FIELD, gadget, key);
    way.text = "notiz42";
    way.answered = NoteAnswered;
    way.answer = way.text;
    return way;
}

TEST(CanvasButtonWindow, AWindowOpenedBySpaceOrReturnOnACanvasButtonTakesTheTextTypedAtOnce) {
    gui::OpenWindow(WIN_MAIN, 60, 60, 420, 200, "Termin", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    ColorGadget_Create(GAD_COLOUR, 10, 44, 60, 24, gui::RGB(255, 255, 255));
    // The colour requester's first focus is its colour well, where typed text does not arrive: the
    // click the gadget's keys post opens the input requester in its place.
    gui::UnbindGadgetEvent(GAD_COLOUR, gui::ET_LEFT_CLICK);
    gui::BindGadgetEvent(GAD_COLOUR, AskForNote, gui::ET_LEFT_CLICK);
    SelectGadget_Create(GAD_SELECT, 10, 80, 300, 24, "Kunde wählen");
    gui::SetActiveGadget(GAD_FIELD);
    const std::vector<OpeningWay> ways = {
        KeyOnCanvasButton("Space on the colour gadget", GAD_COLOUR, ' '),
        KeyOnCanvasButton("Return on the colour gadget", GAD_COLOUR, XUser::kReturn),
        KeyOnCanvasButton("Space on the select gadget", GAD_SELECT, ' '),
        KeyOnCanvasButton("Return on the select gadget", GAD_SELECT, XUser::kReturn),
    };
    RunOpeningWays(ways, WIN_MAIN, WindowManagerNamed("ORVANE_OPENED_WM"), OnEvent);
    SelectGadget_Free(GAD_SELECT);
    ColorGadget_Free(GAD_COLOUR);
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
