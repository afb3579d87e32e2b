// Answers requesters in tests: each expected requester is stated with its kind, title, a part of its
// text and the answer. A requester that was not expected, or one that differs, fails the test.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/gui_requester.h"

class ScriptedResponder {
public:
    ScriptedResponder();
    ~ScriptedResponder();   // restores the previous responder; expectations left over fail the test
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    // textPart: a part of the requester's text ("" matches any text).
    ScriptedResponder& ExpectMessage(const std::string& title, const std::string& textPart, int button,
                                     int flags = -1);
    ScriptedResponder& ExpectInput(const std::string& title, const std::string& answer);
    ScriptedResponder& ExpectOpenFile(const std::string& title, const std::string& answer);
    ScriptedResponder& ExpectSaveFile(const std::string& title, const std::string& answer);
    ScriptedResponder& ExpectPath(const std::string& title, const std::string& answer);
    ScriptedResponder& ExpectColor(int64_t answer);
    ScriptedResponder& Expect(int kind, const std::string& title, const std::string& textPart,
                              const gui::RequesterAnswer& answer, int flags = -1);

    // Where failures go; by default they fail the running test. Tests of the responder itself record them.
    void SetFailureReporter(std::function<void(const std::string&)> reporter) { fail_ = std::move(reporter); }

    const std::vector<gui::RequesterCall>& Calls() const { return calls_; }
    size_t Pending() const { return expected_.size(); }

private:
    struct Expected {
        int kind;
        std::string title;
        std::string textPart;
        int flags;
        gui::RequesterAnswer answer;
    };
    gui::RequesterAnswer Answer(const gui::RequesterCall& call);
    void Fail(const std::string& message);
    std::deque<Expected> expected_;
    std::vector<gui::RequesterCall> calls_;
    gui::Responder previous_;
    std::function<void(const std::string&)> fail_;
};
