// What the fuzz targets share: a check that ends the run like a crash, a private folder for the
// files a parser reads, and the GUI layer started headless with every requester answered.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/gui/gui_core.h"
#include "platform/gui/gui_requester.h"

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

// A folder of the process's own below /tmp, made on first use and kept until it ends.
inline const std::string& FuzzFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/orvane_fuzz_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made);
    }();
    return folder;
}

inline std::string FuzzWriteFile(const std::string& name, const void* data, size_t size) {
    const std::string path = FuzzFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    FUZZ_CHECK(out.good());
    return path;
}

// Requesters are answered at once: the first button, empty input, no file.
inline void FuzzStartGui(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    gui::Init(*argc, *argv);
    gui::SetResponder([](const gui::RequesterCall&) {
        gui::RequesterAnswer answer;
        answer.button = gui::ID_OK;
        return answer;
    });
}
