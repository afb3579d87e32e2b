// Peak memory and CPU time of the preview worker on the worst files it may meet: strips that scale to
// absurd heights, an image at the pixel limit and one just above it, and a PDF with a huge page. Each
// file is rendered by a process of its own (this program started anew), so that its peak is its own.
// Prints the figures; run by hand (not by ctest):
//   build/tests/bench_preview_limits
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/preview_worker.h"
#include "core/settings.h"
#include "platform/imagecodec/imagecodec.h"
#include "platform/process/process.h"
#include "tests/support/preview_images.h"
#include "tests/support/pdf_fixture.cpp"   // MakeGreyPdf; the bench links no test support
#include "bench_support.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* what;
    const char* file;
    std::string (*make)();
};

const Case kCases[] = {
    {"1 x 100000 PNG", "strip.png", [] { return BandedPng(1, 100000, 1000); }},
    {"10 x 20000 PNG", "slip.png", [] { return BandedPng(10, 20000, 40); }},
    {"8192 x 8192 JPEG (the pixel limit)", "limit.jpg", [] { return MakeJpeg(8192, 8192, 200, 120, 40); }},
    {"8193 x 8192 JPEG (just above)", "above.jpg", [] { return MakeJpeg(8193, 8192, 200, 120, 40); }},
    {"PDF, one page of 10800 x 10800 pt", "huge.pdf", [] { return PdfWithPageBox({120}, "10800 10800"); }},
};

// The child's part: renders one file and says what came of it.
int Render(const std::string& file) {
    bool unusable = false, timedOut = false;
    const std::string extension = fs::path(file).extension().string().substr(1);
    const std::vector<std::vector<uint8_t>> pages =
        extension == "pdf" ? PreviewImage_FromPdf(file, nullptr, timedOut, unusable)
                           : PreviewImage_FromImage(file, extension, unusable);
    imagecodec::RgbaImage first;
    if (!pages.empty()) imagecodec::DecodePng(pages[0].data(), pages[0].size(), first);
    std::printf("%zu page(s), first %d x %d%s", pages.size(), first.width, first.height, unusable ? ", unusable" : "");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    gBinDir = fs::path(self).parent_path().string() + "/../run/bin/";
    proc::SetOwnHelperFolder(gBinDir);
    if (argc == 4 && std::strcmp(argv[1], "--render") == 0) {
        gTempDir = argv[3];
        return Render(argv[2]);
    }
    const std::string dir = FreshBenchDir("orvane-bench-limits-" + std::to_string(getpid()));
    // The files are made by a process of their own too: this one stays small, as its children start as copies.
    const pid_t maker = fork();
    if (maker == 0) {
        for (const Case& c : kCases) WriteBytes(dir + "/" + c.file, c.make());
        _exit(0);
    }
    int status = 0;
    waitpid(maker, &status, 0);
    for (const Case& c : kCases) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            std::printf("bench_preview_limits: %-36s ", c.what);
            std::fflush(stdout);
            const std::string file = dir + "/" + c.file;
            execl(self.c_str(), self.c_str(), "--render", file.c_str(), (dir + "/").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        BenchPrintf(" | peak %7.1f MB, CPU %6.2f s%s\n", usage.ru_maxrss / 1024.0, cpu,
                    WIFSIGNALED(status) ? " (killed by a signal)" : "");
    }
    std::error_code error;
    fs::remove_all(dir, error);
    return 0;
}
