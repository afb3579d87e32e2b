/*
 * Checks the parts of the Word layer that run LibreOffice: the start check, conversion to PDF, and
 * opening a .doc. The failure tests write small shell scripts that play the office, so they run
 * without an installation, while the other two look for soffice in PATH and are skipped without
 * it. UseOffice sets the program in the layer's shared configuration, so it has to be called
 * before the step that starts the office. Tests end by checking that the temporary root is empty.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef ORVANE_HAVE_POPPLER
#include <poppler-document.h>
#include <poppler-page.h>
#endif

#include "docx_fixture.h"
#include "platform/word/word.h"

using namespace docx_fixture;

namespace {

// A stat line reads like "42 (soffice) Z 1". The name may itself contain brackets, so the last one
// is taken, and the state stands two characters behind it. A zombie counts as gone: it has ended
// and merely waits to be reaped. Without a closing bracket, as when the text is empty, the process
// is taken as gone too.
bool Gone(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close == std::string::npos || stat[close + 2] == 'Z';
}

// Returns the first executable hit in PATH order, as a shell would. Empty entries are skipped, and
// an unset PATH or no hit gives an empty string.
std::string FindInPath(const std::string& program) {
    std::istringstream dirs(getenv("PATH") ? getenv("PATH") : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    return "";
}

// Joins the text of the pages, with a line end after each. Without Poppler, or when the file does
// not load, the result is empty, so checks on it belong inside the same #ifdef.
std::string PdfText(const std::string& path) {
#ifdef ORVANE_HAVE_POPPLER
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path));
    if (!doc) return "";
    std::string text;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) continue;
        const poppler::byte_array bytes = page->text().to_utf8();
        text.append(bytes.begin(), bytes.end());
        text += '\n';
    }
    return text;
#else
    return "";
#endif
}

class WordOfficeTest : public WordTest {
protected:
    // Starts from the current configuration so that its other settings are kept.
    void UseOffice(const std::string& program, int timeoutSeconds = 120) {
        word::Config c = word::GetConfig();
        c.soffice = program;
        c.timeoutSeconds = timeoutSeconds;
        word::SetConfig(c);
    }
    // LibreOffice itself, or the test is skipped where it is not installed.
    bool UseRealOffice() {
        // When nothing is found the configuration stays as it was and the caller skips its test.
        const std::string program = FindInPath("soffice");
        if (program.empty()) return false;
        UseOffice(program);
        return true;
    }
};

const std::string kValue = "Müller & Söhne <GmbH>";

std::string LetterBody() {
    return P("Sehr geehrte {{Adr.Name}},") + P("{{Tabelle.1}}") +
           "<w:tbl><w:tblGrid><w:gridCol w:w=\"9000\"/></w:tblGrid><w:tr><w:tc>" + P("Zelle {{Zelle}}") +
           "</w:tc></w:tr></w:tbl>" + P("Mit freundlichen Grüßen");
}

}  // namespace

TEST_F(WordOfficeTest, WithoutLibreOfficeStartGivesTheMessage) {
    UseOffice(dir_ + "/fehlt/soffice");
    std::string reason;
    EXPECT_EQ(word::Start(reason), 0);
    EXPECT_NE(reason.find("nicht gefunden"), std::string::npos) << reason;
    const std::string message = word::StartFailedMessage(reason);
    EXPECT_EQ(message.rfind("Das Word-Objekt für de Vorlage konnte nicht initialisiert werden!\r\rBitte stellen Sie sicher, "
                            "dass auf diesem System LibreOffice Writer installiert ist!\r\rFehler:\r",
                            0),
              0u);
    // The reason must stand at the very end of the message. ASSERT is not needed before the
    // substr, since the checks above already show a message with a long fixed opening.
    EXPECT_EQ(message.substr(message.size() - reason.size()), reason);
    // An office that does not answer its start check is refused as well.
    WriteScript(dir_ + "/kaputt", "exit 3\n");
    UseOffice(dir_ + "/kaputt");
    EXPECT_EQ(word::Start(reason), 0);
    EXPECT_NE(reason.find("Fehlercode 3"), std::string::npos) << reason;
    EXPECT_TRUE(TempRootIsEmpty());
}

TEST_F(WordOfficeTest, AHangingConversionIsKilledWithEverythingItStarted) {
    // Answers the start check, then hangs with a child of its own.
    WriteScript(dir_ + "/haengt",
                "case \"$*\" in *--version*) exit 0;; esac\n"
                "sleep 600 & echo \"$$ $!\" > \"$(dirname \"$0\")/pids.tmp\"; mv \"$(dirname \"$0\")/pids.tmp\" \"$(dirname \"$0\")/pids\"\n"
                "wait\n");
    UseOffice(dir_ + "/haengt", 1);
    const std::string path = MakeDocx("brief.docx", Package(LetterBody()));
    {
        OpenDoc d(path);
        ASSERT_NE(d.doc, 0) << d.reason;
        std::string reason;
        // The script hangs on any call except --version, so the one-second limit must end the
        // first real call it gets. The 600-second sleep would far outlast the test if just the
        // script itself were killed.
        EXPECT_FALSE(word::SaveAs(d.doc, dir_ + "/brief.pdf", word::FORMAT_PDF, reason));
        EXPECT_EQ(reason, "Die Umwandlung durch LibreOffice wurde nach 1 s abgebrochen.");
        EXPECT_FALSE(fs::exists(dir_ + "/brief.pdf"));
        pid_t leader = 0, child = 0;
        // The script writes both process numbers under a temporary name and then renames the file,
        // so it is never seen half written. The two assertions below stop the test if no numbers
        // were read, as 0 names no process to look for.
        std::istringstream(ReadFile(dir_ + "/pids")) >> leader >> child;
        ASSERT_GT(leader, 0);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(Gone(leader));
        EXPECT_TRUE(Gone(child));
        // Only a real PDF counts: an office that ends well but writes nothing fails the save.
        WriteScript(dir_ + "/leer", "exit 0\n");
        // Uses the same open document, which must stay usable after the failed save.
        UseOffice(dir_ + "/leer");
        EXPECT_FALSE(word::SaveAs(d.doc, dir_ + "/brief.pdf", word::FORMAT_PDF, reason));
        EXPECT_NE(reason.find("keine PDF-Datei"), std::string::npos) << reason;
        EXPECT_FALSE(fs::exists(dir_ + "/brief.pdf"));
    }
    EXPECT_TRUE(TempRootIsEmpty());
}

TEST_F(WordOfficeTest, ADocTemplateIsConvertedOnOpeningAndLeftAsItWas) {
    if (!UseRealOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const std::string docx =
        MakeDocx("quelle.docx", Package(LetterBody(), P("Kopf {{Kopf}}"), P("Fuss {{Fuss}}")));
    const std::string doc = dir_ + "/vorlage.doc";
    std::string reason;
    // Makes a real binary template from the .docx, with the same office that later has to read it.
    ASSERT_TRUE(word::Convert(docx, "doc", doc, reason)) << reason;
    const std::string before = ReadFile(doc);
    std::vector<word::TextItem> texts;
    {
        OpenDoc d(doc);
        ASSERT_NE(d.doc, 0) << d.reason;
        texts = word::Texts(d.doc);
    }
    EXPECT_EQ(ReadFile(doc), before);
    // Texts are joined per area, so the checks do not depend on how the conversion divides
    // paragraphs and cells into items.
    std::string header, cells, paragraphs;
    for (const word::TextItem& t : texts) {
        if (t.area == word::AREA_HEADER) header += t.text;
        if (t.area == word::AREA_CELLS) cells += t.text;
        if (t.area == word::AREA_PARAGRAPHS) paragraphs += t.text;
    }
    EXPECT_NE(header.find("Kopf {{Kopf}}"), std::string::npos) << header;
    EXPECT_NE(cells.find("Zelle {{Zelle}}"), std::string::npos) << cells;
    EXPECT_NE(paragraphs.find("Sehr geehrte {{Adr.Name}},"), std::string::npos) << paragraphs;
    // The footer's text must not slip into the body paragraphs on its way through the conversion.
    EXPECT_EQ(paragraphs.find("{{Fuss}}"), std::string::npos);
    EXPECT_TRUE(TempRootIsEmpty());
}

TEST_F(WordOfficeTest, TwoLettersBecomePdfsAtTheSameTime) {
    if (!UseRealOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    const std::string path = MakeDocx("vorlage.docx", Package(LetterBody(), P("Kopf {{Adr.Name}}"), P("Fuss"), false));
    std::atomic<int> saved{0};
    // Each thread writes just its own element and the vector keeps its size, so no lock is needed.
    // The main thread reads the reasons after the joins.
    std::vector<std::string> reasons(2);
    std::vector<std::thread> writers;
    for (int i = 0; i < 2; ++i)
        writers.emplace_back([&, i] {
            OpenDoc d(path);
            if (!d.doc) {
                reasons[i] = d.reason;
                return;
            }
            word::Replace(d.doc, {{"{{Adr.Name}}", kValue}, {"{{Zelle}}", "Nummer " + std::to_string(i)}}, word::AREA_ALL);
            // The loop runs over a list fetched once, so turning a paragraph into a table does not
            // disturb it. The placeholder is recognised by the paragraph's whole text.
            for (const word::ParagraphInfo& p : word::Paragraphs(d.doc)) {
                if (p.text != "{{Tabelle.1}}") continue;
                word::TablePlan plan;
                plan.widthPercent = {30, 70};
                plan.rows = {{{{"Pos."}, {"Bezeichnung"}}, true}, {{{"1"}, {"Ware eins"}}, false}};
                word::TableWidths widths;
                std::string why;
                word::ParagraphToTable(d.doc, p.id, plan, widths, why);
            }
            if (word::SaveAs(d.doc, dir_ + "/brief" + std::to_string(i) + ".pdf", word::FORMAT_PDF, reasons[i])) ++saved;
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(saved.load(), 2) << reasons[0] << " / " << reasons[1];
    for (int i = 0; i < 2; ++i) {
        const std::string pdf = dir_ + "/brief" + std::to_string(i) + ".pdf";
        EXPECT_EQ(ReadFile(pdf).substr(0, 5), "%PDF-");
#ifdef ORVANE_HAVE_POPPLER
        const std::string text = PdfText(pdf);
        EXPECT_NE(text.find("Sehr geehrte " + kValue), std::string::npos) << text;
        EXPECT_NE(text.find("Kopf " + kValue), std::string::npos) << text;
        // The number differs per thread, so a letter that received the other one's content would
        // show here.
        EXPECT_NE(text.find("Nummer " + std::to_string(i)), std::string::npos) << text;
        EXPECT_NE(text.find("Ware eins"), std::string::npos) << text;
        EXPECT_EQ(text.find("{{"), std::string::npos) << text;
#endif
    }
    EXPECT_TRUE(TempRootIsEmpty());
}
