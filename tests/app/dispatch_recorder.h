// Records the calls that the main window makes through the subsystems' seams as texts such as
// "EditRechnung(7, 0, 0)", and sends it synthetic gadget and menu events.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "app/app_operations.h"
#include "archive/archive.h"
#include "core/core.h"
#include "core/numbers/windows.h"
#include "gui_wait.h"
#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"
#include "users/settings_windows.h"
#include "windows/windows.h"

inline std::vector<std::string> gCalls;
// What a recorded operation returns, by name; an operation without an entry returns its type's zero.
inline std::map<std::string, std::any> gCallResults;

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
std::string CallArg(const T& value) {
    if constexpr (std::is_integral_v<T>) return std::to_string(value);
    else if constexpr (std::is_same_v<T, std::string>) return "\"" + value + "\"";
    else if constexpr (IsVector<T>::value) return "list";
    else if constexpr (std::is_same_v<T, EingangsrechnungData*>) return value ? "record " + std::to_string(value->ID) : "null";
    else if constexpr (std::is_same_v<T, LetterPresets>)
        return "Adr " + std::to_string(value.adresseID) + " Proj " + std::to_string(value.projektID) + " Ang " +
               std::to_string(value.angebotID) + " Re " + std::to_string(value.rechnungID) + " Mahn " +
               std::to_string(value.mahnungID);
    else return "?";
}

template <class... A>
std::string CallArgs(const A&... args) {
    std::string text;
    ((text += (text.empty() ? "" : ", ") + CallArg(args)), ...);
    return text;
}

template <class R>
R RecordedResult(const char* name) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (requires { typename R::element_type; }) {
        return std::make_unique<typename R::element_type>();
    } else {
        const auto found = gCallResults.find(name);
        return found == gCallResults.end() ? R{} : std::any_cast<R>(found->second);
    }
}

#define ORVANE_RECORD_OPERATION(ret, name, params)                         \
    ops.name = [](auto... args) -> ret {                                   \
        gCalls.push_back(std::string(#name) + "(" + CallArgs(args...) + ")"); \
        return RecordedResult<ret>(#name);                                 \
    };

#define ORVANE_RECORD_LIST(LIST) LIST(ORVANE_RECORD_OPERATION, ORVANE_NOT_IN_SEAM)

// Every operation of the parts below in the main window's table is recorded; the main window's own
// loop and dispatch stay.
inline void RecordSubsystems() {
    gCalls.clear();
    gCallResults.clear();
    auto& ops = gDispatch;
    ORVANE_RECORD_LIST(ACTIVITIES_OPERATIONS)
    ORVANE_RECORD_LIST(ADDRESSES_OPERATIONS)
    ORVANE_RECORD_LIST(ARCHIVE_OPERATIONS)
    ORVANE_RECORD_LIST(CORE_OPERATIONS)
    ORVANE_RECORD_LIST(INVOICING_OPERATIONS)
    ORVANE_RECORD_LIST(LETTERS_OPERATIONS)
    ORVANE_RECORD_LIST(MAIL_OPERATIONS)
    ORVANE_RECORD_LIST(USERS_OPERATIONS)
    ORVANE_RECORD_LIST(WINDOWS_OPERATIONS)
}

// The real operations again, the main window's own included.
inline void RestoreSubsystems() {
    gDispatch = kDispatch;
    gCallResults.clear();
}

#define ORVANE_RESTORE_OPERATION(ret, name, params) gDispatch.name = kDispatch.name;
// Only the main window's own operations real again; the rest stays as it is.
inline void RestoreMainWindowOperations() { APP_OPERATIONS(ORVANE_RESTORE_OPERATION, ORVANE_NOT_IN_SEAM) }

// Takes the posted event off the queue (bound handlers run, as in the main loop); window
// activation and similar events that arrive before it are passed over.
inline void TakeEvent(const gui::Event& posted) {
    WaitForEvent("the posted event", [&](int got) {
        const gui::Event& ev = gui::CurrentEvent();
        return got == posted.kind && ev.gadget == posted.gadget && ev.type == posted.type && ev.menuItem == posted.menuItem;
    });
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
        gui::AddGadgetRow(gadget, -1, {"", "Row " + std::to_string(i)});
        gui::SetGadgetItemData(gadget, (int)i, itemData[i]);
    }
    gui::SetGadgetState(gadget, selectedRow);
}
