// What the fuzz targets share: a check that ends the run like a crash, a private folder for the
// files a parser reads, and the GUI layer started headless with every requester answered.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A folder of the process's own below /tmp, made on first use and removed when the process exits.
inline const std::string& FuzzFolder() {
    // The name outlives the static objects, which are gone before the removal runs.
    static const std::string& folder = *[] {
        char pattern[] = "/tmp/orvane_fuzz_XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        const std::string* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(FuzzFolder(), ignored);
        });
        return made;
    }();
    return folder;
}

inline std::string FuzzWriteFile(const std::string& name, const void* data, size_t size) {
    const std::string path = FuzzFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    FUZZ_CHECK(!out.fail());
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
