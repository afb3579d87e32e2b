// The table of the ways the user opens a window with one input, played on a real X server by the child
// test programs of each layer (the platform's gadgets, the canvas buttons of widgets/, the first
// start's path box): each way opens a dialog of Qt's own that the program runs (the input requester, a
// file dialog), the user types a text into it 300 ms after it has the focus, and Return. The window was
// asked for by that input, so the text arrives whole and Return presses its default button, and it
// tells the window manager a user time that is not 0; a window taken for the program's own would hand
// the keys of its first second to the window behind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class OtherClient;
class XUser;

struct OpeningWay {
    std::string name;
    // Brings the program to where the user gives the input (the user's own clicks and keys), and gives
    // it. What failed, or "".
    std::function<std::string(XUser& user, OtherClient& clock, bool windowManager)> open;
    std::string text;            // typed into the window: lower-case letters, digits, '.'
    bool replacesText = false;   // its field holds a text of the program's (a file name): Ctrl+A first
    // Interface thread: whether the window was answered, and with what.
    std::function<bool(std::string& answer)> answered;
    std::string answer;          // what the text and Return answer it with
    // After every try, held or not, on the user's thread: closes what the way opened around the window.
    std::function<void()> after;
};

// The parent test: runs the child program of the ways on an X server of its own, with no window
// manager or under metacity, and fails unless every try held.
void RunOpeningWaysChild(const std::string& child, bool underMetacity);

// Interface thread: the input requester that most ways open from their handler, counted; its answer.
void AskForNote();
bool NoteAnswered(std::string& answer);

// The name of the window manager the parent test started, from the variable it names it in.
std::string WindowManagerNamed(const char* variable);

// Runs the program's main loop with onEvent (every event it takes) while the user makes three tries
// of each way under the window manager, printing "name (windowManager): k of n" for each; fails the
// test for every try that failed, saying where the keys went. mainWindow: the window of that loop.
void RunOpeningWays(const std::vector<OpeningWay>& ways, int mainWindow, const std::string& windowManager,
                    const std::function<void(int kind)>& onEvent);

// The user Tabs on from where the focus is until the gadget holds it. What failed, or "".
std::string TabOnTo(XUser& user, int gadget);
// The way that presses the key (an X key symbol) on the gadget: the user clicks into the window's
// field, Tabs on to the gadget and presses the key there. The rest of the way is the caller's.
OpeningWay KeyOnGadget(const std::string& name, int window, int field, int gadget, uint32_t key);
