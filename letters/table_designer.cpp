/*
 * Shows and edits the table layout held in the shared gWordTable through two modal windows, the
 * designer and, on top of it, the cell editor. Drawing also writes the rectangles of the cells and
 * of the add button back into gWordTable, and the mouse handling tests clicks against exactly
 * those rectangles, so a changed row has to be redrawn before the next click is handled. A double
 * click opens the cell editor, which writes into the cell it was given; the caller then carries a
 * new width or a deletion over to the other rows. Header, data and footer belong together by
 * index: one index is one column in all three. User changes are noted on the designer window and
 * cleared once the table is saved, loaded or started anew.
 */
#include "core/edit_window.h"
#include "letters/table_designer.h"

#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/helpers.h"
#include "core/numbers/gadgets_designer.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "letters/popups.h"
#include "letters/word_table_layouts.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "widgets/color_gadget.h"

namespace {

constexpr int64_t kBlockColour = gui::RGB(51, 198, 232);
constexpr int64_t kCellFrame = gui::RGB(175, 175, 175);
constexpr int64_t kCellInside = gui::RGB(245, 245, 255);
constexpr int64_t kBlack = gui::RGB(0, 0, 0);

// One entry of the placeholder menu. The label is what the menu shows, while placeholder is the
// text that lands in the cell, so a label can be reworded without touching stored layouts.
struct PlaceholderItem {
    int item;
    const char* label;
    const char* placeholder;
};
// The quote's items, then the invoice's (kFirstRechnungPlaceholder on).
constexpr PlaceholderItem kPlaceholders[] = {
    {MENU_PH_ANGEBOT_POS, "Nummer der Angebotsposition", "{{Ang.Pos.Pos}}"},
    {MENU_PH_ANGEBOT_BEZEICHNUNG, "Bezeichnung der Angebotsposition", "{{Ang.Pos.Bezeichnung}}"},
    {MENU_PH_ANGEBOT_TEXT, "Text der Angebotsposition", "{{Ang.Pos.Text}}"},
    {MENU_PH_ANGEBOT_MENGE, "Anzahl der angebotenen Einheiten - ohne Komma", "{{Ang.Pos.Menge}}"},
    {MENU_PH_ANGEBOT_MENGE1, "Anzahl der angebotenen Einheiten - 1 Nachkommastelle", "{{Ang.Pos.Menge1}}"},
    {MENU_PH_ANGEBOT_MENGE2, "Anzahl der angebotenen Einheiten - 2 Nachkommastellen", "{{Ang.Pos.Menge2}}"},
    {MENU_PH_ANGEBOT_MENGE3, "Anzahl der angebotenen Einheiten - 3 Nachkommastellen", "{{Ang.Pos.Menge3}}"},
    {MENU_PH_ANGEBOT_EP_NETTO, "Netto-Einzelpreis der Position", "{{Ang.Pos.EPNetto}}"},
    {MENU_PH_ANGEBOT_EP_MWST, "MwSt-Satz der Position", "{{Ang.Pos.EPMwSt}}"},
    {MENU_PH_ANGEBOT_EP_BRUTTO, "Brutto-Einzelpreis der Position", "{{Ang.Pos.EPBrutto}}"},
    {MENU_PH_ANGEBOT_GP_NETTO, "Netto-Gesamtbetrag der Position", "{{Ang.Pos.GPNetto}}"},
    {MENU_PH_ANGEBOT_GP_MWST, "MwSt-Gesamt der Position", "{{Ang.Pos.GPMwSt}}"},
    {MENU_PH_ANGEBOT_GP_BRUTTO, "Brutto-Gesamtbetrag der Position", "{{Ang.Pos.GPBrutto}}"},
    {MENU_PH_RECHNUNG_POS, "Nummer der Rechnungsposition", "{{Rechn.Pos.Pos}}"},
    {MENU_PH_RECHNUNG_BEZEICHNUNG, "Bezeichnung der Rechnungsposition", "{{Rechn.Pos.Bezeichnung}}"},
    {MENU_PH_RECHNUNG_MENGE, "Menge der Einheit - ohne Komma", "{{Rechn.Pos.Menge}}"},
    {MENU_PH_RECHNUNG_MENGE1, "Menge der Einheit - 1 Nachkommastelle", "{{Rechn.Pos.Menge1}}"},
    {MENU_PH_RECHNUNG_MENGE2, "Menge der Einheit - 2 Nachkommastellen", "{{Rechn.Pos.Menge2}}"},
    {MENU_PH_RECHNUNG_MENGE3, "Menge der Einheit - 3 Nachkommastellen", "{{Rechn.Pos.Menge3}}"},
    {MENU_PH_RECHNUNG_EP_NETTO, "Netto-Einzelpreis der Rechnungsposition", "{{Rechn.Pos.EPNetto}}"},
    {MENU_PH_RECHNUNG_EP_BRUTTO, "Brutto-Einzelpreis der Rechnungsposition", "{{Rechn.Pos.EPBrutto}}"},
    {MENU_PH_RECHNUNG_NETTO, "Netto-Gesamtbetrag der Rechnungsposition", "{{Rechn.Pos.Netto}}"},
    {MENU_PH_RECHNUNG_MWST_SATZ, "MwSt-Satz der Rechnungsposition", "{{Rechn.Pos.MwSt}}"},
    {MENU_PH_RECHNUNG_MWST, "MwSt-Gesamtbetrag der Rechnungsposition", "{{Rechn.Pos.MwSt2}}"},
    {MENU_PH_RECHNUNG_BRUTTO, "Brutto-Gesamtbetrag der Rechnungsposition", "{{Rechn.Pos.Brutto}}"},
};
// Index of the first invoice entry, which is also the number of quote entries before it (0 to 12).
// Adding or removing a quote entry above has to move this number too, otherwise the submenu is
// split at the wrong place.
constexpr size_t kFirstRechnungPlaceholder = 13;

// The index is the position in kPlaceholders that MakePlaceholdersTable attached to the menu item.
// It is used unchecked, so it must come from that table.
void InsertPlaceholder(int64_t, int64_t index) { gui::SetGadgetText(GAD_CELL_TEXT, kPlaceholders[index].placeholder); }

// Builds two submenus from the one flat array. The first is opened in the initialiser, the switch
// happens inside the loop and the closing entry after the loop ends whichever submenu is open
// last.
PopupTable MakePlaceholdersTable() {
    PopupTable table{POPUP_TABLE_PLACEHOLDERS, {PopupSubMenu("Angebots-Daten")}};
    for (size_t i = 0; i < std::size(kPlaceholders); ++i) {
        // Before entry 13 is added, the quote submenu is closed, a separator is set and the
        // invoice submenu is opened; entries 0 to 12 therefore stand in the first and 13 onwards
        // in the second.
        if (i == kFirstRechnungPlaceholder) {
            for (PopupAction action : {PopupSubMenuEnd(), PopupSeparator(), PopupSubMenu("Rechnungs-Daten")})
                table.actions.push_back(std::move(action));
        }
        // The array index travels with the item as its data, so a single InsertPlaceholder serves
        // every entry.
        table.actions.push_back(PopupItem(kPlaceholders[i].item, kPlaceholders[i].label, InsertPlaceholder, false, 0, (int64_t)i));
    }
    table.actions.push_back(PopupSubMenuEnd());
    return table;
}

// All four edges count as inside. A rectangle from 20 to 172 holds x = 20 as well as x = 172.
bool Holds(const WordTableRect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

int ParentForDialog() {
    return DialogOwnerWindow();
}

// One row of cells from x = 20; records each cell's rectangle and pixel width.
void DrawCells(std::vector<WordTableCellDef>& cells, int width, int y, bool percentLabels) {
    // The 20 pixels on the left and the 40 taken off the width leave equal margins. WordTable_Draw
    // places its 100% mark on the same numbers, so they have to change together.
    int x = 20;
    for (WordTableCellDef& cell : cells) {
        // Multiplied in 64 bits before dividing, and the fraction is cut off. A canvas 800 wide
        // gives 760 * 20 / 100 = 152 pixels for a 20% column; at 801 wide, 33% gives 251 instead
        // of 251.13, so a full row can end a few pixels before the mark.
        cell.widthPixel = static_cast<int64_t>(width - 40) * cell.widthProzent / 100;
        const int w = static_cast<int>(cell.widthPixel);
        // This is the rectangle that WordTable_OnCanvasEvent tests; it is as old as the last
        // drawing.
        cell.Cell = {x, y, x + w, y + 25};
        gui::DrawingMode(gui::DM_DEFAULT);
        // The frame is a filled box with a second one drawn over it, one pixel smaller on each
        // side.
        gui::Box(x, y, w, 25, kCellFrame);
        gui::Box(x + 1, y + 1, w - 2, 23, kCellInside);
        gui::DrawingMode(gui::DM_TRANSPARENT);
        const int textWidth = gui::TextWidth(cell.text);
        int textX = x + 5;
        // 0 stays left, 1 centres, 2 goes right, the same numbers the editor stores as item data.
        // For a cell from 20 to 172 and a text 40 wide, centred starts at 20 + 76 - 20 = 76 and
        // right-aligned at 172 - 40 - 5 = 127.
        if (cell.textAlign == 1) textX = x + w / 2 - textWidth / 2;
        else if (cell.textAlign == 2) textX = cell.Cell.right - textWidth - 5;
        gui::DrawText(textX, y + 5, cell.text, kBlack);
        if (percentLabels) {
            // The small font is set before the label is measured, as its width decides where it
            // starts. FONT_8 is restored afterwards because the next cell's text is measured and
            // drawn with the current font.
            gui::DrawingFont(FONT_6);
            const std::string label = std::to_string(cell.widthProzent) + "%";
            gui::DrawText(cell.Cell.right - gui::TextWidth(label), cell.Cell.bottom - 2, label, kBlack);
            gui::DrawingFont(FONT_8);
        }
        x += w;
    }
}

// Leaves transparent mode and FONT_8 set. The button text and the cells drawn after it rely on
// that font, so a block is drawn before its contents and not after them.
void DrawBlock(int width, int top, int height, const std::string& label) {
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::RoundBox(10, top, width - 20, height, 10, 10, kBlockColour);
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawingFont(FONT_8);
    gui::DrawText(20, top + 5, label, kBlack);
}

WordTableCellDef NewCell(const std::string& text, int64_t widthProzent) {
    WordTableCellDef cell;
    cell.text = text;
    cell.widthProzent = widthProzent;
    cell.bgColor = -1;
    return cell;
}

// A cancelled requester adds nothing; an empty title still gives a narrow column.
void AskNewColumn() {
    std::string title;
    if (!gui::InputRequesterAnswered("Neue Spalte", "Bitte geben Sie (optional) einen Spaltentitel ein:", "", title))
        return;
    // An untitled column starts at 5%, a titled one at 20%. The other columns are not scaled down
    // to make room; the red 100% mark in the drawing shows where the row stands.
    const int64_t width = title.empty() ? 5 : 20;
    // The three rows grow together with the same width, so the new column has the same index in
    // each. Data and footer start without text.
    gWordTable.Header.push_back(NewCell(title, width));
    gWordTable.Daten.push_back(NewCell("", width));
    gWordTable.Footer.push_back(NewCell("", width));
    gui::NoteUserChange(WIN_TABLE_LAYOUT);
    WordTable_Draw();
}

// Removes the column from each row that is long enough to have it, so rows of unequal length do no
// harm. The cells that move up keep their old rectangles until WordTable_Draw runs.
void DeleteColumn(size_t index) {
    for (std::vector<WordTableCellDef>* row : {&gWordTable.Header, &gWordTable.Daten, &gWordTable.Footer})
        if (index < row->size()) row->erase(row->begin() + static_cast<std::ptrdiff_t>(index));
}

void LayoutDesignerWindow() {
    const int width = gui::WindowWidth(WIN_TABLE_LAYOUT);
    const int height = gui::WindowHeight(WIN_TABLE_LAYOUT);
    // Keeps the proportions the window opens with: at a height of 545 the canvas gets 500 and the
    // buttons start at 510. Position and width of the buttons across the window stay as they are.
    gui::ResizeGadget(GAD_TABLE_CANVAS, gui::IGNORE, gui::IGNORE, width, height - 45);
    for (int button : {GAD_TABLE_NEU, GAD_TABLE_OEFFNEN, GAD_TABLE_LOESCHEN, GAD_TABLE_SPEICHERN, GAD_TABLE_SCHLIESSEN})
        gui::ResizeGadget(button, gui::IGNORE, height - 35, gui::IGNORE, gui::IGNORE);
    // Drawn last, as the canvas has its new size by now and the cell widths, and with them the
    // click rectangles, derive from that size.
    WordTable_Draw();
}

// Serves both the save button and the question before a table is dropped. The changes are cleared
// just when WordTable_Save reports 1; otherwise the table still counts as changed and false goes
// back to the one asking.
bool SaveDesignedTable() {
    if (WordTable_Save() != 1) return false;
    gui::ClearUserChanges(WIN_TABLE_LAYOUT);
    return true;
}

// Asked before the table shown gives way to another one or the designer closes.
const CloseQuestion kDesignedTableQuestion{GAD_TABLE_SPEICHERN, "Die Tabelle", SaveDesignedTable};

bool MayDropDesignedTable() { return MayCloseEditWindow(WIN_TABLE_LAYOUT, kDesignedTableQuestion); }

// Returns true when the designer is to close.
bool HandleDesignerButton(int gadget) {
    switch (gadget) {
    case GAD_TABLE_SPEICHERN:
        SaveDesignedTable();
        WordTable_Draw();
        break;
    case GAD_TABLE_OEFFNEN:
        // Asked before the choice is offered, since loading overwrites gWordTable. A refusal
        // leaves everything as it is, and so does a choice of 0 below.
        if (!MayDropDesignedTable()) break;
        if (const int64_t chosen = WordTable_Choose(); chosen != 0) {
            WordTable_Load(chosen);
            // Cleared after the load, so that the freshly opened table does not count as changed
            // by the user.
            gui::ClearUserChanges(WIN_TABLE_LAYOUT);
            WordTable_Draw();
        }
        break;
    case GAD_TABLE_NEU:
        if (!MayDropDesignedTable()) break;
        WordTable_Reset();
        gui::ClearUserChanges(WIN_TABLE_LAYOUT);
        WordTable_Draw();
        break;
    case GAD_TABLE_LOESCHEN:
        if (WordTable_Delete() == 1) {
            WordTable_Reset();
            WordTable_Draw();
        }
        break;
    case GAD_TABLE_SCHLIESSEN:
        return true;
    default:
        break;
    }
    return false;
}

// Builds the window and fills it from the cell without changing the cell; ApplyCellEditor reads
// the same gadgets back. The gadget numbers are fixed, so one cell editor can be open at a time.
void CreateCellEditor(const WordTableCellDef& cell, int mode, int64_t columnIndex, int64_t columnCount, int dataCell) {
    gui::OpenWindow(WIN_TABLE_CELL, gui::IGNORE, gui::IGNORE, 370, 235, "Zelle bearbeiten",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, ParentForDialog());
    gui::TextGadget(gui::ANY, 10, 12, 150, 15, "Text:");
    // A data cell leaves room for the placeholder button: 160 + 175 ends at 335 and the button
    // starts at 340. Other cells use the full width up to 360, over the place of the hidden
    // button.
    gui::StringGadget(GAD_CELL_TEXT, 160, 10, dataCell == 1 ? 175 : 200, 20, cell.text);
    gui::ButtonGadget(GAD_CELL_PLATZHALTER, 340, 10, 20, 20, "P");
    gui::GadgetToolTip(GAD_CELL_PLATZHALTER, "Platzhalter einfügen");
    gui::DisableGadget(GAD_CELL_PLATZHALTER, dataCell != 1);
    gui::HideGadget(GAD_CELL_PLATZHALTER, dataCell != 1);
    gui::TextGadget(gui::ANY, 10, 42, 150, 15, "Breite in %:");
    gui::SpinGadget(GAD_CELL_BREITE, 160, 40, 200, 20, 1, 100, gui::SPIN_NUMERIC);
    gui::SetGadgetState(GAD_CELL_BREITE, cell.widthProzent);
    gui::TextGadget(gui::ANY, 10, 72, 150, 15, "Ausrichtung:");
    gui::ComboBoxGadget(GAD_CELL_AUSRICHTUNG, 160, 70, 200, 20);
    gui::TextGadget(gui::ANY, 10, 102, 150, 15, "Format:");
    gui::ComboBoxGadget(GAD_CELL_FORMAT, 160, 100, 200, 20);
    const char* aligns[] = {"Linksbündig", "Zentriert", "Rechtsbündig"};
    const char* formats[] = {"Normal", "Fett", "Kursiv", "Fett & Kursiv"};
    // Each entry carries its own number as item data, and that number is what the cell stores.
    // Reordering the texts would therefore change the meaning of layouts already saved.
    for (int i = 0; i < 3; ++i) gui::SetGadgetItemData(GAD_CELL_AUSRICHTUNG, gui::AddGadgetItem(GAD_CELL_AUSRICHTUNG, -1, aligns[i]), i);
    for (int i = 0; i < 4; ++i) gui::SetGadgetItemData(GAD_CELL_FORMAT, gui::AddGadgetItem(GAD_CELL_FORMAT, -1, formats[i]), i);
    gui::SetGadgetState(GAD_CELL_AUSRICHTUNG, 0);
    gui::SetGadgetState(GAD_CELL_FORMAT, 0);
    SelectItemByData(GAD_CELL_AUSRICHTUNG, cell.textAlign);
    SelectItemByData(GAD_CELL_FORMAT, cell.textFormat);
    gui::TextGadget(gui::ANY, 10, 132, 150, 15, "Hintergrundfarbe:");
    ColorGadget_Create(GAD_CELL_FARBE, 160, 130, 200, 20, cell.bgColor);
    gui::TextGadget(gui::ANY, 10, 162, 150, 15, "Zellen verbinden:");
    // The number of columns to the right of this one, which is as far as a cell can reach. With 4
    // columns, index 1 allows 4 - 1 - 1 = 2 and the last column 0; the lower limit also covers an
    // index beyond the count.
    const int64_t maxSpan = columnCount - columnIndex - 1 > 0 ? columnCount - columnIndex - 1 : 0;
    gui::SpinGadget(GAD_CELL_VERBINDEN, 160, 160, 200, 20, 0, static_cast<int>(maxSpan), gui::SPIN_NUMERIC);
    gui::SetGadgetState(GAD_CELL_VERBINDEN, cell.cellSpan);
    CreateSeparator(gui::ANY, 10, 190, 350, 1, kBlack);
    gui::ButtonGadget(GAD_CELL_LOESCHEN, 10, 200, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_CELL_UEBERNEHMEN, 150, 200, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CELL_ABBRECHEN, 260, 200, 100, 25, "Abbrechen");
    // A data or footer cell takes its width from the header cell above it, and a column is deleted
    // from the header too, so both are locked here.
    if (mode == 1) {
        gui::DisableGadget(GAD_CELL_BREITE, true);
        gui::DisableGadget(GAD_CELL_LOESCHEN, true);
    }
}

// No selection is a negative state and gives 0, the value of the first entry in both combo boxes.
int64_t SelectedItemData(int combo) {
    const int64_t item = gui::GetGadgetState(combo);
    return item < 0 ? 0 : gui::GetGadgetItemData(combo, static_cast<int>(item));
}

// Has to run while the window is still open, as it reads from the gadgets. The width is read even
// when its gadget is locked and then gives back the value the editor was opened with.
void ApplyCellEditor(WordTableCellDef& cell) {
    cell.text = TrimSpaces(gui::GetGadgetText(GAD_CELL_TEXT));
    cell.widthProzent = gui::GetGadgetState(GAD_CELL_BREITE);
    cell.cellSpan = gui::GetGadgetState(GAD_CELL_VERBINDEN);
    cell.textAlign = SelectedItemData(GAD_CELL_AUSRICHTUNG);
    cell.textFormat = SelectedItemData(GAD_CELL_FORMAT);
    cell.bgColor = ColorGadget_GetColor(GAD_CELL_FARBE);
}

}  // namespace

const PopupTable& TablePlaceholdersPopup() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const PopupTable table = MakePlaceholdersTable();
    return table;
}

