// PDF pages as PNG files through our tool bin/pdftopng (beside the program), and as numbered images for
// the interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The tool is stopped when it finishes no page for noPageMs or runs longer than totalMs.
struct PdfToolLimits {
    int noPageMs = 60000;
    int totalMs = 600000;
};
extern PdfToolLimits gPdfToolLimits;   // tests lower them

// The page tool's path: the program's own, beside its executable.
std::string PdfPageTool();

// Thread-safe. Renders every page (at most 1000) into a fresh private folder below gTempDir as
// baseName-000001.png ... and returns the page files in page order; none when the tool failed, timed out,
// was stopped through *stop, or the PDF has no page. The folder goes into *folder ("" when none was
// made); the caller removes it with RemovePdfPageFolder.
std::vector<std::string> RenderPdfPages(const std::string& pdf, const std::string& baseName, std::string& folder,
                                        const std::atomic<bool>* stop = nullptr);
void RemovePdfPageFolder(const std::string& folder);

// Interface thread. Empties both lists, then appends one image and its page file per page (image 0
// when a page file cannot be decoded). keepFiles 0 removes the page files and their folder afterwards;
// otherwise they stay where the listed paths say. Returns 0.
int ConvertPdfToPng(const std::string& pdf, const std::string& baseName, std::vector<int64_t>& images,
                    std::vector<std::string>& files, int keepFiles);

// Packs the files into gTempDir + name as a ZIP (deflate, level 6), each under its file name alone, in
// list order; an existing pack of that name is replaced only by a complete one. "" when the name is
// empty or holds "/", the list is empty, or any file cannot be packed.
std::string ZipFilesToTemp(const std::string& name, const std::vector<std::string>& files);
