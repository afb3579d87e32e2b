/*
 * Reads page images out of a zip pack and decodes most of them only when they are shown. Their
 * bytes wait in gVorschauPageFiles, index for index beside gVorschauImages, until
 * VorschauPageImage is asked for the page. For loading in the background a worker thread reads the
 * pack, decodes page 1 and leaves the result in gRead; a posted event then has TakeReadPages
 * install it. The worker itself touches neither of the two page lists.
 */
#include "letters/vorschau_pages.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "core/numbers/gadgets_letters.h"
#include "letters/template_analysis.h"
#include "letters/vorlagen_window.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/imagecodec/imagecodec.h"

std::vector<std::string> gVorschauPageFiles;

namespace {

constexpr size_t kMaxPages = 1000;
constexpr size_t kMaxPageBytes = 64u << 20;
constexpr int kVorschauRead = gui::EVENT_FIRST_CUSTOM + 1903;

// Frees the archive handle on each way out of ReadVorschauPack, early returns included.
struct PackReader {
    archive* handle = archive_read_new();
    ~PackReader() {
        if (handle) archive_read_free(handle);
    }
};

// What the worker read, handed to the interface thread whole.
struct ReadPages {
    std::vector<std::string> files;
    imagecodec::RgbaImage first;
    bool firstDecoded = false;
};

std::mutex gReadMutex;
std::optional<ReadPages> gRead;   // guarded by gReadMutex
std::thread gLoader;
std::atomic<bool> gLoaderStop{false};
int gLoaderWindow = -1;

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

void TakeReadPages() {
    std::optional<ReadPages> read;
    {
        std::lock_guard<std::mutex> lock(gReadMutex);
        read.swap(gRead);
    }
    // Nothing is there when StopVorschauLoading discarded the result before its event was handled.
    if (!read) return;
    SetVorschauPages(std::move(read->files));
    if (read->firstDecoded && !gVorschauImages.empty()) {
        const imagecodec::RgbaImage& page = read->first;
        const int image = gui::CatchImageRgba(gui::ANY, page.width, page.height, page.pixels.data(), page.hasAlpha);
        if (image > 0) {
            gVorschauImages.front() = image;
            // Swapping with an empty string gives the memory back, which clear() need not do.
            std::string().swap(gVorschauPageFiles.front());
        }
    }
    gVorschauPage = 1;
    DrawVorschauPage(gVorschauPage);
}

}  // namespace

std::vector<std::string> ReadVorschauPack(const std::string& path, const std::atomic<bool>* stop) {
    std::vector<std::string> files;
    PackReader pack;
    if (!pack.handle || path.empty()) return files;
    archive_read_support_format_zip(pack.handle);
    if (archive_read_open_filename(pack.handle, path.c_str(), 1 << 16) != ARCHIVE_OK) return files;
    archive_entry* entry = nullptr;
    while (files.size() < kMaxPages && !Stopped(stop) && archive_read_next_header(pack.handle, &entry) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        std::string data;
        char buffer[1 << 16];
        la_ssize_t got = 0;
        // Reading stops once the entry exceeds 64 MB, by one buffer at most; the test below then
        // drops it and the next entry follows.
        while (data.size() <= kMaxPageBytes && (got = archive_read_data(pack.handle, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<size_t>(got));
        if (got < 0 || data.empty() || data.size() > kMaxPageBytes) continue;
        if (imagecodec::DetectFormat(data.data(), data.size()) == imagecodec::Format::Unknown) continue;
        files.push_back(std::move(data));
    }
    return files;
}

void SetVorschauPages(std::vector<std::string> files) {
    // Has to come first, as it also empties gVorschauPageFiles.
    FreeVorschauImages();
    gVorschauImages.assign(files.size(), 0);
    gVorschauPageFiles = std::move(files);
}

// A page that can't be decoded is removed and the next one takes its number. Of three pages with
// page 2 broken, asking for 2 gives the former page 3 and leaves two pages; with page 3 broken,
// asking for 3 gives 0.
int VorschauPageImage(int page) {
    while (page >= 1 && page <= static_cast<int>(gVorschauImages.size())) {
        const size_t index = static_cast<size_t>(page - 1);
        const int known = static_cast<int>(gVorschauImages[index]);
        if (known > 0 && gui::IsImage(known)) return known;
        const std::string* file = index < gVorschauPageFiles.size() ? &gVorschauPageFiles[index] : nullptr;
        const int image = !file || file->empty() ? 0 : gui::CatchImage(gui::ANY, file->data(), file->size());
        if (image > 0) {
            gVorschauImages[index] = image;
            std::string().swap(gVorschauPageFiles[index]);
            return image;
        }
        gVorschauImages.erase(gVorschauImages.begin() + page - 1);
        if (index < gVorschauPageFiles.size()) gVorschauPageFiles.erase(gVorschauPageFiles.begin() + page - 1);
    }
    return 0;
}

void StartVorschauLoading(const std::string& packPath, int window) {
    // Assigning to a thread that is still joinable would end the program, so the former worker is
    // joined first.
    StopVorschauLoading();
    gLoaderStop = false;
    gLoaderWindow = window;
    gui::BindEvent(kVorschauRead, TakeReadPages, window);
    gLoader = std::thread([packPath, window] {
        ReadPages read;
        try {
            read.files = ReadVorschauPack(packPath, &gLoaderStop);
            // Page 1 comes decoded; a file the codecs here do not take is left to the interface thread.
            if (!read.files.empty() && !gLoaderStop)
                read.firstDecoded = imagecodec::Decode(read.files.front().data(), read.files.front().size(), read.first);
        } catch (...) {
            return;   // out of memory: no pages
        }
        if (gLoaderStop) return;
        {
            std::lock_guard<std::mutex> lock(gReadMutex);
            gRead = std::move(read);
        }
        // Posted only after gRead is filled, so the handler finds the pages.
        gui::PostEvent(kVorschauRead, window, GAD_VORSCHAU_CANVAS);
    });
}

void StopVorschauLoading() {
    gLoaderStop = true;
    // Joined before gRead is emptied, as the worker could otherwise store a result afterwards. The
    // wait lasts until the entry being read or page 1 being decoded is done.
    if (gLoader.joinable()) gLoader.join();
    if (gLoaderWindow >= 0) gui::UnbindEvent(kVorschauRead, gLoaderWindow);
    gLoaderWindow = -1;
    std::lock_guard<std::mutex> lock(gReadMutex);
    gRead.reset();
}