std::string WordTable_DesignerTitle() {
    // The name alone decides: a table without one counts as new whatever its ID. A table named
    // Positionen with the ID 7 is shown as "Positionen [7]".
    if (gWordTable.name.empty()) return "[Neues Tabellenlayout]";
    return gWordTable.name + " [" + std::to_string(gWordTable.XMLDataID) + "]";
}

int WordTable_Draw() {
    // Without a canvas, or when drawing cannot start, nothing is drawn and the recorded rectangles
    // keep their last values. Once StartDrawing succeeded, the function runs through to
    // StopDrawing without another exit.
    if (!gui::IsGadget(GAD_TABLE_CANVAS) || !gui::StartDrawing(gui::CanvasOutput(GAD_TABLE_CANVAS))) return 0;
    const int w = gui::OutputWidth();
    const int h = gui::OutputHeight();
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(0, 0, w, h, gui::RGB(248, 248, 248));

    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawingFont(FONT_20_BOLD);
    const std::string title = WordTable_DesignerTitle();
    gui::DrawText(10, 10, title, kBlack);
    // The blocks start below the title at one and a half times its height plus 10. A height of 32
    // gives 58; a height of 31 gives 56.5, which nearbyint in its default mode rounds to the even
    // 56.
    const int top = static_cast<int>(std::nearbyint(1.5 * gui::TextHeight(title) + 10));

    DrawBlock(w, top, 70, "Tabellenkopf");
    // A reference, so these assignments store the click area of the add button and not just the
    // place to draw it.
    WordTableRect& button = gWordTable.BtnColAdd;
    button.left = w - 170;
    button.top = top + 5;
    button.right = button.left + 150;
    button.bottom = button.top + 25;
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::Box(button.left, button.top, 150, 25, kCellFrame);
    gui::Box(button.left + 1, button.top + 1, 148, 23, kCellInside);
    if (gui::IsImage(IMG_PLUS)) {
        gui::DrawingMode(gui::DM_ALPHA_BLEND);
        gui::DrawAlphaImage(IMG_PLUS, button.left + 5, button.top + 4);
    }
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawText(button.left + 30, button.top + 5, "Spalte hinzufügen", kBlack);
    DrawCells(gWordTable.Header, w, top + 35, true);

    DrawBlock(w, top + 105, 55, "Daten");
    DrawCells(gWordTable.Daten, w, top + 125, false);
    DrawBlock(w, top + 195, 55, "Fußzeile");
    DrawCells(gWordTable.Footer, w, top + 215, false);

    const int64_t red = gui::RGB(255, 0, 0);
    // The button's right edge, w - 20, is also where cells adding up to 100% end. For 800 that is
    // 780 on both counts: 630 + 150 here, 20 + 760 in DrawCells. The line is drawn after the
    // cells, otherwise they would cover it.
    const int markX = button.left + 150;
    gui::DrawingMode(gui::DM_DEFAULT);
    gui::LineXY(markX, button.top + 30, markX, button.top + 80, red);
    gui::DrawingMode(gui::DM_TRANSPARENT);
    gui::DrawingFont(FONT_8);
    gui::DrawText(markX - gui::TextWidth("100%"), button.top + 70, "100%", red);
    gui::StopDrawing();
    return 0;
}

