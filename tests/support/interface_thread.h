// A test's user thread asks the interface thread (where the program and Qt run) what it sees, as a
// person looks at the screen: in the interface thread's next pass of the toolkit's events, also one
// inside a dialog's loop or in the middle of the program's own work.
#pragma once

#include <functional>

// Runs work there in its next pass; false when it had not ended within 10 s: not begun by then, it
// never runs; begun, it is waited for to its end (it may use the caller's locals).
bool InAnyPass(const std::function<void()>& work);

// Asks through ask until the state holds, at most 10 s; false when it never did.
bool AskUntil(const std::function<bool()>& state, bool (*ask)(const std::function<void()>&) = InAnyPass);
