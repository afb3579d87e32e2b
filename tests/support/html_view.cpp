/*
 * Drives an HTML gadget by running scripts in its page and waiting, with the interface still
 * working, for what they answer. ReadHtmlView is the base: HtmlViewReadsAs repeats it until the
 * answer fits, and ClickHtmlElement uses it to find where to send the mouse. The content must be
 * laid out first, or the positions read for a click may not hold.
 */
#include "html_view.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QWidget>

#include <charconv>
#include <memory>
#include <optional>
#include <utility>

#include "gui_input.h"
#include "gui_wait.h"
#include "platform/gui/gui_qt.h"

bool WaitHtmlViewShown(int gadget) {
    return WaitUntil("the mail laid out", [gadget] { return gui::HtmlViewShown(gadget); });
}

bool ShowInHtmlView(int gadget, const std::string& html, std::vector<gui::HtmlPart> parts) {
    gui::SetHtmlGadgetContent(gadget, html, std::move(parts));
    return WaitHtmlViewShown(gadget);
}

std::string ReadHtmlView(int gadget, const std::string& script) {
    // Shared with the callback, so an answer that arrives after the wait has given up still has
    // somewhere to go.
    auto result = std::make_shared<std::optional<std::string>>();
    EXPECT_TRUE(gui::HtmlViewRunScript(gadget, script, [result](const std::string& r) { *result = r; })) << script;
    EXPECT_TRUE(WaitUntil("the page's answer to " + script, [&] { return result->has_value(); }));
    return result->value_or("");
}

bool HtmlViewReadsAs(int gadget, const std::string& script, const std::string& wanted) {
    std::string last;
    // Each check runs the script afresh and waits for its answer, so last holds the newest one for
    // the failure message.
    const bool ok = WaitUntil(script + " == " + wanted, [&] { return (last = ReadHtmlView(gadget, script)) == wanted; });
    EXPECT_EQ(last, wanted) << script;
    return ok;
}

bool ClickHtmlElement(int gadget, const std::string& elementId) {
    // Aims 4 pixels in from the left edge, at half the height: a box at x 10, y 20 with height 18
    // gives "14 29".
    const std::string at = ReadHtmlView(gadget, "(() => { const r = document.getElementById('" + elementId +
                                                    "').getBoundingClientRect(); return Math.round(r.x + 4) + ' ' + "
                                                    "Math.round(r.y + r.height / 2); })()");
    int x = 0, y = 0;
    const char* end = at.data() + at.size();
    const auto [afterX, errorX] = std::from_chars(at.data(), end, x);
    // For "14 29" the first number ends at the space and the second is read from behind it; an
    // answer without that form counts as no element.
    const bool read = errorX == std::errc() && afterX < end && *afterX == ' ' &&
                      std::from_chars(afterX + 1, end, y).ec == std::errc();
    if (!read) {
        ADD_FAILURE() << "no element " << elementId << ": " << at;
        return false;
    }
    QWidget* view = gui::HtmlViewWidget(gadget);
    if (!view) {
        ADD_FAILURE() << "no engine in gadget " << gadget;
        return false;
    }
    // The engine takes its input on the widget it draws in.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    // The 700 ms before the press keep it from forming a double click with an earlier one.
    SendMouse(target, QPoint(x, y), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
    SendMouse(target, QPoint(x, y), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 10);
    return true;
}
