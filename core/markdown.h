// The markdown viewer: a canvas and a vertical scroll bar filling a window, showing a text file with
// headings and emphasis switched by marker words ("#" ... "#####", "*", "**", "***", each a word of
// its own). The page is rendered once into an image as wide as the canvas and scrolled by pixels.
// Interface thread only.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct MarkdownViewData {
    int window = 0;
    int canvas = 0;
    int scrollBar = 0;
    int64_t scrollOffset = 0;   // pixels of the page above the canvas's top edge
    int image = 0;              // the rendered page
    std::vector<std::string> lines;
};

extern std::list<MarkdownViewData> gMarkdownViewList;

// The module's fonts, shared by every viewer (Markdown_Font).
enum MarkdownFont : int {
    MD_FONT_BASE = 0, MD_FONT_BOLD, MD_FONT_ITALIC, MD_FONT_BOLD_ITALIC,
    MD_FONT_H1, MD_FONT_H2, MD_FONT_H3, MD_FONT_H4, MD_FONT_H5, MD_FONT_COUNT,
};

// A word as the renderer placed it: its text, module font and top left corner.
struct MarkdownPlacedWord {
    std::string text;
    int font = MD_FONT_BASE;
    int x = 0;
    int y = 0;
};

// Builds a viewer of the file in the window just opened (the current gadget list); the caller runs the window's loop
// until its close event and closes it. Returns 0.
int Markdown_Open(const std::string& fileName);
// Loads the fonts on the first call: 1 when they were loaded already, 0 after loading them.
int Markdown_InitFonts();
// The toolkit font number of a module font (0 before Markdown_InitFonts).
int Markdown_Font(int font);
// Appends the file's lines to the view; a file that exists but cannot be read gives one line saying
// so; a missing or empty file adds none. Returns 0.
int Markdown_ReadFile(const std::string& fileName, MarkdownViewData& view);
// Draws the page onto the image (as wide as the canvas) and returns the height the page needs, 0
// when the image cannot be drawn on. placed, when given, receives every drawn word.
int Markdown_Render(const MarkdownViewData& view, int image, std::vector<MarkdownPlacedWord>* placed = nullptr);
// Shows the page image at the scroll offset and sets the scroll bar to the page. Returns 0.
int Markdown_Blit(MarkdownViewData& view);

// The bound handlers.
void Markdown_OnWheel();
void Markdown_OnScroll();
void Markdown_OnResize();
void Markdown_OnClose();
