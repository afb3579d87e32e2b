#include "archive/preview_worker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "archive/archive.h"
#include "archive/archive_store.h"
#include "core/pdf_pages.h"
#include "core/settings.h"
#include "platform/imagecodec/imagecodec.h"

PreviewTiming gPreviewTiming;

namespace {

std::thread gPreviewThread;
std::atomic<bool> gStopRequested{false};
std::mutex gWaitMutex;
std::condition_variable gWakeUp;
std::atomic<int64_t> gPassCount{0};
// Documents left alone until the next start: their PDF tool run timed out, or their preview ran out
// of memory. Worker thread only, emptied at each start.
std::set<int64_t> gDocumentsForNextStart;

// Sleeps, waking at once on a stop request; false when the worker must end.
bool Pause(int ms) {
    std::unique_lock<std::mutex> lock(gWaitMutex);
    gWakeUp.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [] { return gStopRequested.load(); });
    return !gStopRequested.load();
}

// An image file larger than this is not read for a preview: an uncompressed image of the most pixels
// that are decoded fits.
constexpr uintmax_t kMaxImageFileBytes = static_cast<uintmax_t>(PREVIEW_MAX_PIXELS) * 4;

// The marks of files that gave no preview, in a table of the worker's own that it makes where it is
// missing (as the owner's key has its own): older versions neither need nor mind it.
constexpr const char* kCreateUnusableTable =
    "CREATE TABLE IF NOT EXISTS archiv_preview_failed (archivID INTEGER PRIMARY KEY, file_size INT, file_mtime INT);";

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string LowerExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The stored file when it really lies below the archive folder (no link leads out of it); else "".
std::string CheckedStorePath(const std::string& archivPfad, const PreviewPending& document) {
    const std::string path = DokumentStorePath(archivPfad, document.archiv_name, document.import_datum);
    if (path.empty()) return "";
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    if (error) return "";
    const std::filesystem::path root = std::filesystem::canonical(archivPfad, error);
    if (error) return "";
    const std::string rootText = root.string() + "/";
    return real.string().compare(0, rootText.size(), rootText) == 0 ? real.string() : "";
}

PreviewFileStamp StampOf(const std::string& path) {
    PreviewFileStamp stamp;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return stamp;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return stamp;
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) return stamp;
    stamp.size = static_cast<int64_t>(size);
    stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    return stamp;
}

// Decoded pixels scaled to the preview width and encoded as PNG; empty on failure. Of a page taller
// than a preview may be, the top rows are kept (the image is cut to them).
std::vector<uint8_t> PreviewPng(imagecodec::RgbaImage& image) {
    const int height = PreviewImage_Height(image.width, image.height);
    const double shownRows = std::nearbyint(static_cast<double>(PREVIEW_MAX_HEIGHT) * image.width / PREVIEW_WIDTH);
    if (height == PREVIEW_MAX_HEIGHT && shownRows < image.height) {
        image.height = std::max(1, static_cast<int>(shownRows));
        image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    }
    const imagecodec::RgbaImage scaled = imagecodec::ScaleSmooth(image, PREVIEW_WIDTH, height);
    if (scaled.pixels.empty()) return {};
    return imagecodec::EncodePng(scaled, scaled.hasAlpha);
}

// Marks are kept up as well as the thumbnail file allows: a failed write only means the document is
// tried again in the next pass.
void MarkUnusable(int64_t docID, const PreviewFileStamp& stamp) {
    DB_Update(gPreviewThreadThumbDB,
              "INSERT OR REPLACE INTO archiv_preview_failed (archivID, file_size, file_mtime) VALUES (?, ?, ?);",
              {docID, stamp.size, stamp.modified});
}

void UnmarkUnusable(int64_t docID) {
    DB_Update(gPreviewThreadThumbDB, "DELETE FROM archiv_preview_failed WHERE archivID=?;", {docID});
}

void HandleDocument(const PreviewPending& document) {
    if (gDocumentsForNextStart.count(document.ID)) return;
    const std::string path = CheckedStorePath(ArchivPfadCopy(), document);
    if (path.empty()) return;
    const PreviewFileStamp stamp = StampOf(path);
    if (stamp.size < 0 || stamp == document.unusable) return;
    bool timedOut = false;
    PreviewOutcome outcome = PreviewOutcome::TryLater;
    try {
        outcome = PreviewImage_Render(gPreviewThreadThumbDB, document.ID, path, LowerExtension(document.archiv_name),
                                      &gStopRequested, timedOut);
    } catch (...) {
        // Out of memory (std::bad_alloc) within the limits a preview keeps to: the machine was short of
        // memory, which says nothing lasting about the file.
        DB_Rollback(gPreviewThreadThumbDB);
        gDocumentsForNextStart.insert(document.ID);
        return;
    }
    if (timedOut) gDocumentsForNextStart.insert(document.ID);
    if (outcome == PreviewOutcome::Unusable) MarkUnusable(document.ID, stamp);
    else if (outcome == PreviewOutcome::Stored && document.unusable.size >= 0) UnmarkUnusable(document.ID);
}

