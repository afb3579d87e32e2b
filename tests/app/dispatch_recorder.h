// Records the calls that the main window's dispatch makes through its hook tables as texts such as
// "EditRechnung(7, 0, 0)", and sends it synthetic gadget and menu events.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/object_numbers.h"
#include "invoicing/invoicing.h"
#include "platform/gui/gui.h"

inline std::vector<std::string> gCalls;

inline std::string CallArg(int64_t value) { return std::to_string(value); }
inline std::string CallArg(const std::string& text) { return "\"" + text + "\""; }
template <class T>
std::string CallArg(const std::vector<T>&) { return "list"; }
inline std::string CallArg(EingangsrechnungData* record) { return record ? "record " + std::to_string(record->ID) : "null"; }

template <class... A>
std::string CallArgs(const A&... args) {
    std::string text;
    ((text += (text.empty() ? "" : ", ") + CallArg(args)), ...);
    return text;
}

// Replaces the hook by a recorder that returns result.
template <class R, class... A>
void Record(std::function<R(A...)>& hook, const std::string& name, R result = R{}) {
    hook = [name, result](A... args) -> R {
        gCalls.push_back(name + "(" + CallArgs(args...) + ")");
        return result;
    };
}

// Takes the posted event off the queue (bound handlers run, as in the main loop); window
// activation and similar events that arrive before it are passed over.
inline void TakeEvent(const gui::Event& posted) {
    for (int i = 0; i < 50; ++i) {
        const int got = gui::WaitWindowEvent(2000);
        const gui::Event& ev = gui::CurrentEvent();
        if (got == posted.kind && ev.gadget == posted.gadget && ev.type == posted.type && ev.menuItem == posted.menuItem)
            return;
        ASSERT_NE(got, gui::EVENT_NONE) << "the posted event did not arrive";
    }
    FAIL() << "the posted event did not arrive";
}

inline void SendGadget(int gadget, int type, int mouseX = 0, int mouseY = 0) {
    gui::Event ev;
    ev.kind = gui::EVENT_GADGET;
    ev.window = WIN_MAIN;
    ev.gadget = gadget;
    ev.type = type;
    ev.mouseX = mouseX;
    ev.mouseY = mouseY;
    gui::PostEventFull(ev);
    TakeEvent(ev);
}

inline void SendMenu(int item) {
    gui::Event ev;
    ev.kind = gui::EVENT_MENU;
    ev.window = WIN_MAIN;
    ev.menuItem = item;
    gui::PostEventFull(ev);
    TakeEvent(ev);
}

// A list with one row per item data; row -1 selects none.
inline void MakeList(int gadget, const std::vector<int64_t>& itemData, int selectedRow) {
    gui::ListIconGadget(gadget, 0, 0, 300, 100, "", 26, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetColumn(gadget, 1, "Name", 100);
    for (size_t i = 0; i < itemData.size(); ++i) {
        gui::AddGadgetItem(gadget, -1, "\nRow " + std::to_string(i));
        gui::SetGadgetItemData(gadget, (int)i, itemData[i]);
    }
    gui::SetGadgetState(gadget, selectedRow);
}
