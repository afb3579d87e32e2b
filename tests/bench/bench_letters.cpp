// The letters' speed: a 3-page letter from a template filed as .docx and PDF (LibreOffice writes the
// PDF), and the analysis of that template (placeholders, PDF, page images, pack). Run by hand:
//   build/tests/bench_letters [runs]
// Target: each under 3 s. With --write-demo-pack DIR it analyses the sample template of the help
// folder as document 1 and writes its pack orvane_preview_images_1.opi into DIR.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "bench_letter_support.h"
#include "tests/support/zip_entries.h"
#include "core/db.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "core/open_databases.h"
#include "app/sample_data.h"
#include "core/settings.h"
#include "letters/letter_files.h"
#include "letters/letters.h"
#include "letters/placeholders.h"
#include "letters/template_analysis.h"
#include "letters/write_letter.h"
#include "platform/gui/gui.h"
#include "platform/word/word.h"
#include "widgets/select_gadget.h"

namespace fs = std::filesystem;

namespace {

// The worst run is printed beside the median because one slow start would vanish in it: 900, 1000
// and 2500 ms give median 1000, worst 2500. times must hold at least one value, since the largest
// is dereferenced.
void Report(const char* what, const std::vector<double>& times) {
    BenchPrintf("bench_letters: %-44s median %8.1f ms, worst %8.1f ms (%zu runs)\n", what, Median(times),
                *std::max_element(times.begin(), times.end()), times.size());
}

}  // namespace

