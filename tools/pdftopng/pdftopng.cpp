// pdftopng [-q] [-r dpi] <pdf> <root>: writes page n of the PDF as root-nnnnnn.png (six digits), each
// file renamed into place only when complete. Pages are rendered at dpi (150 by default) unless that
// would exceed a pixel budget; a larger page gets the resolution that keeps it within. Exit 0: done;
// 1: unreadable, damaged or locked PDF (no file written); 2: anything else (usage, rendering or
// writing failed).
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kMaxPages = 1000;
// Pixels of one rendered page at most (4 bytes each while rendering): every page up to A2 at 150 dpi
// (A4 is 1240 x 1754) keeps its resolution, so that templates stay readable, while a page of 5 x 5 m
// cannot ask for gigabytes.
constexpr double kMaxPagePixels = 16.0 * 1024 * 1024;
bool gQuiet = false;
int gLoadErrors = 0;

void OnPopplerMessage(const std::string& message, void*) {
    ++gLoadErrors;
    if (!gQuiet) std::fprintf(stderr, "pdftopng: %s\n", message.c_str());
}

int Usage() {
    std::fprintf(stderr, "usage: pdftopng [-q] [-r dpi] <pdf> <root>\n");
    return 2;
}

// The resolution for a page: dpi, or less when the page would exceed the pixel budget at dpi.
double PageResolution(const poppler::page& page, int dpi) {
    const poppler::rectf box = page.page_rect(poppler::crop_box);
    const double squareInches = std::fabs(box.width() / 72.0 * (box.height() / 72.0));
    if (!std::isfinite(squareInches) || squareInches <= 0) return dpi;
    return std::min<double>(dpi, std::sqrt(kMaxPagePixels / squareInches));
}

std::string PageFile(const std::string& root, int page) {
    char number[24];   // room for any int, so nothing is cut
    std::snprintf(number, sizeof number, "-%06d.png", page);
    return root + number;
}

}  // namespace

int main(int argc, char** argv) {
    int dpi = 150;
    std::string pdf, root;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-q") == 0) {
            gQuiet = true;
        } else if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || value < 1 || value > 1200) return Usage();
            dpi = static_cast<int>(value);
        } else if (positional == 0) {
            pdf = argv[i];
            ++positional;
        } else if (positional == 1) {
            root = argv[i];
            ++positional;
        } else {
            return Usage();
        }
    }
    if (positional != 2 || pdf.empty() || root.empty()) return Usage();

    poppler::set_debug_error_function(OnPopplerMessage, nullptr);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf));
    // A file poppler had to repair while loading counts as damaged: its pages may be missing or wrong.
    if (!document || document->is_locked() || gLoadErrors > 0 || document->pages() < 1) return 1;

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const int pages = document->pages() < kMaxPages ? document->pages() : kMaxPages;
    for (int index = 0; index < pages; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page) return 2;
        const double resolution = PageResolution(*page, dpi);
        const poppler::image image = renderer.render_page(page.get(), resolution, resolution);
        if (!image.is_valid()) return 2;
        const std::string target = PageFile(root, index + 1);
        const std::string partial = target + ".part";
        if (!image.save(partial, "png")) {
            std::remove(partial.c_str());
            return 2;
        }
        if (std::rename(partial.c_str(), target.c_str()) != 0) {
            std::remove(partial.c_str());
            return 2;
        }
    }
    return 0;
}
