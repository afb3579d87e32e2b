// The preview popup "Vorschau": the preview pages of one document from the thumbnail database in a
// small tool window that does not take the focus. Arrows at the edges page, a double click in the
// middle opens the document. It has no loop of its own: its handlers run in whichever loop runs.
// Interface thread only. PreviewImage_ShowPopup and PreviewImage_ClosePopup are archive operations
// (archive.h).
#pragma once

#include <cstdint>
#include <vector>

// The shown document's page images in row order, the shown one, the count, the 1-based page and the
// document; all 0 / empty while no popup is open.
extern std::vector<int> gPreviewPageList;
extern int gPreviewPageImage;
extern int gPreviewPageCount;
extern int gPreviewPage;
extern int64_t gPreviewDokumentID;
// Where the popup stood when it was last closed; gPreviewWindowPlaced is false until the first close
// (0 is a real position).
extern int gPreviewWindowX;
extern int gPreviewWindowY;
extern bool gPreviewWindowPlaced;

// Draws the page and, with several pages, the back arrow (not on the first page) and the next arrow
// (not on the last) at the left and right edge, vertically centred.
int PreviewImage_DrawPage(int canvas, int image);
// Bound to every event of the canvas: a left click within 30 px of an edge pages; a left double click
// between the arrow zones opens the document.
int PreviewImage_CanvasEvent();
