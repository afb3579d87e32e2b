// Driving the HTML view of received mail in tests and benches: a text shown and laid out, the page's
// own state read back, a link clicked as a user does.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/gui_gadgets.h"

// Sets the text with its parts and waits, with the shared bound, until it is laid out.
bool ShowInHtmlView(int gadget, const std::string& html, std::vector<gui::HtmlPart> parts = {});
// Waits until the last text set is laid out.
bool WaitHtmlViewShown(int gadget);
// The script's result as text, read beside the page ("" and a failed test when none comes).
std::string ReadHtmlView(int gadget, const std::string& script);
// Waits until the script gives the wanted text; fails the test with the last answer otherwise.
bool HtmlViewReadsAs(int gadget, const std::string& script, const std::string& wanted);
// Presses and releases the left button on the element with that id, as a user does.
bool ClickHtmlElement(int gadget, const std::string& elementId);
