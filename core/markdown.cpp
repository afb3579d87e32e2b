/*
 * Keeps one entry per open viewer and turns its text lines into a page image, which the canvas
 * shows shifted by the scroll offset. Opening creates the gadgets, binds the handlers, reads the
 * file, renders the page and shows it. The handlers find their view by the gadget or window number
 * of the current event. Scrolling only shows the finished image again, while resizing renders it
 * anew because the line breaks depend on the canvas width. Closing releases the image and bindings
 * and drops the entry.
 */
#include "core/markdown.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/gui/gui.h"

// A linked list, so adding or removing one viewer leaves references to the others valid.
std::list<MarkdownViewData> gMarkdownViewList;

namespace {

int gFonts[MD_FONT_COUNT] = {0};
bool gFontsLoaded = false;

const int64_t kWhite = gui::RGB(255, 255, 255);
const int64_t kBlack = gui::RGB(0, 0, 0);
constexpr int kMargin = 5;

struct Marker {
    const char* word;
    int font;
};
constexpr Marker kMarkers[] = {
    {"#", MD_FONT_H1},      {"##", MD_FONT_H2},   {"###", MD_FONT_H3},    {"####", MD_FONT_H4},
    {"#####", MD_FONT_H5},  {"*", MD_FONT_ITALIC}, {"**", MD_FONT_BOLD}, {"***", MD_FONT_BOLD_ITALIC},
};

// The module font a marker word switches to, -1 for a word that is no marker.
int MarkerFont(const std::string& word) {
    for (const Marker& m : kMarkers)
        if (word == m.word) return m.font;
    return -1;
}

// Starts with one empty word, so the result is never empty. Two spaces in a row give an empty word
// between them, which no marker matches and which still moves the pen by a space when drawn.
std::vector<std::string> SplitAtSpaces(const std::string& line) {
    std::vector<std::string> words(1);
    for (char c : line) {
        if (c == ' ') words.emplace_back();
        else words.back() += c;
    }
    return words;
}

std::string TrimSpaces(const std::string& s) {
    const size_t begin = s.find_first_not_of(' ');
    if (begin == std::string::npos) return "";
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// Heights and widths in a module font, on the drawing in progress.
int HeightIn(int font, const char* text) {
    // The font stays selected after the call, so the renderer selects its own again before it
    // measures a word.
    gui::DrawingFont(gFonts[font]);
    return gui::TextHeight(text);
}

// An argument of 0 means "do not search by this number", so callers pass just the one they know.
MarkdownViewData* ViewOf(int window, int canvas, int scrollBar) {
    for (MarkdownViewData& view : gMarkdownViewList)
        if ((window && view.window == window) || (canvas && view.canvas == canvas) ||
            (scrollBar && view.scrollBar == scrollBar))
            return &view;
    return nullptr;
}

// Renders twice: the first pass on a low scratch image only measures, since the layout depends on
// the width and not on the image height. The second pass draws on an image of the measured height.
// The old image number is overwritten here, so a caller that has one must free it first. Both
// sizes are kept at 1 or more.
void RenderIntoView(MarkdownViewData& view) {
    const int width = gui::GadgetWidth(view.canvas);
    const int scratch = gui::CreateImage(gui::ANY, std::max(1, width), 100, 24, kWhite);
    const int height = scratch ? Markdown_Render(view, scratch) : 0;
    if (scratch) gui::FreeImage(scratch);
    view.image = gui::CreateImage(gui::ANY, std::max(1, width), std::max(1, height), 24, kWhite);
    if (view.image) Markdown_Render(view, view.image);
}

void LayOut(const MarkdownViewData& view) {
    const int w = gui::WindowWidth(view.window);
    const int h = gui::WindowHeight(view.window);
    // Uses the same geometry as Markdown_Open. In a window 400 wide the canvas runs from 5 to 375
    // and the bar from 375 to 395, which leaves the margin of 5 on the right.
    gui::ResizeGadget(view.canvas, kMargin, kMargin, w - 30, h - 10);
    gui::ResizeGadget(view.scrollBar, w - 25, kMargin, 20, h - 10);
}

}  // namespace

int Markdown_InitFonts() {
    if (gFontsLoaded) return 1;
    gFonts[MD_FONT_BASE] = gui::LoadFont(gui::ANY, "Verdana", 8);
    gFonts[MD_FONT_BOLD] = gui::LoadFont(gui::ANY, "Verdana", 8, gui::FONT_BOLD);
    gFonts[MD_FONT_ITALIC] = gui::LoadFont(gui::ANY, "Verdana", 8, gui::FONT_ITALIC);
    gFonts[MD_FONT_BOLD_ITALIC] = gui::LoadFont(gui::ANY, "Verdana", 8, gui::FONT_BOLD | gui::FONT_ITALIC);
    const int headingSizes[] = {26, 22, 18, 14, 10};
    // Relies on the five heading fonts standing one after another in the enum, largest first.
    for (int i = 0; i < 5; ++i) gFonts[MD_FONT_H1 + i] = gui::LoadFont(gui::ANY, "Verdana", headingSizes[i], gui::FONT_BOLD);
    gFontsLoaded = true;
    return 0;
}

int Markdown_Font(int font) { return font >= 0 && font < MD_FONT_COUNT ? gFonts[font] : 0; }

int Markdown_ReadFile(const std::string& fileName, MarkdownViewData& view) {
    struct stat info {};
    // Checked before opening, so that a missing or empty file stays silent and only a file that
    // fails to open adds the message.
    if (stat(fileName.c_str(), &info) != 0 || info.st_size <= 0) return 0;
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        view.lines.push_back("Die Datei konnte zur Anzeige nicht geöffnet werden!");
        return 0;
    }
    std::string line;
    bool first = true;
    while (std::getline(file, line)) {
        // A UTF-8 byte order mark would stick to the first word, and a "#" there would no longer
        // match its marker.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        first = false;
        // The file is read in binary mode, so Windows line ends leave a carriage return that would
        // spoil a marker at the end of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        view.lines.push_back(line);
    }
    return 0;
}

