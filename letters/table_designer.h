// The table layout designer "Tabellen Layout": the header, data and footer rows of gWordTable drawn
// on a canvas, columns added and cells edited in "Zelle bearbeiten", layouts saved, opened and
// deleted through word_table_layouts.h. Interface thread only.
#pragma once

#include <cstdint>
#include <string>

#include "letters/letters.h"

// The modal designer window; gWordTable is reset when it opens and whenever it closes. 0.
int WordTable_OpenDesigner();
// Draws gWordTable on the designer's canvas and records the cells' and the button's rectangles. 0.
int WordTable_Draw();
// A click or double click (gui event type) on the designer's canvas at the event's mouse position. 0.
int WordTable_OnCanvasEvent(int eventType);
// The modal cell editor. mode 0: a header cell (width and "Löschen" enabled), 1: a data or footer
// cell; dataCell 1 offers the placeholder menu. 1 applied, -1 delete the column, 0 cancelled.
int WordTable_EditCell(WordTableCellDef& cell, int mode, int64_t columnIndex, int64_t columnCount, int dataCell);
// The title the canvas shows: "[Neues Tabellenlayout]", or the name and the stored ID.
std::string WordTable_DesignerTitle();
