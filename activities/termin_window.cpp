#include "activities/termin_window.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "platform/gui/gui_gadgets.h"

int FillTimeCombo(int gadget, const std::string& timeText) {
    gui::ClearGadgetItems(gadget);
    for (int64_t half = 0; half < 48; ++half) {
        const int64_t hhmm = half / 2 * 100 + half % 2 * 30;
        const std::string text = TimeChoiceText(hhmm);
        const int item = gui::AddGadgetItem(gadget, -1, text);
        gui::SetGadgetItemData(gadget, item, hhmm);
        if (!timeText.empty() && text == timeText && gui::GetGadgetState(gadget) < 0) gui::SetGadgetState(gadget, item);
    }
    return 0;
}

std::string TimeChoiceText(int64_t hhmm) {
    if (hhmm < 0 || hhmm / 100 > 23 || hhmm % 100 > 59) return "";
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hhmm / 100), static_cast<int>(hhmm % 100));
    return text;
}

int64_t GetTimeChoice(int gadget) {
    const int64_t item = gui::GetGadgetState(gadget);
    return item < 0 ? -1 : gui::GetGadgetItemData(gadget, static_cast<int>(item));
}

int EditTermin(int64_t, int64_t, std::vector<TerminData>&) { return 0; }
