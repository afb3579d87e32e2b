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
// Documents whose PDF tool run timed out; worker thread only, emptied at each start.
std::set<int64_t> gTimedOutDocuments;

// Sleeps, waking at once on a stop request; false when the worker must end.
bool Pause(int ms) {
    std::unique_lock<std::mutex> lock(gWaitMutex);
    gWakeUp.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [] { return gStopRequested.load(); });
    return !gStopRequested.load();
}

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

// Decoded pixels scaled to the preview width and encoded as PNG; empty on failure.
std::vector<uint8_t> PreviewPng(const imagecodec::RgbaImage& image) {
    const imagecodec::RgbaImage scaled =
        imagecodec::ScaleSmooth(image, PREVIEW_WIDTH, PreviewImage_Height(image.width, image.height));
    if (scaled.pixels.empty()) return {};
    return imagecodec::EncodePng(scaled, scaled.hasAlpha);
}

void HandleDocument(const PreviewPending& document) {
    if (gTimedOutDocuments.count(document.ID)) return;
    const std::string path = CheckedStorePath(ArchivPfadCopy(), document);
    if (path.empty()) return;
    bool timedOut = false;
    PreviewImage_Render(gPreviewThreadThumbDB, document.ID, path, LowerExtension(document.archiv_name),
                        &gStopRequested, timedOut);
    if (timedOut) gTimedOutDocuments.insert(document.ID);
}

}  // namespace

int PreviewImage_Height(int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    // nearbyint rounds in the current mode, by default to nearest with halves to even.
    const double scaled = std::nearbyint(static_cast<double>(height) / width * static_cast<double>(PREVIEW_WIDTH));
    return std::max(1, static_cast<int>(scaled));
}

bool PreviewImage_LoadPending(DbHandle mainDb, DbHandle thumbDb, std::vector<PreviewPending>& pending) {
    pending.clear();
    std::set<int64_t> previewed;
    if (!DB_Query(thumbDb, "SELECT DISTINCT archivID FROM archiv_preview_data;")) return false;
    while (DB_NextRow(thumbDb)) previewed.insert(DB_GetInt(thumbDb, 0));
    const bool thumbFailed = DB_QueryFailed(thumbDb);
    DB_Finish(thumbDb);
    if (thumbFailed) return false;

    // A failed read of the documents leaves the pass empty.
    if (!DB_Query(mainDb, "SELECT ID, archiv_name, import_datum FROM Dok_Archiv;")) return true;
    while (DB_NextRow(mainDb)) {
        PreviewPending document{DB_GetInt(mainDb, 0), DB_GetText(mainDb, 1), DB_GetText(mainDb, 2)};
        if (!previewed.count(document.ID)) pending.push_back(std::move(document));
    }
    if (DB_QueryFailed(mainDb)) pending.clear();
    DB_Finish(mainDb);
    return true;
}

std::vector<std::vector<uint8_t>> PreviewImage_FromImage(const std::string& path, const std::string& extension) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes) || bytes.empty()) return {};
    imagecodec::RgbaImage image;
    const bool decoded = extension == "tga" ? imagecodec::DecodeTga(bytes.data(), bytes.size(), image)
                                            : imagecodec::Decode(bytes.data(), bytes.size(), image);
    if (!decoded) return {};
    std::vector<uint8_t> png = PreviewPng(image);
    if (png.empty()) return {};
    return {std::move(png)};
}

std::vector<std::vector<uint8_t>> PreviewImage_FromPdf(const std::string& path, const std::atomic<bool>* stop,
                                                       bool& timedOut) {
    timedOut = false;
    const auto started = std::chrono::steady_clock::now();
    std::string folder;
    const std::vector<std::string> pageFiles = RenderPdfPages(path, "orvane_thread_preview", folder, stop);
    std::vector<std::vector<uint8_t>> pages;
    for (const std::string& file : pageFiles) {
        std::vector<uint8_t> bytes;
        imagecodec::RgbaImage image;
        if (!ReadFile(file, bytes) || !imagecodec::DecodePng(bytes.data(), bytes.size(), image)) continue;
        std::vector<uint8_t> png = PreviewPng(image);
        if (!png.empty()) pages.push_back(std::move(png));
    }
    RemovePdfPageFolder(folder);
    const auto limit = std::chrono::milliseconds(std::min(gPdfToolLimits.noPageMs, gPdfToolLimits.totalMs));
    const bool stopped = stop && stop->load();
    timedOut = pageFiles.empty() && !stopped && std::chrono::steady_clock::now() - started >= limit;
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

int PreviewImage_Render(DbHandle thumbDb, int64_t docID, const std::string& path, const std::string& extension,
                        const std::atomic<bool>* stop, bool& timedOut) {
    timedOut = false;
    static const std::set<std::string> kImageTypes = {"png", "jpg", "jpeg", "tif", "tiff", "tga"};
    std::vector<std::vector<uint8_t>> pages;
    if (kImageTypes.count(extension)) pages = PreviewImage_FromImage(path, extension);
    else if (extension == "pdf") pages = PreviewImage_FromPdf(path, stop, timedOut);
    if (stop && stop->load()) return 0;
    return PreviewImage_StorePages(thumbDb, docID, extension, pages) ? 1 : 0;
}

void PreviewImage_Thread(int) {
    // Below-normal priority for this thread and the PDF tool it starts.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    if (!Pause(gPreviewTiming.startDelayMs)) return;
    for (;;) {
        std::vector<PreviewPending> pending;
        if (PreviewImage_LoadPending(gPreviewThreadDB, gPreviewThreadThumbDB, pending)) {
            for (const PreviewPending& document : pending) {
                if (!Pause(gPreviewTiming.perDocumentMs)) return;
                HandleDocument(document);
            }
        }
        ++gPassCount;
        if (!Pause(gPreviewTiming.passPauseMs)) return;
    }
}

void PreviewImage_StartThread() {
    if (gPreviewThread.joinable() || !gPreviewThreadDB || !gPreviewThreadThumbDB) return;
    gStopRequested = false;
    gPassCount = 0;
    gTimedOutDocuments.clear();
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
