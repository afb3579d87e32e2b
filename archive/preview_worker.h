// The preview worker: a background thread that gives archive documents which are images or PDF files
// small preview pages (PNG, 210 px wide) in the thumbnail database, one row per page. It uses only its
// own two connections (gPreviewThreadDB, gPreviewThreadThumbDB), the archive folder copy of the
// settings and the temporary folder; it never touches the interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"

// Width of every preview page.
constexpr int PREVIEW_WIDTH = 210;

// Pauses of the worker: before the first pass, before each document, between passes.
struct PreviewTiming {
    int startDelayMs = 20000;
    int perDocumentMs = 500;
    int passPauseMs = 300000;
};
extern PreviewTiming gPreviewTiming;   // tests shorten it before starting the worker

// A document still without preview rows: what locating its stored file takes.
struct PreviewPending {
    int64_t ID = 0;
    std::string archiv_name;
    std::string import_datum;
};

// Thread body; the argument is not used. Returns when PreviewImage_StopThread asks it to.
void PreviewImage_Thread(int unused);
// Starts the worker at below-normal priority (nice 10) when both worker connections are open and it
// does not run yet. Documents whose PDF tool run timed out are tried again after a new start only.
void PreviewImage_StartThread();
// Passes finished since the worker started (tests wait for it).
int64_t PreviewImage_PassCount();

// The documents of mainDb without rows in thumbDb, in the order the database gives them. false when
// the preview rows cannot be read: the pass is then skipped, as it cannot tell what has previews.
bool PreviewImage_LoadPending(DbHandle mainDb, DbHandle thumbDb, std::vector<PreviewPending>& pending);

// The height of a page scaled to width 210: height / width * 210.0 rounded half to even, at least 1.
int PreviewImage_Height(int width, int height);

// The preview pages of a file as PNG bytes; none when it cannot be read or decoded. extension is the
// lower-case extension of the stored file (it picks the TGA decoder, which has no magic bytes).
std::vector<std::vector<uint8_t>> PreviewImage_FromImage(const std::string& path, const std::string& extension);
// One page per PDF page (at most 1000) through the PDF tool; pages that cannot be decoded are left out.
// timedOut is set when the tool gave nothing and ran at least as long as its no-progress limit.
std::vector<std::vector<uint8_t>> PreviewImage_FromPdf(const std::string& path, const std::atomic<bool>* stop,
                                                       bool& timedOut);
// Stores the pages of one document in one transaction: all rows or none. false when nothing was stored.
bool PreviewImage_StorePages(DbHandle thumbDb, int64_t docID, const std::string& extension,
                             const std::vector<std::vector<uint8_t>>& pages);
// Renders one document by the lower-case extension of its stored file: png, jpg, jpeg, tif, tiff and
// tga as one image, pdf page by page; every other type gets nothing. 1 when rows were stored, else 0.
int PreviewImage_Render(DbHandle thumbDb, int64_t docID, const std::string& path, const std::string& extension,
                        const std::atomic<bool>* stop, bool& timedOut);
