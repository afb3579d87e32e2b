#include "archive/preview_popup.h"

#include <algorithm>
#include <string>

#include "archive/archive.h"
#include "archive/preview_worker.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_archive_preview.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/imagecodec/imagecodec.h"

std::vector<int> gPreviewPageList;
int gPreviewPageImage = 0;
int gPreviewPageCount = 0;
int gPreviewPage = 0;
int64_t gPreviewDokumentID = 0;
int gPreviewWindowX = 0;
int gPreviewWindowY = 0;
bool gPreviewWindowPlaced = false;

namespace {

constexpr int kArrowSize = 30;
// Rows of older versions may hold pages of any height; one far beyond a preview is not decoded at all.
constexpr int64_t kMostPagePixels = int64_t(PREVIEW_WIDTH) * PREVIEW_MAX_HEIGHT * 8;

void FreePages() {
    for (int image : gPreviewPageList)
        if (image) gui::FreeImage(image);
    gPreviewPageList.clear();
    gPreviewPageImage = 0;
    gPreviewPageCount = 0;
    gPreviewPage = 0;
    gPreviewDokumentID = 0;
}

// The page blobs of the document in row order; false when the query failed.
bool ReadPageBlobs(int64_t docID, std::vector<std::vector<uint8_t>>& blobs) {
    if (!DB_Query(gThumbDB, "SELECT file_content FROM archiv_preview_data WHERE archivID=? ORDER BY ID ASC;",
                  {docID}))
        return false;
    while (DB_NextRow(gThumbDB)) blobs.push_back(DB_GetBlob(gThumbDB, 0));
    const bool failed = DB_QueryFailed(gThumbDB);
    DB_Finish(gThumbDB);
    return !failed;
}

// A stored page as an image cut to the height of a preview; 0 when it cannot be decoded.
int PageImage(const std::vector<uint8_t>& blob) {
    imagecodec::RgbaImage page;
    if (!imagecodec::DecodePng(blob.data(), blob.size(), page, nullptr, kMostPagePixels)) return 0;
    return gui::CatchImageRgba(gui::ANY, page.width, std::min(page.height, PREVIEW_MAX_HEIGHT), page.pixels.data(),
                               page.hasAlpha);
}

void OpenPopupWindow(int width, int height) {
    const int previousList = gui::CurrentGadgetListWindow();
    const int owner = DialogOwnerWindow();
    const int x = gPreviewWindowPlaced ? gPreviewWindowX : gui::DesktopMouseX();
    const int y = gPreviewWindowPlaced ? gPreviewWindowY : gui::DesktopMouseY();
    gui::OpenWindow(WIN_PREVIEW, x, y, width, height, "Vorschau",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_INVISIBLE, owner);
    gui::CanvasGadget(GAD_PREVIEW_CANVAS, 0, 0, width, height);
    gui::BindEvent(gui::EVENT_CLOSE_WINDOW, [] { PreviewImage_ClosePopup(); }, WIN_PREVIEW);
    gui::BindGadgetEvent(GAD_PREVIEW_CANVAS, [] { PreviewImage_CanvasEvent(); });
    const int active = gui::GetActiveWindow();
    gui::HideWindow(WIN_PREVIEW, false, true);
    // Some platforms activate every titled window they show; the user goes on working where he was.
    gui::ProcessPendingInput(0);
    if (active >= 0 && active != WIN_PREVIEW && gui::GetActiveWindow() == WIN_PREVIEW) gui::SetActiveWindow(active);
    // The popup may open while another window is being filled.
    if (previousList >= 0 && previousList != WIN_PREVIEW && gui::IsWindow(previousList))
        gui::UseGadgetList(previousList);
}

// Unbinds the handlers, remembers where the window stands and closes it; the pages stay.
void ClosePopupWindow() {
    if (!gui::IsWindow(WIN_PREVIEW)) return;
    gui::UnbindEvent(gui::EVENT_CLOSE_WINDOW, WIN_PREVIEW);
    gui::UnbindGadgetEvent(GAD_PREVIEW_CANVAS);
    gPreviewWindowX = gui::WindowX(WIN_PREVIEW);
    gPreviewWindowY = gui::WindowY(WIN_PREVIEW);
    gPreviewWindowPlaced = true;
    gui::CloseWindow(WIN_PREVIEW);
}

void ShowPage(int page) {
    gPreviewPage = page;
    gPreviewPageImage = gPreviewPageList[static_cast<size_t>(page - 1)];
    PreviewImage_DrawPage(GAD_PREVIEW_CANVAS, gPreviewPageImage);
}

}  // namespace

