// The desktop's real opener (xdg-open through PATH) where it can open nothing: either none is on PATH,
// or one that, as xdg-open does when it finds no program for a document, ends with 3. Puts PATH and
// the opener stand-in back when it goes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/process.h"

class NoDesktopOpener {
public:
    enum Kind { NONE_ON_PATH, FINDS_NO_PROGRAM };
    // folder: an empty scratch folder of the test, for the opener's stand-in.
    NoDesktopOpener(Kind kind, const std::string& folder) : previousOpener_(proc::SetDesktopOpener({})) {
        const char* path = std::getenv("PATH");
        hadPath_ = path != nullptr;
        previousPath_ = path ? path : "";
        std::filesystem::create_directories(folder);
        if (kind == FINDS_NO_PROGRAM) {
            const std::string opener = folder + "/xdg-open";
            std::ofstream(opener) << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
            std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        }
        setenv("PATH", folder.c_str(), 1);
    }
    ~NoDesktopOpener() {
        if (hadPath_) setenv("PATH", previousPath_.c_str(), 1);
        else unsetenv("PATH");
        proc::SetDesktopOpener(previousOpener_);
    }
    NoDesktopOpener(const NoDesktopOpener&) = delete;
    NoDesktopOpener& operator=(const NoDesktopOpener&) = delete;

private:
    proc::DesktopOpener previousOpener_;
    std::string previousPath_;
    bool hadPath_ = false;
};
