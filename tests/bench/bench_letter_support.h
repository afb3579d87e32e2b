// What the letter benches share: a data folder with a new database, and templates made longer from
// the sample template of the help folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/sample_data.h"
#include "archive/archive.h"
#include "bench_support.h"
#include "core/db.h"
#include "core/open_databases.h"
#include "core/settings.h"
#include "platform/process/process.h"
#include "tests/support/zip_entries.h"

// The sample template with its body `pages` times, a page break between the copies.
inline void WriteLongTemplate(const std::string& demo, const std::string& target, int pages) {
    ZipEntries entries = ReadZipEntries(demo);
    for (auto& [name, data] : entries) {
        if (name != "word/document.xml") continue;
        const size_t open = data.find("<w:body>") + 8;
        const size_t sect = data.find("<w:sectPr");
        const std::string body = data.substr(open, sect - open);
        std::string bodies = body;
        for (int page = 1; page < pages; ++page) bodies += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" + body;
        data = data.substr(0, open) + bodies + data.substr(sect);
    }
    WriteZipEntries(target, entries);
}

// A fresh folder for the bench `name` with its temporary and archive folders and a new database
// opened as gDB; demo names the sample template. False, said on stderr, when the database could not
// be made.
inline bool SetUpLetterBench(const char* name, std::string& dir, std::string& demo) {
    const std::string exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    dir = FreshBenchDir(std::string("orvane-") + name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir + "/temp");
    std::filesystem::create_directories(dir + "/Archiv");
    gTempDir = dir + "/temp/";
    gBinDir = exeDir + "/../run/bin/";
    proc::SetOwnHelperFolder(gBinDir);
    gArchivPfad = dir + "/Archiv/";
    demo = exeDir + "/../run/Hilfe/" + kSampleTemplateFile;
    std::ifstream in(gBinDir + DB_INIT_FILE);
    std::stringstream script;
    script << in.rdbuf();
    if (!DB_CreateFile(dir + "/main.db") || !(gDB = DB_Open(dir + "/main.db")) || !in ||
        !DB_RunScript(gDB, script.str())) {
        std::fprintf(stderr, "%s: the database could not be made\n", name);
        return false;
    }
    return true;
}