int WordTable_OnCanvasEvent(int eventType) {
    // Read once at the start. The editor opened further down runs its own event loop, and the rows
    // tested after it still have to see the place of the original double click.
    const int x = static_cast<int>(gui::GetGadgetAttribute(GAD_TABLE_CANVAS, gui::ATTR_CANVAS_MOUSE_X));
    const int y = static_cast<int>(gui::GetGadgetAttribute(GAD_TABLE_CANVAS, gui::ATTR_CANVAS_MOUSE_Y));
    if (eventType == gui::ET_LEFT_CLICK) {
        if (Holds(gWordTable.BtnColAdd, x, y)) AskNewColumn();
        return 0;
    }
    if (eventType != gui::ET_LEFT_DOUBLE_CLICK) return 0;
    const int64_t count = static_cast<int64_t>(gWordTable.Header.size());
    for (size_t i = 0; i < gWordTable.Header.size(); ++i) {
        if (!Holds(gWordTable.Header[i].Cell, x, y)) continue;
        const int result = WordTable_EditCell(gWordTable.Header[i], 0, static_cast<int64_t>(i), count, 0);
        if (result == 1) {
            // The header decides the width, so the data and footer cells of the column follow it.
            // The editor does not let the user change it there.
            for (std::vector<WordTableCellDef>* row : {&gWordTable.Daten, &gWordTable.Footer})
                if (i < row->size()) (*row)[i].widthProzent = gWordTable.Header[i].widthProzent;
            gui::NoteUserChange(WIN_TABLE_LAYOUT);
            WordTable_Draw();
            break;
        }
        if (result == -1) {
            // The loop has to end after this: the erase has moved the following cells up and i now
            // stands for another column.
            DeleteColumn(i);
            gui::NoteUserChange(WIN_TABLE_LAYOUT);
            WordTable_Draw();
            break;
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<WordTableCellDef>& row = pass == 0 ? gWordTable.Daten : gWordTable.Footer;
        for (size_t i = 0; i < row.size(); ++i) {
            if (!Holds(row[i].Cell, x, y)) continue;
            // Mode 1 locks the delete button, which leaves applied and cancelled as outcomes. The
            // flag is 1 in the data pass, so placeholders are offered for data cells and not for
            // the footer.
            if (WordTable_EditCell(row[i], 1, static_cast<int64_t>(i), count, pass == 0 ? 1 : 0) == 1) {
                gui::NoteUserChange(WIN_TABLE_LAYOUT);
                WordTable_Draw();
            }
            break;
        }
    }
    return 0;
}

// Works on the caller's cell by reference and writes to it while the modal loop runs, so the row
// holding it must not grow or shrink until this returns. A cancelled edit leaves the cell
// untouched and gives 0.
int WordTable_EditCell(WordTableCellDef& cell, int mode, int64_t columnIndex, int64_t columnCount, int dataCell) {
    CreateCellEditor(cell, mode, columnIndex, columnCount, dataCell);
    int result = 0;
    // One lambda stands behind the apply button and the question handed to RunEditWindow, so
    // applying by either way fills the cell and gives 1.
    const CloseQuestion question{GAD_CELL_UEBERNEHMEN, "Die Zelle", [&] {
        ApplyCellEditor(cell);
        result = 1;
        return true;
    }};
    // The handler's return value keeps the loop going (true) or ends it (false). A chosen
    // placeholder arrives as a menu event and is passed on to InsertPlaceholder through the popup
    // table.
    RunEditWindow(WIN_TABLE_CELL, question, [&](int event) {
        if (event == gui::EVENT_MENU) {
            RunPopupAction(TablePlaceholdersPopup(), gui::EventMenu(), 0);
            return true;
        }
        if (event != gui::EVENT_GADGET || gui::EventType() != gui::ET_LEFT_CLICK) return true;
        switch (gui::EventGadget()) {
        case GAD_CELL_ABBRECHEN: return false;
        case GAD_CELL_LOESCHEN:
            result = -1;
            return false;
        // save() returns true after applying, and the negation turns that into the false that ends
        // the loop.
        case GAD_CELL_UEBERNEHMEN: return !question.save();
        case GAD_CELL_PLATZHALTER:
            gui::DisplayPopupMenu(POPUP_TABLE_PLACEHOLDERS, WIN_TABLE_CELL);
            return true;
        default: return true;
        }
    }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    ColorGadget_Free(GAD_CELL_FARBE);
    gui::CloseWindow(WIN_TABLE_CELL);
    return result;
}

int WordTable_OpenDesigner() {
    gui::OpenWindow(WIN_TABLE_LAYOUT, gui::IGNORE, gui::IGNORE, 800, 545, "Tabellen Layout",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_SIZE_GADGET | gui::WF_WINDOW_CENTERED,
                    ParentForDialog());
    gui::CanvasGadget(GAD_TABLE_CANVAS, 0, 0, 800, 500);
    gui::ButtonGadget(GAD_TABLE_NEU, 10, 510, 60, 25, "Neu");
    gui::ButtonGadget(GAD_TABLE_OEFFNEN, 80, 510, 100, 25, "Öffnen");
    gui::ButtonGadget(GAD_TABLE_LOESCHEN, 230, 510, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_TABLE_SPEICHERN, 580, 510, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_TABLE_SCHLIESSEN, 690, 510, 100, 25, "Schließen");
    // The reset comes before the first drawing, so the designer opens with an empty layout and not
    // with what gWordTable held before.
    WordTable_Reset();
    WordTable_Draw();
    RunEditWindow(WIN_TABLE_LAYOUT, kDesignedTableQuestion, [](int event) {
        if (event == gui::EVENT_SIZE_WINDOW) {
            LayoutDesignerWindow();
        } else if (event == gui::EVENT_GADGET) {
            // The canvas is asked before the filter on left clicks, because it needs the double
            // clicks as well; the buttons react to the plain click alone.
            if (gui::EventGadget() == GAD_TABLE_CANVAS) WordTable_OnCanvasEvent(gui::EventType());
            else if (gui::EventType() == gui::ET_LEFT_CLICK) return !HandleDesignerButton(gui::EventGadget());
        }
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    WordTable_Reset();
    gui::CloseWindow(WIN_TABLE_LAYOUT);
    return 0;
}
