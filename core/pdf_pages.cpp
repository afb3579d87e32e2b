/*
 * Turns a PDF into one PNG per page with an external tool, and packs files into a ZIP in the temp
 * folder. RenderPdfPages makes a folder, lets RunPdfTool fill it under watch and then collects the
 * pages by counting up their file names. ConvertPdfToPng builds on that and loads each page as a
 * GUI image, which ties it to the interface thread. ZipFilesToTemp is independent of the rendering
 * and writes through libarchive.
 */
#include "core/pdf_pages.h"

#include <archive.h>
#include <archive_entry.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/settings.h"
#include "core/temp_folders.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/process/process.h"

PdfToolLimits gPdfToolLimits;

std::string PdfPageTool() { return proc::OwnHelperProgram("pdftopng"); }

namespace {

// Limits both the pages counted as progress and the pages returned.
constexpr int kMaxPages = 1000;

// Must match the names the tool writes, or no progress is seen and no page is found. Root
// "/tmp/a/doc" and page 7 give "/tmp/a/doc-000007.png".
std::string PageFile(const std::string& root, int page) {
    char number[16];
    std::snprintf(number, sizeof number, "-%06d.png", page);
    return root + number;
}

// A failing file_size returns the largest possible value, which is above 0; the final check of
// error turns that into false.
bool NonEmptyFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0 && !error;
}

// File names are appended directly, so gTempDir has to end with "/".
std::string TempRoot() { return gTempDir.empty() ? std::string("/tmp/") : gTempDir; }

// Runs the tool and watches it: a page finished resets the no-progress timer; a stop request, no page
// for too long or too long a run kill it.
bool RunPdfTool(const std::string& pdf, const std::string& root, const std::atomic<bool>* stop) {
    const int64_t tool = proc::RunProgram(PdfPageTool(), {"-q", pdf, root}, "", proc::RUN_HIDE_OUTPUT);
    if (tool == 0) return false;
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // Starts at the launch, so the first page too must appear within noPageMs.
    auto lastProgress = started;
    int pagesSeen = 0;
    bool ended = false;
    // The assignment in the condition lets the code after the loop tell a tool that ended by
    // itself from one that was given up.
    while (!(ended = proc::WaitProgram(tool, 50))) {
        const auto now = Clock::now();
        // Several pages may be finished between two looks, so the count runs on until the next
        // file is missing or empty.
        while (pagesSeen < kMaxPages && NonEmptyFile(PageFile(root, pagesSeen + 1))) {
            ++pagesSeen;
            lastProgress = now;
        }
        const bool stale = now - lastProgress > std::chrono::milliseconds(gPdfToolLimits.noPageMs);
        const bool tooLong = now - started > std::chrono::milliseconds(gPdfToolLimits.totalMs);
        if ((stop && stop->load()) || stale || tooLong) break;
    }
    if (!ended) proc::KillProgram(tool);
    // Read before CloseProgram gives up the handle. A run that was killed counts as failed even if
    // it left pages behind.
    const bool done = ended && proc::ProgramExitCode(tool) == 0;
    proc::CloseProgram(tool);
    return done;
}

}  // namespace

std::vector<std::string> RenderPdfPages(const std::string& pdf, const std::string& baseName, std::string& folder,
                                        const std::atomic<bool>* stop) {
    folder.clear();
    std::vector<std::string> pages;
    if (pdf.empty() || baseName.empty() || baseName.find('/') != std::string::npos) return pages;
    const std::string made = MakeProgramTempFolder("orvane_pdf_");
    if (made.empty()) return pages;
    // Set before the tool runs, so the caller can also remove what a failed run left.
    folder = made + "/";
    const std::string root = folder + baseName;
    if (!RunPdfTool(pdf, root, stop)) return pages;
    for (int page = 1; page <= kMaxPages; ++page) {
        const std::string file = PageFile(root, page);
        // Ends at the first gap: with pages 1, 2 and 4 present, only 1 and 2 are returned.
        if (!NonEmptyFile(file)) break;
        pages.push_back(file);
    }
    return pages;
}

