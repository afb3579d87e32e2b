// The toolkit layer in one include.
#pragma once

#include <functional>

#include "platform/clock/clock.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"

namespace gui {

// Hands work on for later, to run once the program lets Qt work again (it waits, or a pass of its own
// work lets Qt run), as a zero timer or a queued call would. The work is still that of the user's input
// the program acts on now: it runs for that input while the user has pressed nothing since (once he
// has, it is the program's own), what it queues and hands on carries it in turn, and the keys typed
// after the input wait for it as for the rest of that input's work. Qt's own calls carry no input, so
// the program hands work on only through this. Interface thread only; false, reported, when the work
// could not be handed on.
bool HandOn(std::function<void()> work);

}  // namespace gui