int main(int argc, char** argv) {
    // argc > 2 makes sure that DIR is there before argv[2] is read further down.
    const bool writePack = argc > 2 && std::string(argv[1]) == "--write-demo-pack";
    const int runs = writePack ? 1 : PositiveArgument(argc, argv, 1, 3);
    if (!BenchStartGuiOffscreen(argc, argv, "bench_letters")) return 1;
    std::string dir, demo;
    if (!SetUpLetterBench("bench_letters", dir, demo)) return 1;

    int status = 0;
    if (writePack) {
        const int64_t id = ImportDokument(demo, 0, 0, 0, 0, 0, 0);
        bool failed = false;
        // The pack's file name carries document number 1, so the import must have given exactly
        // that ID; with another one the analysis is not even started.
        if (id != 1 || AnalyseVorlage(id) != 1) {
            std::fprintf(stderr, "bench_letters: the sample template could not be analysed\n");
            status = 1;
        } else {
            const std::string target = std::string(argv[2]) + "/" + kSamplePackFile;
            // Without overwrite_existing, copy_file would throw when DIR already holds a pack from
            // an earlier call.
            fs::copy_file(ArchivRowPath(FindVorschauPackID(id, failed)), target, fs::copy_options::overwrite_existing);
            std::printf("bench_letters: %zu placeholders, %zu pages, pack written to %s\n", gPlatzhalterList.size(),
                        gVorschauImages.size(), target.c_str());
        }
    } else {
        WriteLongTemplate(demo, dir + "/Brief.docx", 3);
        const int64_t id = ImportDokument(dir + "/Brief.docx", 0, 0, 0, 0, 0, 0);
        if (id <= 0) BenchFail("the template could not be imported");
        std::vector<double> analysis, letter;
        // A step that failed would time something else.
        auto analyse = [&] {
            // The result lives outside the timed lambda, so it can be checked after the clock has
            // stopped.
            int analysed = 0;
            analysis.push_back(TimeMs([&] { analysed = AnalyseVorlage(id); }));
            if (analysed != 1) BenchFail("the template could not be analysed");
        };
        // The analyses come before the letters because the placeholder list is read, and given its
        // values, further down.
        for (int run = 0; run < runs; ++run) analyse();
        std::printf("bench_letters: %zu placeholders, %zu pages\n", gPlatzhalterList.size(), gVorschauImages.size());

        // The letter window's filing controls, both copies ticked.
        gui::OpenWindow(WIN_VORLAGE, 0, 0, 1030, 565, "Vorlage: Brief.docx", gui::WF_TITLEBAR);
        gui::CheckBoxGadget(GAD_SCHREIBEN_WORD2ARCHIV, 805, 25, 220, 20, "");
        gui::CheckBoxGadget(GAD_SCHREIBEN_PDF2ARCHIV, 805, 50, 220, 20, "");
        gui::SetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV, 1);
        gui::SetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV, 1);
        gui::StringGadget(GAD_SCHREIBEN_ARCHIVNAME, 805, 250, 210, 20, "Brief {{Adr.Name}}");
        for (int gadget : {GAD_SCHREIBEN_ARCHIVPFAD, GAD_SCHREIBEN_ADRESSAKTE, GAD_SCHREIBEN_PROJEKTAKTE})
            SelectGadget_Create(gadget, 805, 150, 210, 20, "");
        gui::ComboBoxGadget(GAD_SCHREIBEN_DOCTYPE, 805, 320, 220, 20);
        // Gives each placeholder a value to fill in. An entry spelled {{Adr.Name}} loses its two
        // opening braces and keeps five characters, which makes "Wert Adr.N". substr throws on an
        // entry shorter than two characters.
        for (PlatzhalterData& element : gPlatzhalterList) element.wert = "Wert " + element.platzhalter.substr(2, 5);
        // Adds up the return values, 1 standing for a filed letter as in the check of the last
        // loop. With returns of 1, 1 and 0 it prints 2 of 3, and the exit status becomes 1.
        int written = 0;
        for (int run = 0; run < runs; ++run)
            letter.push_back(TimeMs([&] { written += CreateVorlageDokument(id, 0); }));
        std::printf("bench_letters: %d of %d letters filed\n", written, runs);
        // The share of LibreOffice itself: one start that turns the template into a PDF.
        std::vector<double> office;
        for (int run = 0; run < runs; ++run) {
            std::string reason;
            bool converted = false;
            office.push_back(
                TimeMs([&] { converted = word::Convert(dir + "/Brief.docx", "pdf", dir + "/nur.pdf", reason); }));
            if (!converted) BenchFail("LibreOffice made no PDF: %s", reason.c_str());
        }
        Report("LibreOffice alone: .docx to PDF", office);
        Report("analysis of a 3-page template", analysis);
        Report("3-page letter filed as .docx and PDF", letter);
        status = written == runs ? 0 : 1;

        // Our own share: the same flows with a stand-in office that hands back the PDF made above.
        std::ofstream(dir + "/soffice") << "#!/bin/sh\ncase \"$*\" in *--version*) exit 0;; esac\n"
                                           "out=''; in=''\nwhile [ $# -gt 0 ]; do case \"$1\" in --outdir) out=\"$2\"; shift;;"
                                           " -*) ;; *) in=\"$1\";; esac; shift; done\n[ -n \"$out\" ] || exit 0\n"
                                           "n=$(basename \"$in\"); cp \""
                                        << dir << "/nur.pdf\" \"$out/${n%.*}.pdf\"\n";
        // The stream above is a temporary, so the script is written and closed by now; it needs
        // the execute right to be started as a program. It answers --version with success, takes
        // the word after --outdir as the target directory and the last word that is no option as
        // the input. For Brief.docx it copies nur.pdf to Brief.pdf in that directory.
        fs::permissions(dir + "/soffice", fs::perms::owner_all);
        // Changes a copy of the current configuration, so that its other values stay as they were.
        word::Config config = word::GetConfig();
        config.soffice = dir + "/soffice";
        word::SetConfig(config);
        // analyse() appends to the same vector; without clearing, the medians below would mix runs
        // with and without LibreOffice.
        analysis.clear();
        letter.clear();
        for (int run = 0; run < runs; ++run) {
            analyse();
            int filed = 0;
            letter.push_back(TimeMs([&] { filed = CreateVorlageDokument(id, 0); }));
            // A letter that failed ends the bench here, as its short time would pull the median
            // down.
            if (filed != 1) BenchFail("the letter was not filed");
        }
        // Set against the lines printed earlier, these show what is left without the conversion: a
        // letter of 2000 ms there and 150 ms here spends about 1850 ms on the office.
        Report("analysis, PDF handed back at once", analysis);
        Report("letter, PDF handed back at once", letter);
    }
    // The database is closed before the bench directory is deleted with the template, nur.pdf and
    // the script.
    DB_Close(gDB);
    fs::remove_all(dir);
    return status;
}
