/*
 * Turns gadget, window and image numbers into their Qt objects through the internal layer, and
 * passes simulated drops on to it.
 */
#include "platform/gui/gui_qt.h"

#include "platform/gui/gui_internal.h"

namespace gui {

QWidget* QtWidgetOfGadget(int gadget) {
    internal::GadgetImpl* impl = internal::PeekGadget(gadget);
    // The lookup can come back null, so it is tested before widget() is called.
    return impl ? impl->widget() : nullptr;
}

QWidget* QtWidgetOfWindow(int window) { return internal::WindowWidget(window); }

const QImage* QtImageOf(int image) { return internal::ImageOf(image); }

int DropOnGadgetAsUser(int gadget, int format, const std::string& payload, int privateType, int actions,
                       int proposedAction, int x, int y) {
    return internal::SimulateDrop(gadget, format, payload, privateType, actions, proposedAction, x, y);
}

}  // namespace gui
