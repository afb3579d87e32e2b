// Small helpers of the incoming-invoice and quote dialogs.
#pragma once

#include <cstdint>
#include <string>

// The active window, else the main window when it is open, else -1 (no parent).
int DialogParentWindow();
// The box "Hinweis" with the text, then the focus on the gadget.
void ShowHinweis(const std::string& text, int gadget);
// The leading digits of the trimmed text as a number (at most nine), 0 when there are none.
int64_t LeadingWholeNumber(const std::string& text);
// The number with that many decimals and a point ("1.500").
std::string FormatDecimals(double value, int decimals);
