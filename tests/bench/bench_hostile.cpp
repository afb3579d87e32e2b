// Time and peak memory of the parsers of outside input on the worst inputs we know of (the largest
// a small file can ask for). Each input runs in a child process of its own, whose peak resident size
// the kernel reports. Prints figures; run by hand: bench_hostile [name part].
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/word/word.h"
#include "tests/support/zip_entries.h"

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    std::function<std::string()> run;   // the outcome in a few words
};

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string gDir;

std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = gDir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// ---------------------------------------------------------------- Word

const char* kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

std::string Docx(const std::string& name, const std::string& body) {
    const std::string path = gDir + "/" + name;
    WriteZipEntries(path, {{"_rels/.rels", kRels},
                           {"word/document.xml",
                            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                                body + "</w:body></w:document>"}});
    return path;
}

// Opens, reads, replaces and saves the document as a letter does.
std::string WordLetter(const std::string& path) {
    std::string reason;
    const int64_t app = word::Start(reason);
    if (!app) return "no session: " + reason;
    const int64_t doc = word::Open(app, path, reason);
    std::string outcome;
    if (!doc) {
        outcome = "refused: " + reason;
    } else {
        size_t chars = 0;
        for (const word::TextItem& item : word::Texts(doc)) chars += item.text.size();
        const int replaced = word::Replace(doc, {{"{{x}}", "Wert"}}, word::AREA_ALL);
        outcome = "opened, " + std::to_string(chars) + " chars, " + std::to_string(replaced) + " replaced";
        if (!word::SaveAs(doc, gDir + "/out.docx", word::FORMAT_DOCX, reason)) outcome += ", not saved: " + reason;
    }
    word::Close(doc);
    word::Quit(app);
    return outcome;
}

std::vector<Case> WordCases() {
    const size_t partLimit = 64u << 20;
    return {
        {"docx: empty paragraphs filling a 64 MB part",
         [=] { return WordLetter(Docx("flat.docx", Repeat("<w:p/>", (partLimit - 200) / 6))); }},
        {"docx: 200000 nested w:customXml",
         [] {
             return WordLetter(Docx("deep.docx", Repeat("<w:customXml>", 200000) + "<w:p><w:r><w:t>{{x}}</w:t></w:r></w:p>" +
                                                     Repeat("</w:customXml>", 200000)));
         }},
        {"docx: one paragraph of placeholders filling a 64 MB part",
         [=] { return WordLetter(Docx("many.docx", "<w:p><w:r><w:t>" + Repeat("{{x}}", (partLimit - 300) / 5) + "</w:t></w:r></w:p>")); }},
    };
}

// ---------------------------------------------------------------- running

struct Figures {
    double ms = 0;
    long peakKb = 0;
    int status = 0;
};

Figures RunInChild(const Case& c, std::string& outcome) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const std::string text = c.run();
        (void)!write(pipeFds[1], text.data(), text.size());
        _exit(0);
    }
    close(pipeFds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) outcome.append(buffer, (size_t)n);
    close(pipeFds[0]);
    Figures f;
    rusage usage{};
    wait4(pid, &f.status, 0, &usage);
    f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    f.peakKb = usage.ru_maxrss;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    char pattern[] = "/tmp/orvane_bench_hostile_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    gDir = pattern;
    // The Word layer's start check needs a LibreOffice; reading and writing .docx needs none.
    const std::string office = WriteFile("soffice", "#!/bin/sh\nexit 0\n");
    fs::permissions(office, fs::perms::owner_all);
    word::Config config = word::GetConfig();
    config.soffice = office;
    config.tempRoot = gDir;
    word::SetConfig(config);

    std::vector<Case> cases = WordCases();
    const std::string filter = argc > 1 ? argv[1] : "";
    std::printf("%-60s %10s %10s  %s\n", "input", "ms", "peak MB", "outcome");
    for (const Case& c : cases) {
        if (!filter.empty() && std::string(c.name).find(filter) == std::string::npos) continue;
        std::string outcome;
        const Figures f = RunInChild(c, outcome);
        if (!WIFEXITED(f.status) || WEXITSTATUS(f.status) != 0)
            outcome = "CRASHED (" + std::to_string(WIFSIGNALED(f.status) ? WTERMSIG(f.status) : WEXITSTATUS(f.status)) + ") " + outcome;
        std::printf("%-60s %10.0f %10.1f  %s\n", c.name, f.ms, f.peakKb / 1024.0, outcome.c_str());
        std::fflush(stdout);
    }
    fs::remove_all(gDir);
    return 0;
}
