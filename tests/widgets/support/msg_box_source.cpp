// Hands the message boxes of widgets/ to the modal guard of every test program from this layer up.
#include <string>

#include "modal_guard.h"
#include "platform/gui/gui_core.h"
#include "widgets/msg_box.h"

namespace {

int MsgBoxInFront(std::string& title, std::string& text) {
    if (gMsgBoxList.empty()) return -1;
    const MsgBoxData& box = gMsgBoxList.back();
    const int window = static_cast<int>(box.window);
    if (!gui::IsWindow(window)) return -1;
    title = box.title;
    text = box.text;
    return window;
}

const bool gSourceSet = (SetMessageBoxSource(MsgBoxInFront), true);

}  // namespace
