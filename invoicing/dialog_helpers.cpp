/*
 * Reads whole numbers, formats decimals and shows hints for the dialogs, leaving windows, boxes
 * and number formatting to the shared helpers.
 */
#include "invoicing/dialog_helpers.h"

#include "core/helpers.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "platform/text/text.h"

int DialogParentWindow() {
    return DialogOwnerWindow();
}

void ShowHinweis(const std::string& text, int gadget) {
    gui::MessageRequester("Hinweis", text, gui::MB_OK | gui::MB_ICONINFORMATION);
    if (gui::IsGadget(gadget)) gui::SetActiveGadget(gadget);
}

int64_t LeadingWholeNumber(const std::string& text) {
    const std::string trimmed = TrimSpaces(text);
    // Stopping at nine digits keeps std::stoll in range: "19 %" gives 19, "-5" gives 0.
    size_t digits = 0;
    while (digits < trimmed.size() && digits < 9 && trimmed[digits] >= '0' && trimmed[digits] <= '9') ++digits;
    return digits == 0 ? 0 : std::stoll(trimmed.substr(0, digits));
}

std::string FormatDecimals(double value, int decimals) {
    return txt::FormatFixed(value, decimals);
}