// One pass over the documents without previews; false when the worker must end. Nothing thrown
// leaves it: a pass that fails waits for the next.
bool RunPass() {
    try {
        std::vector<PreviewPending> pending;
        if (!PreviewImage_LoadPending(gPreviewThreadDB, gPreviewThreadThumbDB, pending)) return true;
        for (const PreviewPending& document : pending) {
            if (!Pause(gPreviewTiming.perDocumentMs)) return false;
            try {
                HandleDocument(document);
            } catch (...) {
                // Even marking it failed: the next pass tries again.
            }
        }
    } catch (...) {
        DB_Finish(gPreviewThreadDB);
        DB_Finish(gPreviewThreadThumbDB);
    }
    return true;
}

}  // namespace

int PreviewImage_Height(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    // nearbyint rounds in the current mode, by default to nearest with halves to even. The value is
    // bounded before it becomes an int: a strip of 1 x 100000 would give 21 million rows.
    const double scaled = std::nearbyint(static_cast<double>(height) / width * static_cast<double>(PREVIEW_WIDTH));
    return static_cast<int>(std::clamp(scaled, 1.0, static_cast<double>(PREVIEW_MAX_HEIGHT)));
}

bool PreviewImage_LoadPending(DbHandle mainDb, DbHandle thumbDb, std::vector<PreviewPending>& pending) {
    pending.clear();
    std::set<int64_t> previewed;
    if (!DB_Query(thumbDb, "SELECT DISTINCT archivID FROM archiv_preview_data;")) return false;
    while (DB_NextRow(thumbDb)) previewed.insert(DB_GetInt(thumbDb, 0));
    const bool thumbFailed = DB_QueryFailed(thumbDb);
    DB_Finish(thumbDb);
    if (thumbFailed) return false;

    // Without readable marks every document is tried, as before marks existed.
    std::map<int64_t, PreviewFileStamp> unusable;
    if (DB_Update(thumbDb, kCreateUnusableTable) &&
        DB_Query(thumbDb, "SELECT archivID, file_size, file_mtime FROM archiv_preview_failed;")) {
        while (DB_NextRow(thumbDb))
            unusable[DB_GetInt(thumbDb, 0)] = PreviewFileStamp{DB_GetInt(thumbDb, 1), DB_GetInt(thumbDb, 2)};
        if (DB_QueryFailed(thumbDb)) unusable.clear();
        DB_Finish(thumbDb);
    }

    // A failed read of the documents leaves the pass empty.
    if (!DB_Query(mainDb, "SELECT ID, archiv_name, import_datum FROM Dok_Archiv;")) return true;
    while (DB_NextRow(mainDb)) {
        PreviewPending document{DB_GetInt(mainDb, 0), DB_GetText(mainDb, 1), DB_GetText(mainDb, 2), {}};
        if (previewed.count(document.ID)) continue;
        if (const auto mark = unusable.find(document.ID); mark != unusable.end()) document.unusable = mark->second;
        pending.push_back(std::move(document));
    }
    if (DB_QueryFailed(mainDb)) pending.clear();
    DB_Finish(mainDb);
    return true;
}

std::vector<std::vector<uint8_t>> PreviewImage_FromImage(const std::string& path, const std::string& extension,
                                                         bool& unusable) {
    unusable = false;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return {};
    std::vector<uint8_t> bytes;
    if (size <= kMaxImageFileBytes && !ReadFile(path, bytes)) return {};
    // Read (or too large to be): from here on a failure is the file's.
    unusable = true;
    if (bytes.empty()) return {};
    imagecodec::RgbaImage image;
    const bool decoded =
        extension == "tga" ? imagecodec::DecodeTga(bytes.data(), bytes.size(), image, nullptr, PREVIEW_MAX_PIXELS)
                           : imagecodec::Decode(bytes.data(), bytes.size(), image, nullptr, PREVIEW_MAX_PIXELS);
    if (!decoded) return {};
    bytes = {};
    std::vector<uint8_t> png = PreviewPng(image);
    if (png.empty()) return {};
    unusable = false;
    return {std::move(png)};
}

