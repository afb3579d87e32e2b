// An archive with the Word layer on a stand-in LibreOffice: the stand-in answers the start check and
// "converts" by copying a prepared PDF of as many pages as the test wants (or fails when told), and
// the page tool of the runnable tree renders that PDF. Temporary folders lie below the test's folder.
#pragma once


#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "tests/archive/archive_fixture.h"
#include "core/settings.h"
#include "docx_fixture.h"
#include "zip_entries.h"
#include "letters/letter_files.h"
#include "letters/letters.h"
#include "letters/template_analysis.h"
#include "letters/vorlagen_window.h"
#include "core/numbers/windows.h"
#include "platform/word/word.h"
#include "scripted_responder.h"

// The line of the analysis' warning that names TemplateEntries' footer placeholder.
inline const char* kFooterWarning = "\r{{Fuss}} (Fußzeile)\r";

// Of the shared test support (pdf_fixture.h, whose file writer this folder takes from file_bytes.h).
std::string MakeGreyPdf(const std::vector<int>& greys);

class LetterFixture : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (HasFatalFailure()) return;
        savedTemp_ = gTempDir;
        savedBin_ = gBinDir;
        savedWord_ = word::GetConfig();
        gTempDir = dir_ + "/temp/";
        std::filesystem::create_directories(gTempDir);
        std::filesystem::create_directories(dir_ + "/wordtmp");
        const char* tests = std::getenv("ORVANE_TEST_BIN");
        gBinDir = std::string(tests && *tests ? tests : std::filesystem::read_symlink("/proc/self/exe").parent_path().string()) +
                  "/../run/bin/";
        // Opened for editing it stands for the user's LibreOffice: without a profile of its own it hands
        // the file to the instance already running and ends; with one it keeps the document open (and
        // its lock file beside it) while the file "editing" exists, then stays in its start window
        // while "start_center" exists.
        std::ofstream(dir_ + "/soffice")
            << "#!/bin/sh\n"
               "case \"$*\" in *--version*) exit 0;; esac\n"
               "case \"$*\" in *--writer*)\n"
               "  own=0; doc=''\n"
               "  for a in \"$@\"; do case \"$a\" in -env:UserInstallation=*) own=1;; -*) ;; *) doc=\"$a\";; esac; done\n"
               "  [ $own = 1 ] && [ -f \"" << dir_ << "/editing\" ] || exit 0\n"
               "  lock=\"$(dirname \"$doc\")/.~lock.$(basename \"$doc\")#\"; : > \"$lock\"\n"
               "  while [ -f \"" << dir_ << "/editing\" ]; do sleep 0.05; done\n"
               "  rm -f \"$lock\"\n"
               "  while [ -f \"" << dir_ << "/start_center\" ]; do sleep 0.05; done\n"
               "  exit 0;;\n"
               "esac\n"
               "[ -f \"" << dir_ << "/office_fails\" ] && { echo kaputt >&2; exit 3; }\n"
               "out=''; in=''; fmt=''\n"
               "while [ $# -gt 0 ]; do case \"$1\" in --outdir) out=\"$2\"; shift;; --convert-to) fmt=\"$2\"; shift;;"
               " -*) ;; *) in=\"$1\";; esac; shift; done\n"
               "[ -n \"$out\" ] || exit 0\n"
               "name=$(basename \"$in\"); name=\"${name%.*}\"\n"
               // While the file "hold" exists the conversion waits, at most 30 s.
               "i=0; while [ -f \"" << dir_ << "/hold\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
               "cp \"" << dir_ << "/pages.pdf\" \"$out/$name.$fmt\"\n";
        std::filesystem::permissions(dir_ + "/soffice", std::filesystem::perms::owner_all);
        word::Config c = savedWord_;
        c.tempRoot = dir_ + "/wordtmp";
        c.soffice = dir_ + "/soffice";
        word::SetConfig(c);
        Pages(3);
    }
    void TearDown() override {
        FreeVorschauImages();
        gPlatzhalterList.clear();
        gVorlageDokumentID = 0;
        word::SetConfig(savedWord_);
        gTempDir = savedTemp_;
        gBinDir = savedBin_;
        ArchiveFixture::TearDown();
    }
    // The PDF every conversion gives from now on.
    void Pages(int count) {
        std::vector<int> greys;
        for (int i = 0; i < count; ++i) greys.push_back(40 + 30 * i % 220);
        WriteBytes(dir_ + "/pages.pdf", MakeGreyPdf(greys));
    }
    void OfficeFails(bool fails) {
        if (fails) std::ofstream(dir_ + "/office_fails") << "1";
        else std::filesystem::remove(dir_ + "/office_fails");
    }
    int64_t ImportDocx(const std::string& name, const docx_fixture::Entries& entries, int64_t zweigID = 0) {
        docx_fixture::WriteZip(source_ + name, entries);
        return ImportDokument(source_ + name, 0, 0, 0, 0, zweigID, 0);
    }
    // The analysis of a template that TemplateEntries made: it warns of the footer's placeholder.
    static int AnalyseWarned(int64_t vorlageID) {
        ScriptedResponder responder;
        responder.ExpectMessage("Warnung", kFooterWarning, gui::ID_OK);
        return AnalyseVorlage(vorlageID);
    }
    static std::vector<std::string> StoredPlaceholders(int64_t vorlageID) {
        std::vector<std::string> rows;
        EXPECT_TRUE(DB_Query(gDB, "SELECT platzhalter FROM vorlagen_platzhalter WHERE vorlagenID=? ORDER BY ID;", {vorlageID}));
        while (DB_NextRow(gDB)) rows.push_back(DB_GetText(gDB, 0));
        DB_Finish(gDB);
        return rows;
    }
    static std::vector<int64_t> PackRows(int64_t vorlageID) {
        std::vector<int64_t> ids;
        EXPECT_TRUE(DB_Query(gDB, "SELECT ID FROM Dok_Archiv WHERE datei_name=? ORDER BY ID;", {VorschauPackName(vorlageID)}));
        while (DB_NextRow(gDB)) ids.push_back(DB_GetInt(gDB, 0));
        DB_Finish(gDB);
        return ids;
    }
    // The entry names of a ZIP file in the order they stand in it.
    static std::vector<std::string> EntryNames(const std::string& path) {
        std::vector<std::string> names;
        for (const auto& entry : ReadZipEntries(path)) names.push_back(entry.first);
        return names;
    }

    std::string savedTemp_, savedBin_;
    word::Config savedWord_;
};

