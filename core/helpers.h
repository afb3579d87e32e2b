// Small stateless helpers that windows of every subsystem call: texts to numbers and lists, gadget
// filling and selection by item data, separator and caption canvases, hint texts, hit tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A number with its text, as list elements (the project states, for example).
struct IdTextEntry {
    int64_t id = 0;
    std::string text;
};

struct PointData {
    int32_t x = 0;
    int32_t y = 0;
};

struct RectData {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The two alternating background colours of list rows (24-bit RGB), set by InitApp.
extern int64_t gRowColors[2];
// "Januar" to "Dezember" in entries 1 to 12, set by InitApp.
extern std::string gMonthNames[13];

// 1 while the interface thread draws on a canvas; the dashboard tile threads wait while it is set.
extern std::atomic<int> gIsDrawing;

// Fixes the C library's heap policy for a program that rebuilds lists of 100,000 records: freed
// memory is kept for the next fill instead of being given back and faulted in again. Left alone, the
// policy depends on whether a large block happened to be freed earlier in the run.
void KeepFreedHeapMemory();

// The integer at the start of a text: optional blanks or tabs, an optional sign, then decimal
// digits up to the first other character. No digits read as 0; values beyond 64 bits saturate.
int64_t TextToInt(const std::string& text);
// The text as an XML attribute value: markup characters as entities, tab and line breaks as character
// references (so that they survive reading); other control characters, which XML cannot carry, are left out.
std::string XmlAttributeText(const std::string& text);
// The number of characters (code points) of a UTF-8 text.
size_t CharCount(const std::string& text);

// Appends the fields of text, cut at every occurrence of separator (empty fields included), to list.
// An empty separator or one that does not occur appends the whole text. Returns 0 for an empty text
// (nothing appended), else 1.
int SplitString(const std::string& text, std::vector<std::string>& list, const std::string& separator);

// Selects the first item of a list, list-icon or combo-box gadget whose item data equals value;
// the selection stays as it was when none does.
void SelectItemByData(int gadget, int64_t value);

// The text of the entry with that id ("" when none); of several entries with it the last one wins.
std::string GetTextById(const std::vector<IdTextEntry>& list, int64_t id);

// Replaces the gadget's items by one item per entry (text, item data = id); none selected afterwards.
void FillItemsFromIdText(int gadget, const std::vector<IdTextEntry>& list);

// The window a dialog opens over, which it names as its owner: the window the user is in (the active
// one of ours; while a dialog runs its loop, that dialog or a window it owns), else the main window
// while shown and not minimised; -1 when there is none the user can see.
int DialogOwnerWindow();

// Hands a file, folder or web address to the desktop's opener; when none could open it (no opener, or
// it found no program), says so in a box that begins with failedText ("Das Dokument konnte nicht
// geöffnet werden") and names pathOrUrl. Returns whether it was opened.
bool OpenWithDesktopOrSay(const std::string& pathOrUrl, const std::string& failedText);

// A canvas (number, or gui::ANY for a fresh one) in the current gadget list filled with colour.
// Returns the gadget number, 0 when it could not be created.
int CreateSeparator(int number, int x, int y, int width, int height, int64_t colour);

// The grey hint text a string gadget shows while it is empty, also while it has the focus.
void SetCueBanner(int gadget, const std::string& text);

// The cell of a list-icon gadget under the mouse pointer: x = column, y = row (-1 when no row).
void GetListCellAtCursor(int gadget, PointData& cell);

// x = targetWidth, y = targetWidth × sourceHeight ÷ sourceWidth rounded to the nearest integer
// (ties to even); the target height does not limit it. A source width of 0 or less gives y = 0.
void ScaleToWidth(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight, PointData& size);

// A zero-terminated UTF-16 copy of a UTF-8 text in a zero-filled block of (length + 1) × 2 bytes,
// allocated with malloc, for libraries that take it over and free() it: call release() when handing
// it on.
struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
using MemoryBlock = std::unique_ptr<char16_t[], FreeDeleter>;
MemoryBlock StringToMemory(const std::string& text);
// The UTF-16 form of a UTF-8 text (invalid bytes become U+FFFD).
std::u16string Utf8ToUtf16(const std::string& text);

// 1 when left <= x <= right and top <= y <= bottom (all edges inside), else 0.
int IsPointInRect(const RectData& rect, int x, int y);

// A canvas that looks like a flat caption bar: the window's background with a vertical gradient
// from it (top) to RGB(210,210,225) (bottom), and the text centred in textColour.
// Returns the gadget number, 0 when it could not be created.
int CreateCaptionCanvas(int number, int x, int y, int width, int height, const std::string& text,
                        int64_t textColour);

// Byte-wise text cutting as the date modules need it: MidOf counts its start from 1.
std::string LeftOf(const std::string& s, size_t n);
std::string MidOf(const std::string& s, size_t start, size_t n);
std::string RightOf(const std::string& s, size_t n);
std::string PadLeft(std::string s, size_t width, char fill);
// text without leading and trailing space characters (tabs stay).
std::string TrimSpaces(const std::string& text);
// True for an existing regular file of at least one byte.
bool IsNonEmptyFile(const std::string& path);
// True for an existing folder.
bool IsDirectory(const std::string& path);
// text in lower case, umlauts included.
std::string LowerText(const std::string& text);
// Order of the list sorts: by bytes (so by code point), with only the letters A to Z folded when
// ignoreCase is set; umlauts compare by their code and so sort after z.
bool LessText(const std::string& a, const std::string& b, bool ignoreCase);
// The first character (code point) of a UTF-8 text in upper case, as UTF-8; "" for an empty text.
std::string FirstCharUpper(const std::string& text);
