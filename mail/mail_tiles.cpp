// The dashboard tiles of the mail accounts: counts of the unread mails the last quiet synchronisation
// fetched, by how they link to an address. The worker only synchronises; the counts and the drawing
// change on the interface thread when the result is handed over (timer 8).
#include <algorithm>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "core/helpers.h"
#include "core/numbers/resources.h"
#include "mail/mail.h"
#include "mail/mail_cache.h"
#include "platform/gui/gui_draw.h"
#include "users/rights.h"

namespace {

constexpr int kMailTileHeight = 36;
constexpr int kMailTileMinWidth = 120;

// The dashboard addresses tiles by this text: RegisterMailTiles hands it to the setters and
// RedrawMailTile builds it again to reach the same tile, so both have to use this function.
std::string TileName(const MailAccountData& account) { return "EMails: " + account.name; }

void MailTile_Thread(DashboardWorker& worker) {
    // The first wait is the tile's own startDelay, which RegisterMailTiles staggers. A false
    // result from either sleep ends the worker.
    if (!DashboardWorker_Sleep(worker, worker.startDelay)) return;
    while (true) {
        // A tile whose account syncs already skips its turn; the worker's stop request ends the run.
        if (worker.shown.load()) SyncMailAccountQuiet(worker.extraValue, &worker.stopRequested);
        if (!DashboardWorker_Sleep(worker, worker.interval)) return;
    }
}

// The dashboard's data reload leaves tiles with a worker alone; nothing to load here.
void MailTile_Data(int64_t) {}

}  // namespace

MailTileCounts CountMailTile(int64_t accountID) {
    MailTileCounts counts;
    if (const MailAccountData* account = FindMailAccount(accountID))
        for (const MailData& mail : account->fetchedMails) {
            // The address link wins over the domain link: a mail with both fields at 1 raises
            // byEmail only. Each mail lands in one of the three counts.
            if (mail.linkByEmail == 1) ++counts.byEmail;
            else if (mail.linkByDomain == 1) ++counts.byDomain;
            else ++counts.unlinked;
        }
    return counts;
}

// Hands the finished image to the caller and does not free it. The result is 0 when no image could
// be created, and an undrawn image when drawing on it could not start.
int PaintMailTile(DashboardItemData& tile) {
    const MailTileCounts counts = CountMailTile(tile.extraValue);
    int width = kMailTileMinWidth;
    // Text can only be measured while drawing with the font, but the tile's width is needed before
    // its image exists, so a scratch image serves for measuring. A name 150 wide gives 158; one
    // 100 wide gives 108 and is raised to 120.
    if (const int scratch = gui::CreateImage(gui::ANY, 100, 20, 24)) {
        if (gui::StartDrawing(gui::ImageOutput(scratch))) {
            if (gui::IsFont(FONT_8)) gui::DrawingFont(FONT_8);
            width = std::max(kMailTileMinWidth, gui::TextWidth(tile.name) + 8);
            gui::StopDrawing();
        }
        gui::FreeImage(scratch);
    }
    const int image = gui::CreateImage(gui::ANY, width, kMailTileHeight, 32);
    if (image == 0 || !gui::StartDrawing(gui::ImageOutput(image))) return image;
    // Set only once drawing has started; there is no return between here and the reset after
    // StopDrawing.
    gIsDrawing = 1;
    gui::DrawingMode(gui::DM_ALPHA_BLEND | gui::DM_TRANSPARENT);
    if (gui::IsFont(FONT_8)) gui::DrawingFont(FONT_8);
    const int64_t white = gui::RGBA(255, 255, 255, 255);
    gui::Box(0, 0, width, kMailTileHeight, white);
    gui::RoundBox(0, 0, width, kMailTileHeight, 2, 2, gui::RGBA(0, 0, 0, 200));
    gui::DrawText(4, 0, tile.name, white);
    gui::LineXY(4, 14, width - 4, 14, gui::RGBA(255, 255, 255, 200));
    // The squares stand 40 apart and their numbers begin 15 to the right. The first number starts
    // at 18 and has 25 pixels before the next square at 43; the last starts at 98.
    const struct {
        int x;
        int64_t colour;
        int64_t count;
    } squares[] = {{3, gui::RGBA(0, 255, 0, 200), counts.byEmail},
                   {43, gui::RGBA(255, 240, 0, 200), counts.byDomain},
                   {83, gui::RGBA(255, 0, 0, 200), counts.unlinked}};
    for (const auto& square : squares) {
        gui::RoundBox(square.x, 19, 12, 12, 2, 2, square.colour);
        gui::DrawText(square.x + 15, 18, std::to_string(square.count), white);
    }
    gui::StopDrawing();
    gIsDrawing = 0;
    return image;
}

void RedrawMailTile(int64_t accountID) {
    const MailAccountData* account = FindMailAccount(accountID);
    if (!account) return;
    Dashboard_RenderTiles(TileName(*account));
    Dashboard_Redraw(1);
}

int RegisterMailTiles(void (*onClick)(int64_t accountID)) {
    int k = 0;
    for (const MailAccountData& account : gMailAccountList) {
        if (account.isActive == 0) continue;
        // With user management on, an account whose userIDs do not list the current user gets no
        // tile, and neither does one with an empty list.
        if (gNutzerverwaltungAktiv != 0 &&
            std::find(account.userIDs.begin(), account.userIDs.end(), gNutzerID) == account.userIDs.end())
            continue;
        // Counts only accounts that passed both tests, so the start delays have no gaps: 5000 for
        // the first tile, 10000 for the second.
        ++k;
        const std::string name = TileName(account);
        RefreshMailQuietRequest(account.ID);
        Dashboard_AddItem(name, 0);
        Dashboard_SetItemColor(name, gui::RGB(255, 171, 46));
        Dashboard_SetItemIcon(name, IMG_MAIL);
        Dashboard_SetItemAction(name, onClick);
        Dashboard_SetItemPainter(name, PaintMailTile);
        // The account ID travels in the extra value: the worker synchronises by it and
        // PaintMailTile counts by it.
        Dashboard_SetItemExtraValue(name, account.ID);
        Dashboard_SetItemDataProc(name, MailTile_Data);
        Dashboard_SetItemThread(name, MailTile_Thread, 60000, 1, 5000 * k);
    }
    return 0;
}