int Markdown_Render(const MarkdownViewData& view, int image, std::vector<MarkdownPlacedWord>* placed) {
    Markdown_InitFonts();
    if (!gui::StartDrawing(gui::ImageOutput(image))) return 0;
    const int pageWidth = gui::OutputWidth();
    gui::Box(0, 0, pageWidth, gui::OutputHeight(), kWhite);
    gui::DrawingMode(gui::DM_TRANSPARENT);
    int y = kMargin;
    for (const std::string& rawLine : view.lines) {
        int x = kMargin;
        int font = MD_FONT_BASE;
        const std::string line = TrimSpaces(rawLine);
        if (line.empty()) {
            y += HeightIn(MD_FONT_BASE, "A");
            continue;
        }
        const std::vector<std::string> words = SplitAtSpaces(line);
        bool lineEnded = false;
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            const int marker = MarkerFont(word);
            // The marker already in force closes its section and returns to the base font. This
            // test has to come before the one for opening, which would otherwise accept the same
            // word.
            if (marker >= 0 && marker == font) {
                // A closing marker at the very end finishes the line with a single line height;
                // lineEnded then keeps the larger advance below from being added as well.
                if (i + 1 == words.size()) {
                    x = kMargin;
                    y += HeightIn(marker, "Aqp");
                    lineEnded = true;
                }
                font = MD_FONT_BASE;
                continue;
            }
            if (marker >= 0) {
                // Markers do not nest: a different one replaces the current font, so in "** a * b"
                // the b is italic and not bold italic.
                font = marker;
                continue;
            }
            gui::DrawingFont(gFonts[font]);
            const int width = gui::TextWidth(word);
            // With a page width of 370, a word 40 wide at x 340 would end at 380, so it moves to
            // the left margin of the next line.
            if (x + width > pageWidth) {
                x = kMargin;
                y += gui::TextHeight("Aqp");
            }
            gui::DrawText(x, y, word, kBlack);
            if (placed) placed->push_back({word, font, x, y});
            x += width + gui::TextWidth(" ");
        }
        // Spacing follows the font in force at the end of the line, so headings get more room. A
        // height of 15 gives 22.5 and advances 22.
        if (!lineEnded) y += (int)std::lrint(1.5 * HeightIn(font, "Aqp"));   // a half to the even neighbour
    }
    gui::StopDrawing();
    return y;
}

int Markdown_Blit(MarkdownViewData& view) {
    if (!gui::StartDrawing(gui::CanvasOutput(view.canvas))) return 0;
    gui::Box(0, 0, gui::OutputWidth(), gui::OutputHeight(), kWhite);
    // An offset of 40 draws the image at -40, which brings page row 40 to the top of the canvas.
    if (gui::IsImage(view.image)) gui::DrawImage(view.image, 0, (int)-view.scrollOffset);
    gui::StopDrawing();
    // Range and page size are set on each call because both heights change with the window;
    // Markdown_OnWheel reads them back to find its limit.
    gui::SetGadgetAttribute(view.scrollBar, gui::ATTR_SCROLL_MAX, gui::IsImage(view.image) ? gui::ImageHeight(view.image) : 0);
    gui::SetGadgetAttribute(view.scrollBar, gui::ATTR_SCROLL_PAGE, gui::GadgetHeight(view.canvas));
    return 0;
}

