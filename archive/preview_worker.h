// The preview worker: a background thread that gives archive documents which are images or PDF files
// small preview pages (PNG, 210 px wide) in the thumbnail database, one row per page. It uses only its
// own two connections (gPreviewThreadDB, gPreviewThreadThumbDB), the archive folder copy of the
// settings and the temporary folder; it never touches the interface. A file that gives no preview is
// marked (table archiv_preview_failed of the thumbnail file, with its size and time) and not tried
// again until it changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"

// Width of every preview page, and the most rows one may have: of a taller page (a long receipt, a
// strip) the preview shows the top at the same scale.
constexpr int PREVIEW_WIDTH = 210;
constexpr int PREVIEW_MAX_HEIGHT = 4 * PREVIEW_WIDTH;
// Images and PDF pages of more pixels are not decoded for a preview (a photo of 64 megapixels is).
constexpr int64_t PREVIEW_MAX_PIXELS = int64_t(1) << 26;

// Pauses of the worker: before the first pass, before each document, between passes.
struct PreviewTiming {
    int startDelayMs = 20000;
    int perDocumentMs = 500;
    int passPauseMs = 300000;
};
extern PreviewTiming gPreviewTiming;   // tests shorten it before starting the worker

// Size and modification time (ns) of a stored file; size -1 when it cannot be read.
struct PreviewFileStamp {
    int64_t size = -1;
    int64_t modified = 0;
    bool operator==(const PreviewFileStamp&) const = default;
};

// A document still without preview rows: what locating its stored file takes, and the stamp of the
// file when it was found unusable for a preview (size -1: never).
struct PreviewPending {
    int64_t ID = 0;
    std::string archiv_name;
    std::string import_datum;
    PreviewFileStamp unusable;
};

// Thread body; the argument is not used. Returns when PreviewImage_StopThread asks it to.
void PreviewImage_Thread(int unused);
// Starts the worker at below-normal priority (nice 10) when both worker connections are open and it
// does not run yet. Documents whose PDF tool run timed out, or whose preview ran out of memory, are
// tried again after a new start only.
void PreviewImage_StartThread();
// Passes finished since the worker started (tests wait for it).
int64_t PreviewImage_PassCount();

// The documents of mainDb without rows in thumbDb, in the order the database gives them, each with
// its mark of an unusable file (the table of marks is made in thumbDb when missing). false when the
// preview rows cannot be read: the pass is then skipped, as it cannot tell what has previews.
bool PreviewImage_LoadPending(DbHandle mainDb, DbHandle thumbDb, std::vector<PreviewPending>& pending);

// The height of a page scaled to width 210: height / width * 210.0 rounded half to even, at least 1 and
// at most PREVIEW_MAX_HEIGHT.
int PreviewImage_Height(int width, int height);

// What became of one document.
enum class PreviewOutcome {
    Stored,       // its pages are stored
    Unusable,     // the file was read but gives no preview (damaged, too large, the PDF tool failed on it)
    NoRenderer,   // a type without previews
    TryLater,     // nothing could be judged (unreadable file, stop, time-out, failed insert)
};

// The preview pages of a file as PNG bytes; none when it cannot be read or decoded (unusable is set
// when it was read). extension is the lower-case extension of the stored file (it picks the TGA
// decoder, which has no magic bytes).
std::vector<std::vector<uint8_t>> PreviewImage_FromImage(const std::string& path, const std::string& extension,
                                                         bool& unusable);
// One page per PDF page (at most 1000) through the PDF tool; pages that cannot be decoded are left out.
// timedOut is set when the tool gave nothing and ran at least as long as its no-progress limit;
// unusable when the tool ran to its end and no page came of it.
std::vector<std::vector<uint8_t>> PreviewImage_FromPdf(const std::string& path, const std::atomic<bool>* stop,
                                                       bool& timedOut, bool& unusable);
// Stores the pages of one document in one transaction: all rows or none. false when nothing was stored.
bool PreviewImage_StorePages(DbHandle thumbDb, int64_t docID, const std::string& extension,
                             const std::vector<std::vector<uint8_t>>& pages);
// Renders one document by the lower-case extension of its stored file: png, jpg, jpeg, tif, tiff and
// tga as one image, pdf page by page; every other type gets nothing.
PreviewOutcome PreviewImage_Render(DbHandle thumbDb, int64_t docID, const std::string& path,
                                   const std::string& extension, const std::atomic<bool>* stop, bool& timedOut);