std::vector<std::vector<uint8_t>> PreviewImage_FromPdf(const std::string& path, const std::atomic<bool>* stop,
                                                       bool& timedOut, bool& unusable) {
    timedOut = false;
    unusable = false;
    const auto started = std::chrono::steady_clock::now();
    std::string folder;
    const std::vector<std::string> pageFiles = RenderPdfPages(path, "orvane_thread_preview", folder, stop);
    std::vector<std::vector<uint8_t>> pages;
    for (const std::string& file : pageFiles) {
        std::vector<uint8_t> bytes;
        imagecodec::RgbaImage image;
        if (!ReadFile(file, bytes) ||
            !imagecodec::DecodePng(bytes.data(), bytes.size(), image, nullptr, PREVIEW_MAX_PIXELS))
            continue;
        std::vector<uint8_t> png = PreviewPng(image);
        if (!png.empty()) pages.push_back(std::move(png));
    }
    RemovePdfPageFolder(folder);
    const auto limit = std::chrono::milliseconds(std::min(gPdfToolLimits.noPageMs, gPdfToolLimits.totalMs));
    const bool stopped = stop && stop->load();
    timedOut = pageFiles.empty() && !stopped && std::chrono::steady_clock::now() - started >= limit;
    // The tool ran and nothing came of this PDF. A tool that is not there says nothing about the file.
    const bool toolThere = access(PdfPageTool().c_str(), X_OK) == 0;
    unusable = pages.empty() && !stopped && !timedOut && !folder.empty() && toolThere;
    return pages;
}

bool PreviewImage_StorePages(DbHandle thumbDb, int64_t docID, const std::string& extension,
                             const std::vector<std::vector<uint8_t>>& pages) {
    if (pages.empty() || !DB_Begin(thumbDb)) return false;
    for (const std::vector<uint8_t>& page : pages) {
        if (!DB_Update(thumbDb, "INSERT INTO archiv_preview_data (archivID, file_extension, file_content) VALUES (?, ?, ?);",
                       {docID, extension, DbBlob{page}})) {
            DB_Rollback(thumbDb);
            return false;
        }
    }
    if (DB_Commit(thumbDb)) return true;
    DB_Rollback(thumbDb);
    return false;
}

PreviewOutcome PreviewImage_Render(DbHandle thumbDb, int64_t docID, const std::string& path,
                                   const std::string& extension, const std::atomic<bool>* stop, bool& timedOut) {
    timedOut = false;
    static const std::set<std::string> kImageTypes = {"png", "jpg", "jpeg", "tif", "tiff", "tga"};
    bool unusable = false;
    std::vector<std::vector<uint8_t>> pages;
    if (kImageTypes.count(extension)) pages = PreviewImage_FromImage(path, extension, unusable);
    else if (extension == "pdf") pages = PreviewImage_FromPdf(path, stop, timedOut, unusable);
    else return PreviewOutcome::NoRenderer;
    if (stop && stop->load()) return PreviewOutcome::TryLater;
    if (pages.empty()) return unusable ? PreviewOutcome::Unusable : PreviewOutcome::TryLater;
    return PreviewImage_StorePages(thumbDb, docID, extension, pages) ? PreviewOutcome::Stored : PreviewOutcome::TryLater;
}

void PreviewImage_Thread(int) {
    // Below-normal priority for this thread and the PDF tool it starts.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    // Nothing thrown may end the program; should even waiting fail, the worker ends and the program goes on.
    try {
        if (!Pause(gPreviewTiming.startDelayMs)) return;
        for (;;) {
            if (!RunPass()) return;
            ++gPassCount;
            if (!Pause(gPreviewTiming.passPauseMs)) return;
        }
    } catch (...) {
    }
}

void PreviewImage_StartThread() {
    if (gPreviewThread.joinable() || !gPreviewThreadDB || !gPreviewThreadThumbDB) return;
    gStopRequested = false;
    gPassCount = 0;
    gDocumentsForNextStart.clear();
    gPreviewThread = std::thread(PreviewImage_Thread, 0);
}

int PreviewImage_StopThread() {
    if (!gPreviewThread.joinable()) return 0;
    {
        std::lock_guard<std::mutex> lock(gWaitMutex);
        gStopRequested = true;
    }
    gWakeUp.notify_all();
    gPreviewThread.join();
    return 0;
}

int64_t PreviewImage_PassCount() { return gPassCount.load(); }

namespace {
// A program that ends without its shutdown (a failed start, say) must not end with a running worker.
struct StopWorkerAtExit {
    ~StopWorkerAtExit() { PreviewImage_StopThread(); }
} gStopWorkerAtExit;
}  // namespace