int PreviewImage_ShowPopup(int64_t docID) {
    if (!gThumbDB) return 0;
    std::vector<std::vector<uint8_t>> blobs;
    // A failed query leaves an open popup as it is.
    if (!ReadPageBlobs(docID, blobs)) return 0;
    FreePages();
    for (const std::vector<uint8_t>& blob : blobs) {
        const int image = PageImage(blob);
        if (image) gPreviewPageList.push_back(image);
    }
    if (gPreviewPageList.empty()) {
        if (gui::IsWindow(WIN_PREVIEW)) PreviewImage_ClosePopup();
        return 0;
    }
    gPreviewPageCount = static_cast<int>(gPreviewPageList.size());
    gPreviewDokumentID = docID;
    gPreviewPage = 1;
    gPreviewPageImage = gPreviewPageList.front();
    const int width = gui::ImageWidth(gPreviewPageImage);
    const int height = gui::ImageHeight(gPreviewPageImage);
    if (gui::IsWindow(WIN_PREVIEW) && gui::IsGadget(GAD_PREVIEW_CANVAS)) {
        gui::ResizeWindow(WIN_PREVIEW, gui::IGNORE, gui::IGNORE, width, height);
        gui::ResizeGadget(GAD_PREVIEW_CANVAS, 0, 0, width, height);
    } else {
        ClosePopupWindow();
        OpenPopupWindow(width, height);
    }
    PreviewImage_DrawPage(GAD_PREVIEW_CANVAS, gPreviewPageImage);
    return 0;
}

int PreviewImage_ClosePopup() {
    ClosePopupWindow();
    FreePages();
    return 0;
}

int PreviewImage_DrawPage(int canvas, int image) {
    if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return 0;
    // Pages of one document may differ in height: nothing of the page before may stay below this one.
    gui::Box(0, 0, gui::OutputWidth(), gui::OutputHeight(), gui::RGB(255, 255, 255));
    gui::DrawImage(image, 0, 0);
    if (gPreviewPageCount > 1) {
        const int y = gui::OutputHeight() / 2 - kArrowSize / 2;
        if (gPreviewPage > 1) gui::DrawAlphaImage(IMG_PREVIEW_PREV, 0, y);
        if (gPreviewPage < gPreviewPageCount) gui::DrawAlphaImage(IMG_PREVIEW_NEXT, gui::OutputWidth() - kArrowSize, y);
    }
    gui::StopDrawing();
    return 0;
}

int PreviewImage_CanvasEvent() {
    if (gPreviewPageCount == 0) return 0;
    const int x = gui::CurrentEvent().mouseX;
    const int width = gui::GadgetWidth(GAD_PREVIEW_CANVAS);
    switch (gui::EventType()) {
    case gui::ET_LEFT_CLICK:
        if (x <= kArrowSize && gPreviewPage > 1) ShowPage(gPreviewPage - 1);
        else if (x >= width - kArrowSize && gPreviewPage < gPreviewPageCount) ShowPage(gPreviewPage + 1);
        break;
    case gui::ET_LEFT_DOUBLE_CLICK:
        if (gPreviewDokumentID > 0 && x > kArrowSize && x < width - kArrowSize) OpenDokument(gPreviewDokumentID);
        break;
    default: break;
    }
    return 0;
}
