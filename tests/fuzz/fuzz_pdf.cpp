// PDF files through our page renderer (bin/pdftopng), its code run in process: a file is refused or
// its pages are written, and nothing else happens to it.
#include <cstdint>
#include <filesystem>
#include <string>

#define main PdfToPngMain
#include "tools/pdftopng/pdftopng.cpp"
#undef main

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string pdf = FuzzWriteFile("fuzz.pdf", data, size);
    const std::string pages = FuzzFolder() + "/seiten";
    std::filesystem::remove_all(pages);
    std::filesystem::create_directory(pages);
    const std::string root = pages + "/seite";
    gLoadErrors = 0;   // counted per run of the tool
    char name[] = "pdftopng", quiet[] = "-q";
    char* argv[] = {name, quiet, const_cast<char*>(pdf.c_str()), const_cast<char*>(root.c_str()), nullptr};
    const int status = PdfToPngMain(4, argv);
    FUZZ_CHECK(status == 0 || status == 1 || status == 2);
    if (status == 1) FUZZ_CHECK(std::filesystem::is_empty(pages));
    return 0;
}
