#include "core/helpers.h"

#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/numbers/windows.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "platform/text/text.h"

// Set again by InitApp; the values stand here too for code that runs before it.
int64_t gRowColors[2] = {gui::RGB(255, 255, 255), gui::RGB(245, 245, 255)};
std::string gMonthNames[13];

std::atomic<int> gIsDrawing{0};

int64_t TextToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, so that the lowest 64-bit value is reachable too.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (saturated) continue;
        if (value < (kMin + digit) / 10) {
            saturated = true;
            value = kMin;
            continue;
        }
        value = value * 10 - digit;
    }
    if (negative) return value;
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

std::string XmlAttributeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20) out += c;
            break;
        }
    }
    return out;
}

size_t CharCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

int SplitString(const std::string& text, std::vector<std::string>& list, const std::string& separator) {
    if (text.empty()) return 0;
    if (separator.empty()) {
        list.push_back(text);
        return 1;
    }
    size_t start = 0;
    for (size_t found = text.find(separator); found != std::string::npos; found = text.find(separator, start)) {
        list.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    list.push_back(text.substr(start));
    return 1;
}

void SelectItemByData(int gadget, int64_t value) {
    const int count = gui::CountGadgetItems(gadget);
    for (int item = 0; item < count; ++item) {
        if (gui::GetGadgetItemData(gadget, item) == value) {
            gui::SetGadgetState(gadget, item);
            return;
        }
    }
}

std::string GetTextById(const std::vector<IdTextEntry>& list, int64_t id) {
    std::string text;
    for (const IdTextEntry& entry : list)
        if (entry.id == id) text = entry.text;
    return text;
}

void FillItemsFromIdText(int gadget, const std::vector<IdTextEntry>& list) {
    if (!gui::IsGadget(gadget)) {
        gui::ReportMisuse("FillItemsFromIdText", "gadget " + std::to_string(gadget) + " does not exist");
        return;
    }
    gui::ClearGadgetItems(gadget);
    for (const IdTextEntry& entry : list) {
        const int item = gui::AddGadgetItem(gadget, -1, entry.text);
        gui::SetGadgetItemData(gadget, item, entry.id);
    }
}

int CreateSeparator(int number, int x, int y, int width, int height, int64_t colour) {
    const int gadget = gui::CanvasGadget(number, x, y, width, height);
    if (gadget == 0) return 0;
    if (gui::StartDrawing(gui::CanvasOutput(gadget))) {
        gIsDrawing = 1;
        gui::Box(0, 0, gui::OutputWidth(), gui::OutputHeight(), colour);
        gui::StopDrawing();
        gIsDrawing = 0;
    }
    return gadget;
}

void SetCueBanner(int gadget, const std::string& text) {
    gui::SetGadgetItemText(gadget, -1, text);
}

void GetListCellAtCursor(int gadget, PointData& cell) {
    int row = -1;
    int column = -1;
    gui::ListIconCellUnderCursor(gadget, row, column);
    cell.x = column;
    cell.y = row < 0 ? -1 : row;
}

void ScaleToWidth(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight, PointData& size) {
    size.x = targetWidth;
    if (sourceWidth <= 0) {
        size.y = 0;
        return;
    }
    const double ratio = (double)sourceHeight / (double)sourceWidth;
    // nearbyint rounds ties to even in the default rounding mode.
    const double height = std::nearbyint((double)targetWidth * ratio);
    size.y = height >= std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
             : height <= std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                              : (int32_t)height;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        size_t length = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            const size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            bool valid = i + need <= n;
            char32_t value = c & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
            for (size_t k = 1; valid && k < need; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) valid = false;
                else value = (value << 6) | (s[i + k] & 0x3F);
            }
            const char32_t lowest = need == 2 ? 0x80 : need == 3 ? 0x800 : 0x10000;
            if (valid && value >= lowest && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
                cp = value;
                length = need;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back((char16_t)(0xD800 + (cp >> 10)));
            out.push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back((char16_t)cp);
        }
        i += length;
    }
    return out;
}

