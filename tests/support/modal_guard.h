// Every test program runs its tests under this guard (test_main installs it): a window that asks the
// user something and that no test expects fails the running test at once, naming its title and text,
// and is answered or closed so that the test goes on instead of hanging.
// - A requester (message, input, file, folder, colour) that no ScriptedResponder expects is answered
//   as if closed.
// - A message box of widgets/msg_box while no ExpectMessageBoxes lives fails the test as it is shown,
//   before a step of the test could act in it, and is closed.
// - Any other modal window that stays in front for kModalStallMs with nobody acting is closed: since it
//   came in front, or since the test's driver last acted in it (TestActed), whichever is later. A step
//   of a test that drives a dialog waits kWaitBoundMs at most for its state; one left alone would wait
//   for ever.
// - A window run by a modal loop, or a requester, that blocks other windows of ours without naming
//   its owner to the window manager (the GUI layer's owner check) fails the running test: every
//   dialog that a test runs while another window is shown is checked so.
#pragma once

#include <string>

constexpr int kModalStallMs = 30000;

void InstallModalGuard();

// The message box in front, from the layer that has them (widgets/msg_box, above this support): its
// window, or -1 when none is open, with its title and text. Test programs of that layer and above
// set it (tests/widgets/support/).
using MessageBoxInFront = int (*)(std::string& title, std::string& text);
void SetMessageBoxSource(MessageBoxInFront source);
// Before the interface shuts down.
void RemoveModalGuard();
// The test's driver acted in the window in front (a step ran): that window is not left alone.
void TestActed();

// While one lives, message boxes are expected: the test drives them itself.
class ExpectMessageBoxes {
public:
    ExpectMessageBoxes();
    ~ExpectMessageBoxes();
    ExpectMessageBoxes(const ExpectMessageBoxes&) = delete;
    ExpectMessageBoxes& operator=(const ExpectMessageBoxes&) = delete;
};