void RemovePdfPageFolder(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

int ConvertPdfToPng(const std::string& pdf, const std::string& baseName, std::vector<int64_t>& images,
                    std::vector<std::string>& files, int keepFiles) {
    images.clear();
    files.clear();
    std::string folder;
    for (const std::string& page : RenderPdfPages(pdf, baseName, folder)) {
        // Both lists grow together even when loading gives 0, so one index fits image and file.
        images.push_back(gui::LoadImage(gui::ANY, page));
        files.push_back(page);
    }
    // Outside the loop, so the folder of a failed run goes too. The paths in files stay listed
    // although their files are then gone.
    if (keepFiles == 0) RemovePdfPageFolder(folder);
    return 0;
}

namespace {

struct ArchiveWriter {
    archive* handle = archive_write_new();
    ~ArchiveWriter() {
        if (handle) archive_write_free(handle);
    }
};

struct EntryHandle {
    archive_entry* handle = archive_entry_new();
    ~EntryHandle() {
        if (handle) archive_entry_free(handle);
    }
};

// The entry's size is declared before its data, so a file that grows or shrinks while being read
// makes the result false.
bool AddFile(archive* pack, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    if (!in || !std::filesystem::is_regular_file(path, error)) return false;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return false;
    EntryHandle entry;
    if (!entry.handle) return false;
    archive_entry_set_pathname(entry.handle, std::filesystem::path(path).filename().c_str());
    archive_entry_set_filetype(entry.handle, AE_IFREG);
    archive_entry_set_perm(entry.handle, 0644);
    archive_entry_set_size(entry.handle, static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry.handle, time(nullptr), 0);
    if (archive_write_header(pack, entry.handle) != ARCHIVE_OK) return false;
    std::vector<char> buffer(1 << 16);
    uintmax_t written = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last read usually comes up short but still delivers data: 150000 bytes arrive as
        // 65536, 65536 and 18928.
        const std::streamsize got = in.gcount();
        if (got <= 0) break;
        if (archive_write_data(pack, buffer.data(), static_cast<size_t>(got)) != got) return false;
        written += static_cast<uintmax_t>(got);
    }
    return !in.bad() && written == size && archive_write_finish_entry(pack) == ARCHIVE_OK;
}

}  // namespace

std::string ZipFilesToTemp(const std::string& name, const std::vector<std::string>& files) {
    if (name.empty() || files.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return "";
    const std::string target = TempRoot() + name;
    // The partial file lies in the target's folder, so the rename stays within one file system and
    // swaps the pack in one step.
    std::string partial = target + ".XXXXXX";
    const int fd = mkstemp(partial.data());
    if (fd < 0) return "";
    bool ok = false;
    {
        ArchiveWriter pack;
        ok = pack.handle && archive_write_set_format_zip(pack.handle) == ARCHIVE_OK &&
             archive_write_set_options(pack.handle, "zip:compression=deflate") == ARCHIVE_OK;
        // Older libarchive lacks the level option; its deflate default is level 6 anyway.
        if (ok) archive_write_set_options(pack.handle, "zip:compression-level=6");
        ok = ok && archive_write_open_fd(pack.handle, fd) == ARCHIVE_OK;
        for (size_t i = 0; ok && i < files.size(); ++i) ok = AddFile(pack.handle, files[i]);
        // Closing writes the ZIP's central directory, so a failure here spoils the pack. The
        // descriptor stays open for the fsync below.
        if (pack.handle && archive_write_close(pack.handle) != ARCHIVE_OK) ok = false;
    }
    // fsync stands first so that it runs in any case; the data should be on disk before the rename
    // makes it visible.
    ok = fsync(fd) == 0 && ok;
    close(fd);
    if (ok && std::rename(partial.c_str(), target.c_str()) == 0) return target;
    std::remove(partial.c_str());
    return "";
}
