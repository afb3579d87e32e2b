// What the calendar, the date picker and the time gadget share: the DPI factor, colour blending and
// the system colours they start from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The desktop's dots per inch in x and y; 96 unless set. The toolkit layer already works in
// device-independent pixels, so the program leaves it at 96; tests set other values.
void DateGadgets_SetDpi(int dpiX, int dpiY);
int DateGadgets_DpiX();
int DateGadgets_DpiY();
// dpi / 96: turns pixels back into toolkit units.
double DateGadgetsFactorX();
double DateGadgetsFactorY();
// value × dpi / 96, rounded half away from zero.
int64_t DateGadgets_Scale(double value, int dpi);
// The mix of percent of colour a with the rest of colour b, each channel rounded.
int64_t DateGadgets_BlendColor(int64_t a, int64_t b, double percent);

// The number a text begins with (0 when it begins with no digit), as typed fields are read.
int64_t DateGadgets_LeadingNumber(const std::string& text);
// The value in decimal, padded on the left with "0" to width characters.
std::string DateGadgets_ZeroPadded(int64_t value, size_t width);

// The gadgets' default font, DejaVu Sans 8 (the program's default face and size), loaded once.
int64_t DateGadgets_DefaultFont();

enum SystemColorKind : int {
    SYSCOLOR_WINDOW,          // inside of input fields
    SYSCOLOR_WINDOW_FRAME,
    SYSCOLOR_MENU_HIGHLIGHT,
    SYSCOLOR_WINDOW_TEXT,
    SYSCOLOR_MENU,
    SYSCOLOR_ACTIVE_BORDER,
};
int64_t DateGadgets_SystemColor(int kind);