MemoryBlock StringToMemory(const std::string& text) {
    const std::u16string wide = Utf8ToUtf16(text);
    MemoryBlock block(static_cast<char16_t*>(std::calloc(wide.size() + 1, sizeof(char16_t))));
    if (block) std::memcpy(block.get(), wide.data(), wide.size() * sizeof(char16_t));
    return block;
}

int IsPointInRect(const RectData& rect, int x, int y) {
    return rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom ? 1 : 0;
}

int CreateCaptionCanvas(int number, int x, int y, int width, int height, const std::string& text,
                        int64_t textColour) {
    // The background of the place the canvas goes to, as a plain text gadget there would show it.
    const int probe = gui::TextGadget(gui::ANY, x, y, 1, 1, "");
    if (probe == 0) return 0;
    const int64_t windowColour = gui::GetGadgetColor(probe, gui::COLOR_BACK);
    gui::FreeGadget(probe);

    const int gadget = gui::CanvasGadget(number, x, y, width, height);
    if (gadget == 0) return 0;
    if (gui::StartDrawing(gui::CanvasOutput(gadget))) {
        gIsDrawing = 1;
        const int w = gui::OutputWidth();
        const int h = gui::OutputHeight();
        gui::Box(0, 0, w, h, windowColour);
        gui::DrawingMode(gui::DM_GRADIENT);
        gui::FrontColor(gui::RGB(210, 210, 225));
        gui::BackColor(windowColour);
        gui::LinearGradient(10, 0, 10, height);
        gui::Box(0, 0, w, h, windowColour);
        gui::DrawingMode(gui::DM_TRANSPARENT);
        const int textX = width / 2 - gui::TextWidth(text) / 2;
        const int textY = height / 2 - gui::TextHeight(text) / 2 - 1;
        gui::DrawText(textX, textY, text, textColour);
        gui::StopDrawing();
        gIsDrawing = 0;
    }
    return gadget;
}

std::string LeftOf(const std::string& s, size_t n) { return s.substr(0, n); }
std::string MidOf(const std::string& s, size_t start, size_t n) {   // start counts from 1
    return start - 1 < s.size() ? s.substr(start - 1, n) : std::string();
}
std::string RightOf(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(s.size() - n); }

std::string PadLeft(std::string s, size_t width, char fill) {
    if (s.size() < width) s.insert(0, width - s.size(), fill);
    return s;
}

std::string TrimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string LowerText(const std::string& text) { return txt::Lower(text); }

void KeepFreedHeapMemory() {
    constexpr int kLargestHeapBlock = 32 * 1024 * 1024;   // the C library's own upper bound
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargestHeapBlock);
}

bool LessText(const std::string& a, const std::string& b, bool ignoreCase) {
    if (!ignoreCase) return a < b;
    auto fold = [](char c) -> unsigned char {
        return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : static_cast<unsigned char>(c);
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&fold](char x, char y) { return fold(x) < fold(y); });
}

std::string FirstCharUpper(const std::string& text) {
    if (text.empty()) return "";
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    // Plain ASCII, the usual key of the list's group rows, needs no round trip through the toolkit.
    if (lead < 0x80) return std::string(1, lead >= 'a' && lead <= 'z' ? static_cast<char>(lead - 'a' + 'A') : text[0]);
    size_t length = 1;
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return txt::Upper(text.substr(0, std::min(length, text.size())));
}

bool IsNonEmptyFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool OpenWithDesktopOrSay(const std::string& pathOrUrl, const std::string& failedText) {
    if (proc::OpenWithDesktop(pathOrUrl)) return true;
    gui::MessageRequester("Fehler",
                          failedText + ", weil kein passendes Programm gestartet werden konnte.\r\r" + pathOrUrl,
                          gui::MB_OK | gui::MB_ICONERROR);
    return false;
}

int DialogOwnerWindow() {
    const int active = gui::GetActiveWindow();
    if (active >= 0) return active;
    return gui::IsWindow(WIN_MAIN) && !gui::IsWindowHidden(WIN_MAIN) && gui::GetWindowState(WIN_MAIN) != gui::WS_MINIMIZE ? WIN_MAIN : -1;
}
