/*
 * Replaces the program's responder with a scripted queue for as long as the object lives. The
 * Expect functions append to the queue, and each requester shown takes the front entry, so
 * expectations must be stated in the order the requesters will come. A mismatch is reported
 * through Fail and answered with a default RequesterAnswer, so the program under test still gets a
 * reply.
 */
#include "scripted_responder.h"

#include <gtest/gtest.h>

#include <sstream>

ScriptedResponder::ScriptedResponder() {
    // The lambda holds this object's address, so the object must stay in place while installed.
    // Nested responders must end in reverse order, since each puts back the one it found.
    previous_ = gui::SetResponder([this](const gui::RequesterCall& call) { return Answer(call); });
}

ScriptedResponder::~ScriptedResponder() {
    gui::SetResponder(previous_);
    // A custom reporter is still called here, so whatever it captures must outlive this object.
    for (const Expected& e : expected_)
        Fail("Requester expected but not shown: \"" + e.title + "\" / \"" + e.textPart + "\"");
}

void ScriptedResponder::Fail(const std::string& message) {
    if (fail_)
        fail_(message);
    else
        ADD_FAILURE() << message;
}

ScriptedResponder& ScriptedResponder::Expect(int kind, const std::string& title, const std::string& textPart,
                                             const gui::RequesterAnswer& answer, int flags) {
    expected_.push_back({kind, title, textPart, flags, answer});
    return *this;
}

ScriptedResponder& ScriptedResponder::ExpectMessage(const std::string& title, const std::string& textPart,
                                                    int button, int flags) {
    gui::RequesterAnswer a;
    a.button = button;
    return Expect(gui::REQ_MESSAGE, title, textPart, a, flags);
}

// An empty text means cancel. To script OK with an empty text, call Expect with an answer of its
// own.
static gui::RequesterAnswer TextAnswer(const std::string& text) {
    gui::RequesterAnswer a;
    a.button = text.empty() ? gui::ID_CANCEL : gui::ID_OK;
    a.text = text;
    return a;
}

ScriptedResponder& ScriptedResponder::ExpectInput(const std::string& title, const std::string& answer) {
    return Expect(gui::REQ_INPUT, title, "", TextAnswer(answer));
}
ScriptedResponder& ScriptedResponder::ExpectOpenFile(const std::string& title, const std::string& answer) {
    return Expect(gui::REQ_OPEN_FILE, title, "", TextAnswer(answer));
}
ScriptedResponder& ScriptedResponder::ExpectSaveFile(const std::string& title, const std::string& answer) {
    return Expect(gui::REQ_SAVE_FILE, title, "", TextAnswer(answer));
}
ScriptedResponder& ScriptedResponder::ExpectPath(const std::string& title, const std::string& answer) {
    return Expect(gui::REQ_PATH, title, "", TextAnswer(answer));
}
// Any negative value cancels; 0 is a colour and goes with OK. The title stays empty because Answer
// doesn't compare it for this kind.
ScriptedResponder& ScriptedResponder::ExpectColor(int64_t answer) {
    gui::RequesterAnswer a;
    a.colour = answer;
    a.button = answer < 0 ? gui::ID_CANCEL : gui::ID_OK;
    return Expect(gui::REQ_COLOR, "", "", a);
}

gui::RequesterAnswer ScriptedResponder::Answer(const gui::RequesterCall& call) {
    // Recorded before any check, so Calls() also holds the requesters that failed.
    calls_.push_back(call);
    if (expected_.empty()) {
        Fail("Unexpected requester: \"" + call.title + "\" / \"" + call.text + "\"");
        return gui::RequesterAnswer{};
    }
    // The entry is used up even if it doesn't fit: with A and B expected, a wrong first requester
    // costs A, and B still matches the second.
    Expected e = expected_.front();
    expected_.pop_front();
    bool fits = e.kind == call.kind && (e.kind == gui::REQ_COLOR || e.title == call.title) &&
                (e.textPart.empty() || call.text.find(e.textPart) != std::string::npos) &&
                (e.flags < 0 || e.flags == call.flags);
    if (!fits) {
        std::ostringstream message;
        message << "Requester differs from the expected one.\n  expected: kind " << e.kind << " \"" << e.title
                << "\" containing \"" << e.textPart << "\" flags " << e.flags << "\n  shown:    kind " << call.kind
                << " \"" << call.title << "\" / \"" << call.text << "\" flags " << call.flags;
        Fail(message.str());
        return gui::RequesterAnswer{};
    }
    return e.answer;
}
