/*
 * Helpers that scale sizes by one stored DPI pair, mix colours, and turn field text into numbers
 * and back.
 */
#include "dategadgets/gadget_common.h"

#include <atomic>
#include <cmath>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"

namespace {
std::atomic<int> gDpiX{96};
std::atomic<int> gDpiY{96};
}  // namespace

void DateGadgets_SetDpi(int dpiX, int dpiY) {
    // Zero or a negative value falls back to 96, so the factors stay above 0.
    gDpiX = dpiX > 0 ? dpiX : 96;
    gDpiY = dpiY > 0 ? dpiY : 96;
}
int DateGadgets_DpiX() { return gDpiX; }
int DateGadgets_DpiY() { return gDpiY; }

double DateGadgetsFactorX() { return gDpiX / 96.0; }
double DateGadgetsFactorY() { return gDpiY / 96.0; }

int64_t DateGadgets_Scale(double value, int dpi) { return std::llround(value * dpi / 96.0); }

int64_t DateGadgets_BlendColor(int64_t a, int64_t b, double percent) {
    const float f = (float)(percent / 100.0);
    // f weighs the first colour: 25 percent of 200 with 100 gives 125.
    auto mix = [f](int x, int y) { return (int)std::lround(x * f + y * (1.0f - f)); };
    return gui::RGB(mix(gui::Red(a), gui::Red(b)), mix(gui::Green(a), gui::Green(b)), mix(gui::Blue(a), gui::Blue(b)));
}

int64_t DateGadgets_LeadingNumber(const std::string& text) {
    int64_t n = 0;
    for (char c : text) {
        // Stops at the first non-digit: "07" gives 7, "" gives 0.
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string DateGadgets_ZeroPadded(int64_t value, size_t width) {
    // Longer values are never cut: 2024 at width 2 stays "2024".
    std::string s = std::to_string(value);
    while (s.size() < width) s.insert(s.begin(), '0');
    return s;
}

int64_t DateGadgets_DefaultFont() {
    static int64_t font = 0;
    // Loads again if the earlier load failed or the font was freed since.
    if (font <= 0 || !gui::IsFont((int)font)) font = gui::LoadFont(gui::ANY, "DejaVu Sans", 8);
    return font;
}
