// The cell border editor: a picture of a cell on canvas 533 of window 52 whose four sides are
// clicked to choose a border from the frames menu. The chosen styles stay in gWordTable.CellClicked.
// No window of the program hosts it; its owner creates the window and the canvas.
#pragma once

// Draws the explanation, the dashed cell and records the four sides' hit rectangles. 0.
int WordTable_DrawBorderEditor();
// A left click (gui event type) on the canvas: the side hit becomes the selection and the frames
// menu is shown. 0.
int WordTable_OnBorderClick(int eventType);
// An item of the frames menu sets the border style of its own side (while a side is selected). 0.
int WordTable_OnBorderMenu(int item);