// A template with a placeholder split over two runs in the primary header, one in a text box of that
// header, one in a body text box (shape and old-style copy) anchored in a paragraph with its own
// placeholder, one in a table cell, a bold counter and a plain paragraph; {{Fuss}} in the footer.
inline docx_fixture::Entries TemplateEntries(const std::string& extraParagraph = "") {
    using namespace docx_fixture;
    const std::string header = "<w:p><w:r><w:t>{{Bet</w:t></w:r><w:r><w:t>reff}}</w:t></w:r></w:p><w:p>" +
                               Box(P("{{Adr.Name}}"), P("{{Adr.Name}}")) + "</w:p>";
    const std::string body =
        "<w:p><w:r><w:t xml:space=\"preserve\">Anker {{Anker}} </w:t></w:r>" + Box(P("{{Box}}"), P("{{Box}}")) + "</w:p>" +
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"9000\"/></w:tblGrid><w:tr><w:tc>" + P("Zelle {{Zelle}}") + "</w:tc></w:tr></w:tbl>" +
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Nr. {{Zähler.Brief}}</w:t></w:r></w:p>" + P("{{Absatz}}") +
        extraParagraph;
    Entries entries = Package(body, header, P("{{Fuss}}"), false);
    for (auto& [name, data] : entries)
        if (name == "word/header2.xml") data = Xml("w:hdr", P("Erste Seite"));
    return entries;
}

// The body of a long template: pages - 1 page breaks, each followed by a paragraph.
inline std::string FurtherPages(int pages) {
    std::string body;
    for (int page = 2; page <= pages; ++page)
        body += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>" + docx_fixture::P("Seite " + std::to_string(page));
    return body;
}

inline const std::vector<std::string> kTemplatePlaceholders = {"{{Betreff}}", "{{Adr.Name}}", "{{Box}}",       "{{Zelle}}",
                                                               "{{Anker}}",   "{{Zähler.Brief}}", "{{Absatz}}"};
