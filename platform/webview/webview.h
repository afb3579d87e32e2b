// An HTML page (our editor page) in a rectangle of a numbered window, with blocking calls to run a
// script in it. One view per window. The engine runs without a stored profile, follows no link away
// from its page, opens no window and has no bridge into the program. Every wait lets the toolkit work
// but takes no event off the program's queue; it ends with its result, after its time limit, or as
// soon as the caller's stop check says so. No Qt type appears here.
#pragma once

#include <functional>
#include <string>

namespace webview {

// Asked again and again while a call waits; true ends the wait at once.
using StopCheck = std::function<bool()>;

// Creates the view in the window at the rectangle (client pixels) and loads the local page file. Waits
// until the page has loaded. "" on success; otherwise the reason, and no view is left.
std::string OpenView(int window, int x, int y, int width, int height, const std::string& pageFile, int timeoutMs,
                     const StopCheck& stop);
bool HasView(int window);
void SetViewBounds(int window, int x, int y, int width, int height);
// The view's rectangle in the window (for layout checks); false without a view.
bool ViewBounds(int window, int& x, int& y, int& width, int& height);
void CloseView(int window);

enum ScriptStatus : int {
    SCRIPT_DONE = 0,
    SCRIPT_NO_VIEW,     // no view in that window
    SCRIPT_NOT_READY,   // the page never reported ready within the time limit
    SCRIPT_TIMEOUT,     // the script gave no result within the time limit
    SCRIPT_STOPPED,     // the stop check ended the wait
};

// How many times the view's page refused to leave its own page.
int RefusedNavigations(int window);

// Waits until the page reports ready (its global orvaneEditorReady is true), then runs the script and
// waits for its result. resultJson: the result as JSON text ("null" for none). One time limit covers
// both waits.
int RunScript(int window, const std::string& script, std::string& resultJson, int timeoutMs, const StopCheck& stop);

// The string value of a JSON text whose root is a string; "" (ok false) for any other text.
std::string ParseJsonString(const std::string& json, bool* ok = nullptr);
// The text as a JavaScript/JSON string literal, quotes included; safe to paste into a script.
std::string JsonStringLiteral(const std::string& text);

}  // namespace webview