int Markdown_Open(const std::string& fileName) {
    // The window just opened: the current gadget list, where the gadgets go. Activation may come later.
    int window = gui::CurrentGadgetListWindow();
    if (!gui::IsWindow(window)) window = gui::GetActiveWindow();
    gMarkdownViewList.emplace_back();
    MarkdownViewData& view = gMarkdownViewList.back();
    view.window = window;
    const int w = gui::WindowWidth(window);
    const int h = gui::WindowHeight(window);
    view.canvas = gui::CanvasGadget(gui::ANY, kMargin, kMargin, w - 30, h - 10, gui::CANVAS_KEYBOARD);
    view.scrollBar = gui::ScrollBarGadget(gui::ANY, w - 25, kMargin, 20, h - 10, 0, 1000, 10, gui::SB_VERTICAL);
    gui::BindGadgetEvent(view.canvas, Markdown_OnWheel);
    gui::BindGadgetEvent(view.scrollBar, Markdown_OnScroll);
    gui::BindEvent(gui::EVENT_CLOSE_WINDOW, Markdown_OnClose, window);
    gui::BindEvent(gui::EVENT_SIZE_WINDOW, Markdown_OnResize, window);
    Markdown_InitFonts();
    // The order matters from here on: rendering needs the canvas width and the lines, and showing
    // needs the image.
    Markdown_ReadFile(fileName, view);
    RenderIntoView(view);
    Markdown_Blit(view);
    return 0;
}

void Markdown_OnScroll() {
    MarkdownViewData* view = ViewOf(0, 0, gui::EventGadget());
    if (!view) return;
    const int64_t position = gui::GetGadgetState(view->scrollBar);
    if (position == view->scrollOffset) return;
    view->scrollOffset = position;
    Markdown_Blit(*view);
}

void Markdown_OnWheel() {
    if (gui::EventType() != gui::ET_MOUSE_WHEEL) return;
    MarkdownViewData* view = ViewOf(0, gui::EventGadget(), 0);
    if (!view) return;
    // The last position that still fills the canvas: a page of 1000 in a canvas of 300 gives 701.
    // A page shorter than the canvas gives 0 and cannot be moved.
    const int64_t highest = std::max<int64_t>(0, gui::GetGadgetAttribute(view->scrollBar, gui::ATTR_SCROLL_MAX) -
                                                     std::max<int64_t>(1, gui::GetGadgetAttribute(view->scrollBar, gui::ATTR_SCROLL_PAGE)) + 1);
    // One unit of wheel delta moves ten pixels, and a positive delta moves towards the top.
    const int64_t position =
        std::clamp<int64_t>(gui::GetGadgetState(view->scrollBar) - 10 * (int64_t)gui::CurrentEvent().wheelDelta, 0, highest);
    if (position == view->scrollOffset) return;
    view->scrollOffset = position;
    gui::SetGadgetState(view->scrollBar, position);
    Markdown_Blit(*view);
}

void Markdown_OnResize() {
    const int window = gui::EventWindow();
    for (MarkdownViewData& view : gMarkdownViewList) {
        if (view.window != window) continue;
        LayOut(view);
        // Must happen before RenderIntoView, which overwrites the image number.
        if (view.image) gui::FreeImage(view.image);
        view.image = 0;
        RenderIntoView(view);
        Markdown_Blit(view);
    }
}

void Markdown_OnClose() {
    const int window = gui::EventWindow();
    for (auto it = gMarkdownViewList.begin(); it != gMarkdownViewList.end();) {
        if (it->window != window) {
            ++it;
            continue;
        }
        // The image and the bindings are released through the numbers in the entry, so the entry
        // is erased last.
        if (it->image) gui::FreeImage(it->image);
        gui::UnbindEvent(gui::EVENT_CLOSE_WINDOW, window);
        gui::UnbindEvent(gui::EVENT_SIZE_WINDOW, window);
        gui::UnbindGadgetEvent(it->canvas);
        gui::UnbindGadgetEvent(it->scrollBar);
        it = gMarkdownViewList.erase(it);
    }
}
