/*
 * Opens the letter window on a template, acts in it as a user would, and compares what is on disk
 * and in the database afterwards. The fixture seeds one address, a counter, an archive branch, a
 * document type and a history type, then analyses a template; the tests fill the form and click
 * inside the window's modal loop. RunWindow returns after the window has closed, so archive rows,
 * history, counter and files are mostly read after it. Failure tests look at the same places and
 * want them unchanged. A message must be scripted before the action that raises it, and shared
 * lists and hooks are put back afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "activities/activities.h"
#include "addresses/addresses.h"
#include "archive/archive.h"
#include "archive/archive_store.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/gadgets_address_choosers.h"
#include "core/numbers/gadgets_letters.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "core/process_watch.h"
#include "gui_input.h"
#include "gui_wait.h"
#include "invoicing/invoicing.h"
#include "letter_fixture.h"
#include "letters/letters.h"
#include "letters/placeholder_form.h"
#include "letters/placeholders.h"
#include "letters/word_table_layouts.h"
#include "modal_steps.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_requester.h"
#include "platform/process/process.h"
#include "scripted_responder.h"
#include "widgets/select_gadget.h"

namespace {

// The counter starts at 41, which gives the tests their measure: 41 afterwards means that no
// letter was written, 42 that one was, however many copies of it were filed.
class LetterWriting : public LetterFixture {
protected:
    void SetUp() override {
        LetterFixture::SetUp();
        // A failed ASSERT in the base set-up leaves only that function, so its result has to be
        // asked for here before anything uses the database.
        if (HasFatalFailure()) return;
        // The slash in the name is deliberate test data: it cannot stand in a file name, so the
        // archive shows "Müller_Schmidt GbR" while the history and the letter's text keep
        // "Müller/Schmidt GbR".
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden (anrede, vorname, name, anschrift, plz, ort, land, kundennr, email, web, "
                                   "telefon, fax, kundentypID) VALUES ('Firma', '', 'Müller/Schmidt GbR', 'Weg 1', '10115', "
                                   "'Berlin', '', '', '', '', '', '', 0);"));
        // Read straight after its insert: the next INSERT on the same connection would replace the
        // value. The other IDs below follow the same order.
        adrID_ = DB_LastInsertID(gDB);
        LoadAdressen();
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Counter_data (bezeichnung, placeholder, valueInt, preZeros, isFor) "
                                   "VALUES ('Brief', 'B-%Z%', 41, 0, 0);"));
        zaehlerID_ = DB_LastInsertID(gDB);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Sub (bezeichnung, parentID) VALUES ('Briefe', 0);"));
        zweigID_ = DB_LastInsertID(gDB);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Types (bezeichnung) VALUES ('Schreiben');"));
        typID_ = DB_LastInsertID(gDB);
        LoadDokumentTypMap();
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf_typs (bezeichnung, iconFile) VALUES ('Brief', '');"));
        verlaufTypID_ = DB_LastInsertID(gDB);
        LoadVerlaufTypen();
        // The template is imported last and analysed at once. A test that wants another template
        // overwrites vorlageID_ and repeats these three steps, since RunWindow opens whatever
        // vorlageID_ holds at that moment.
        vorlageID_ = ImportDocx("Vorlage.docx", TemplateEntries());
        ASSERT_EQ(AnalyseWarned(vorlageID_), 1);
        // Drops the page images that the analysis left in the shared list, so that the letter
        // window starts with none of them.
        FreeVorschauImages();
    }
    void TearDown() override {
        // These lists are globals and outlive the test; left filled, they would show the next test
        // records whose database is gone.
        gAdressList.clear();
        gRechnungList.clear();
        gRechnungPosList.clear();
        LetterFixture::TearDown();
    }
    // What the user fills in: typed values, both copies, branch, type, history type, name pattern.
    void FillForm() {
        // Works only while the letter window is open, since the input gadgets belong to it. The
        // value is made from the placeholder's name without its two brace pairs: "{{Betreff}}" has
        // 11 characters, substr(2, 7) leaves "Betreff", and "Wert Betreff" is typed. Distinct
        // values let a test see which field went where.
        for (const PlatzhalterData& element : gPlatzhalterList)
            if (element.art == PLATZHALTER_EINGABE) gui::SetGadgetText(element.inputGadget, "Wert " + element.platzhalter.substr(2, element.platzhalter.size() - 4));
        // The fixed start "Brief" is what LetterRows searches for; a test that changes this
        // pattern would no longer find its letters there.
        gui::SetGadgetText(GAD_SCHREIBEN_ARCHIVNAME, "Brief {{Adr.Name}}");
        // Both copies are switched on here, so a test that wants one or neither has to switch them
        // off after FillForm, not before.
        gui::SetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV, 1);
        gui::SetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV, 1);
        SelectGadget_SetValue(GAD_SCHREIBEN_ARCHIVPFAD, zweigID_);
        SelectItemByData(GAD_SCHREIBEN_DOCTYPE, typID_);
        SelectItemByData(GAD_SCHREIBEN_VERLAUF_TYP, verlaufTypID_);
    }
    void RunWindow(const std::vector<Step>& steps, const LetterPresets& presets = {}) {
        // The call blocks in the window's modal loop while the steps run inside it, so steps may
        // capture the test's locals by reference. The last step has to end the window; the closing
        // function at the end is the way out when the steps get stuck.
        DriveModalSteps([&] { WriteLetterWithPresets(vorlageID_, presets); }, steps, [] { CloseBox(WIN_VORLAGE); });
        EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
    }
    // Asks the database and not a list in memory, so the tests see what was really stored.
    int64_t StoredZaehler() { return Count("SELECT valueInt FROM Counter_data WHERE ID=?;", {zaehlerID_}); }

    int64_t adrID_ = 0, zaehlerID_ = 0, zweigID_ = 0, typID_ = 0, verlaufTypID_ = 0, vorlageID_ = 0;
};

using Row = std::tuple<std::string, int64_t, int64_t, int64_t, int64_t>;   // name, address, project, branch, type

// Ordered by ID, so the copy filed first comes first: with both copies on, rows[0] is the Word
// file and rows[1] the PDF. It reads through whatever gDB points to, which lets the crash test run
// it on a copied database.
std::vector<std::pair<int64_t, Row>> LetterRows() {
    std::vector<std::pair<int64_t, Row>> rows;
    EXPECT_TRUE(DB_Query(gDB, "SELECT ID, datei_name, kundenID, projID, subArchivID, docTypID FROM Dok_Archiv "
                              "WHERE datei_name LIKE 'Brief%' ORDER BY ID;"));
    while (DB_NextRow(gDB))
        rows.push_back({DB_GetInt(gDB, 0), Row{DB_GetText(gDB, 1), DB_GetInt(gDB, 2), DB_GetInt(gDB, 3), DB_GetInt(gDB, 4),
                                              DB_GetInt(gDB, 5)}});
    DB_Finish(gDB);
    return rows;
}

// The run holding the text carries bold.
bool InBoldRun(const std::string& xml, const std::string& text) {
    // Looks at the first place where the text occurs; a text that is missing counts as not bold.
    const size_t at = xml.find(text);
    if (at == std::string::npos) return false;
    // The nearest run start before the text is the larger of two hits, as a run may open with or
    // without attributes. Searching for "<w:r" alone would also hit "<w:rPr>". A miss is turned
    // into 0 first, because npos is the largest size_t and would win the max: hits at 120 and npos
    // give 120.
    const size_t run = std::max(xml.rfind("<w:r>", at) == std::string::npos ? 0 : xml.rfind("<w:r>", at),
                                xml.rfind("<w:r ", at) == std::string::npos ? 0 : xml.rfind("<w:r ", at));
    // Only the stretch from the run's start to the text is searched, so bold in a later run does
    // not count.
    return xml.substr(run, at - run).find("<w:b/>") != std::string::npos;
}

}  // namespace

// Escape without a value typed closes the letter window at once; with one typed it asks whether to
// throw it away: "Nein", the default, keeps the window with the value, "Ja" closes it, writing nothing.
TEST_F(LetterWriting, EscapeAsksBeforeTypedValuesGo) {
    const auto escape = [] { PressKeys(gui::QtWidgetOfWindow(WIN_VORLAGE), {kEscapeKey}); };
    const std::string title = "Vorlage: Vorlage.docx";
    // The untouched form comes first, with no message scripted: one Escape has to be enough to
    // close it.
    RunWindow({InWindow(WIN_VORLAGE, title, 1, escape)});

    ScriptedResponder responder;
    const std::string question = "Das Schreiben wurde geändert. Sollen die Änderungen verworfen werden?";
    // Both live outside the steps, because the gadget number found in the first step is needed in
    // the second and the result is checked after the window is gone.
    int betreff = 0;
    bool kept = false;
    RunWindow({InWindow(WIN_VORLAGE, title, 1,
                        [&] {
                            // The field is looked up by its placeholder while the window is open,
                            // since its gadget number comes with the form.
                            for (const PlatzhalterData& element : gPlatzhalterList)
                                if (element.platzhalter == "{{Betreff}}") betreff = element.inputGadget;
                            ASSERT_NE(betreff, 0);
                            ClickAndType(betreff, "Angebot");
                            // Scripted before the key is sent, so the answer is ready when the
                            // question comes. The flags are part of the check: MB_DEFBUTTON2 makes
                            // "Nein" the button that a hasty Enter would take.
                            responder.ExpectMessage(gui::kDropChangesTitle, question, gui::ID_NO,
                                                    gui::MB_YESNO | gui::MB_ICONQUESTION | gui::MB_DEFBUTTON2);
                            escape();
                        }),
               [&] {
                   // As long as the first question is unanswered the step reports false and does
                   // nothing. Otherwise it could judge the window too early and mix the second
                   // question with the first.
                   if (responder.Pending() != 0) return false;
                   // Noted before the second Escape, which closes the window and takes the field
                   // with it.
                   kept = gui::IsWindow(WIN_VORLAGE) && gui::GetGadgetText(betreff) == "Angebot";
                   responder.ExpectMessage(gui::kDropChangesTitle, question, gui::ID_YES);
                   escape();
                   return true;
               }});
    EXPECT_TRUE(kept) << "Nein keeps the window with the value";
    // Zero left means that both scripted questions were really asked; a window that closed without
    // asking would leave one over.
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_TRUE(LetterRows().empty());
}

// One letter in two formats has to count as one letter: two archive rows, but one history entry
// linked to both and one step of the counter.
TEST_F(LetterWriting, FiledAsWordAndPdfWithAssignmentsHistoryAndOneCounterStep) {
    // Asked for before the letter is written. Afterwards the counter stands one further and would
    // give the number of the next letter, not the one to be found in this document.
    const std::string number = GetZaehlerNextText(zaehlerID_);
    ASSERT_FALSE(number.empty());
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                        [&] {
                            // The address comes from the presets alone; FillForm does not touch
                            // the selector, so the adrID_ in the rows below proves that the preset
                            // reached the archive.
                            EXPECT_EQ(SelectGadget_GetValue(gPlatzhalterForm.adresseSelect), adrID_);
                            EXPECT_FALSE(gui::IsGadgetHidden(GAD_SCHREIBEN_ADRESSAKTE));
                            FillForm();
                            ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
                        })},
              LetterPresets{.adresseID = adrID_});

    const auto rows = LetterRows();
    ASSERT_EQ(rows.size(), 2u);
    // The underscore replaces the slash of the name. The project is 0 because none was preset or
    // chosen.
    EXPECT_EQ(rows[0].second, (Row{"Brief Müller_Schmidt GbR.docx", adrID_, 0, zweigID_, typID_}));
    EXPECT_EQ(rows[1].second, (Row{"Brief Müller_Schmidt GbR.pdf", adrID_, 0, zweigID_, typID_}));
    // One step from 41, not two, although two files were made.
    EXPECT_EQ(StoredZaehler(), 42);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM verlauf;"), 1);
    // The history text is the same name pattern filled in, but with its slash and without a file
    // ending, as it never becomes a file name.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM verlauf WHERE bemerkung='Brief Müller/Schmidt GbR' AND verlauf_typID=? AND adrID=?;",
                    {verlaufTypID_, adrID_}),
              1);
    // Both archive rows have to be linked to the history entry; a count of 1 would mean that one
    // copy cannot be reached from it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM verlauf_addData WHERE fTable='Dok_Archiv' AND fID IN (?, ?);",
                    {rows[0].first, rows[1].first}),
              2);

    const auto docx = docx_fixture::ReadZip(ArchivRowPath(rows[0].first));
    // A leftover "{{" in the body or the two headers means a placeholder that was not filled. A
    // part missing from the pack makes at() throw, which fails the test as well.
    for (const char* part : {"word/document.xml", "word/header1.xml", "word/header2.xml"})
        EXPECT_EQ(docx.at(part).find("{{"), std::string::npos) << part;
    // The footer is not filled: its placeholder stays as typed in the template. That is the
    // behaviour the analysis warns of, so this line has to change together with that warning.
    EXPECT_NE(docx.at("word/footer1.xml").find("{{Fuss}}"), std::string::npos);
    EXPECT_NE(docx.at("word/header1.xml").find("Müller/Schmidt GbR"), std::string::npos);
    EXPECT_NE(docx.at("word/header1.xml").find("Wert Betreff"), std::string::npos);
    // The first "Anker" is the template's own text, "Wert Anker" the typed value; the pair shows
    // that the text beside a placeholder survives the filling.
    EXPECT_NE(docx.at("word/document.xml").find("Anker Wert Anker"), std::string::npos);
    EXPECT_NE(docx.at("word/document.xml").find("Wert Box"), std::string::npos);
    // The number has to take over the formatting of the run its placeholder stood in, not arrive
    // as plain text.
    EXPECT_TRUE(InBoldRun(docx.at("word/document.xml"), number));
    // The working files of filling and converting have to be gone once the letter is filed.
    EXPECT_TRUE(std::filesystem::is_empty(gTempDir));
}

// A template whose paragraph sits 200000 levels deep in custom XML is read, written and converted
// like any other.
TEST_F(LetterWriting, ATemplateNestedDeepIsAnalysedFiledAndConverted) {
    // At this depth, code that calls itself once for each level would need 200000 nested calls and
    // run out of stack. Reading, filling and converting therefore have to walk the tree without
    // recursion, and a change to any of them is caught here.
    vorlageID_ = ImportDocx("Tief.docx", TemplateEntries(Nest("<w:customXml w:element=\"x\">", "</w:customXml>",
                                                                             200000, docx_fixture::P("{{Tief}}"))));
    ASSERT_EQ(AnalyseWarned(vorlageID_), 1);
    FreeVorschauImages();
    // The placeholder at the very bottom has to be among those stored by the analysis, otherwise
    // the form would have no field for it.
    const std::vector<std::string> placeholders = StoredPlaceholders(vorlageID_);
    EXPECT_NE(std::find(placeholders.begin(), placeholders.end(), "{{Tief}}"), placeholders.end());
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Tief.docx", 1, [&] {
        // No address is preset here, so it is chosen by hand; the name pattern takes
        // "{{Adr.Name}}" from it.
        SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
        FillForm();
        ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
    })});
    const auto rows = LetterRows();
    ASSERT_EQ(rows.size(), 2u);
    const std::string body = docx_fixture::ReadZip(ArchivRowPath(rows[0].first)).at("word/document.xml");
    EXPECT_NE(body.find("Wert Tief"), std::string::npos);
    EXPECT_EQ(body.find("{{"), std::string::npos);
    // Filling keeps the wrapping elements. The blank at the end of the search text limits the
    // count to opening tags, since a closing one reads "</w:customXml>".
    EXPECT_EQ(docx_fixture::Count(body, "<w:customXml "), 200000u);

    DokumentData letter;
    letter.ID = rows[0].first;
    letter.datei_name = std::get<0>(rows[0].second);
    // The conversion finds its document in this list by ID, so the letter just filed is entered
    // with its ID and file name.
    gDokumentList = {letter};
    ScriptedResponder responder;
    responder.ExpectMessage("Erfolgreich", "Die PDF Datei wurde im DMS hinterlegt!", gui::ID_OK);
    EXPECT_GT(ConvertDokumentToPdf(letter.ID, 1), 0);
}

// Three steps in one window: a creation that fails, a preview that works, then closing. The filled
// form has to survive the failure, because the second step goes on with it without filling it
// again.
TEST_F(LetterWriting, AFailingConverterAndAPreviewFileNothingAndMoveNoCounter) {
    ScriptedResponder responder;
    // The expected text gives only the beginning of the message; the converter's exit code has to
    // be shown to the user.
    responder.ExpectMessage("Fehler", "Das Schreiben konnte nicht erstellt werden!\r\rFehler:\rLibreOffice ist mit dem Fehlercode 3",
                            gui::ID_OK);
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                        [&] {
                            SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
                            FillForm();
                            // The converter is made to fail only now, after the set-up's analysis
                            // has gone through it.
                            OfficeFails(true);
                            ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
                        }),
               InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                        [&] {
                            OfficeFails(false);
                            // The failed attempt must not have opened anything; the one file
                            // counted at the end therefore comes from the preview.
                            EXPECT_TRUE(opened_.empty());
                            ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_PDF_VORSCHAU);
                        }),
               InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, [&] {
                   // The letter is not written: the close box asks before the filled form goes.
                   responder.ExpectMessage(gui::kDropChangesTitle, "Das Schreiben wurde geändert.", gui::ID_YES);
                   CloseBox(WIN_VORLAGE);
               })});
    EXPECT_TRUE(LetterRows().empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM verlauf;"), 0);
    EXPECT_EQ(StoredZaehler(), 41);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened_[0]).extension(), ".pdf");
    // The window is closed by now and the preview file is still there with content, since a viewer
    // started on it may read it later.
    EXPECT_GT(FileBytes(opened_[0]), 0);
}

TEST_F(LetterWriting, ConversionToPdfKeepsTheAssignmentsAndTakesOnlyWordFiles) {
    // The upper-case ending is on purpose: the file type has to be recognised regardless of case,
    // and the result is named "Angebot.pdf".
    docx_fixture::WriteZip(source_ + "Angebot.DOCX", TemplateEntries());
    // Project 2, project file 3 and address file 4 are different numbers, so that two assignments
    // swapped by the conversion would show in the query below.
    const int64_t docID = ImportDokument(source_ + "Angebot.DOCX", adrID_, 2, 3, 4, zweigID_, typID_);
    ASSERT_GT(docID, 0);
    DokumentData source;
    source.ID = docID;
    source.datei_name = "Angebot.DOCX";
    source.kundenID = adrID_;
    source.projID = 2;
    source.projAktenID = 3;
    source.kundenAktenID = 4;
    source.subArchivID = zweigID_;
    source.docTypID = typID_;
    gDokumentList = {source};
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Erfolgreich", "Die PDF Datei wurde im DMS hinterlegt!", gui::ID_OK);
        responder.ExpectMessage("Erfolgreich", "Die PDF Datei wurde im DMS hinterlegt!", gui::ID_OK);
        EXPECT_GT(ConvertDokumentToPdf(docID, 1), 0);
        // Converting again does not replace the first PDF: each run files a row of its own, hence
        // two messages and two rows below.
        EXPECT_GT(ConvertDokumentToPdf(docID, 1), 0);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv WHERE datei_name='Angebot.pdf' AND kundenID=? AND projID=2 AND "
                    "projAktenID=3 AND kundenAktenID=4 AND subArchivID=? AND docTypID=?;",
                    {adrID_, zweigID_, typID_}),
              2);
    EXPECT_TRUE(std::filesystem::is_empty(gTempDir));

    // Only the list entry is renamed, while the archive row keeps its old name. The refusal shows
    // that the list entry counts as long as there is one.
    gDokumentList[0].datei_name = "Angebot.rtf";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Nicht unterstützter Dateityp!", gui::ID_OK);
        EXPECT_EQ(ConvertDokumentToPdf(docID, 1), 0);
    }
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Die Instanz des Eintrags konnte nicht ermittelt werden!", gui::ID_OK);
        // An ID that neither the list nor the archive knows gives 0 and a message.
        EXPECT_EQ(ConvertDokumentToPdf(docID + 100, 0), 0);
    }
    // Still the two from before: the refused conversions left no row. The wider pattern would also
    // catch a PDF under a slightly different name.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv WHERE datei_name LIKE 'Angebot%.pdf';"), 2);

    // A document that no list shows, as a letter just edited under the watch, is read from the archive.
    gDokumentList.clear();
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Erfolgreich", "Die PDF Datei wurde im DMS hinterlegt!", gui::ID_OK);
        EXPECT_GT(ConvertDokumentToPdf(docID, 1), 0);
    }
    // The third PDF comes from the archive row alone, so address and type are checked again: they
    // cannot have come from the emptied list.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv WHERE datei_name='Angebot.pdf' AND kundenID=? AND docTypID=?;",
                    {adrID_, typID_}),
              3);
}

TEST_F(LetterWriting, OpeningForEditingFilesTheWordCopyAndWatchesIt) {
    {
        // The block lets go of the lock before the window runs. std::mutex is not recursive, so
        // holding it across RunWindow would block the code there that enters the new watch.
        std::lock_guard<std::mutex> lock(gProcessWatchMutex);
        gProcessWatchList.clear();
    }
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                        [&] {
                            SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
                            FillForm();
                            // Switched off against FillForm, so that the next step can see that
                            // choosing to edit switches it on by itself.
                            gui::SetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV, 0);
                            // The box is ticked before its event is sent, so that the handler
                            // finds it on.
                            gui::SetGadgetState(GAD_SCHREIBEN_OPENWORD, 1);
                            ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_OPENWORD);
                        }),
               InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, [&] {
                   // Editing wants the Word copy alone.
                   EXPECT_EQ(gui::GetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV), 1);
                   EXPECT_EQ(gui::GetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV), 0);
                   // Disabled as well as off: otherwise the user could tick the PDF again, which
                   // would freeze a state that is about to be edited.
                   EXPECT_TRUE(gui::IsGadgetDisabled(GAD_SCHREIBEN_PDF2ARCHIV));
                   ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
               })});
    const auto rows = LetterRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<0>(rows[0].second), "Brief Müller_Schmidt GbR.docx");
    std::lock_guard<std::mutex> lock(gProcessWatchMutex);
    ASSERT_EQ(gProcessWatchList.size(), 1u);
    // The watch has to know the archive row, not just the name, to tell which document was edited.
    EXPECT_EQ(gProcessWatchList[0].archivID, rows[0].first);
    EXPECT_EQ(gProcessWatchList[0].file, "Brief Müller_Schmidt GbR.docx");
    // Emptied under the lock that is still held, so the next test does not inherit a watch on a
    // document that no longer exists.
    gProcessWatchList.clear();
}

TEST_F(LetterWriting, AFailedSecondImportTakesTheFirstCopyOutAgain) {
    // The Word copy becomes document 100; where the PDF copy would be stored lies a folder, so that its
    // import fails.
    NextDocumentID(100);
    // The Word copy takes ID 100, the PDF therefore 101. ID, name and date have to match what the
    // import will use; if one differs, the folder lies in the wrong place, the import succeeds and
    // the test checks nothing.
    const std::string pdfStore =
        DokumentStorePath(archiv_, DokumentArchivName(101, "Brief Müller_Schmidt GbR.pdf"), "31.03.2026 23:59:59");
    ASSERT_FALSE(pdfStore.empty());
    std::filesystem::create_directories(pdfStore);
    // With a file inside, the folder cannot be cleared away like an empty one.
    WriteBytes(pdfStore + "/belegt", "x");
    // Taken after the obstacle is laid, so that "belegt" is in both lists and the comparison shows
    // only what the letter left behind.
    const std::vector<std::string> filesBefore = ArchiveFiles();
    ScriptedResponder responder;
    responder.ExpectMessage("Kopier Fehler", "Die Datei konnte nicht in das DMS-Verzeichnis", gui::ID_OK);
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                        [&] {
                            SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
                            FillForm();
                            ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
                        }),
               InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, [&] {
                   EXPECT_EQ(responder.Pending(), 0u);   // the second import was tried and failed
                   responder.ExpectMessage(gui::kDropChangesTitle, "Das Schreiben wurde geändert.", gui::ID_YES);
                   CloseBox(WIN_VORLAGE);
               })});
    // The Word copy was filed in the same transaction as the PDF copy and went back with it.
    EXPECT_EQ(Count("SELECT seq FROM sqlite_sequence WHERE name='Dok_Archiv';"), 99);
    EXPECT_TRUE(LetterRows().empty());
    // The rollback brings back only the rows; the Word file already copied into the archive has to
    // be removed separately, and this line checks that.
    EXPECT_EQ(ArchiveFiles(), filesBefore);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM verlauf;"), 0);
    EXPECT_EQ(StoredZaehler(), 41);
}

namespace {

// What a program ended at that moment leaves on disk: the database file with its journal and the
// archive folder (hard links kept), copied to the folder "abgestuerzt".
std::string gCrashFolder;
// Counts down with each "kopiert" step; the copy is made when it reaches 0. Set to 2, the first
// file brings it to 1 and nothing happens, the second to 0 and the state is saved. Further steps
// go below 0 and do nothing.
int gCopiesToCrashAt = 0;

// The hook is given nothing but the step's name, so the target folder and the count come from the
// globals above and have to be set before the hook is.
void CopyDiskState(const char* step) {
    // The name is compared first: through the short circuit, other steps leave the count as it is.
    if (std::string(step) != "kopiert" || --gCopiesToCrashAt != 0) return;
    // Relies on the slash at the end of gCrashFolder. The first parent_path of "x/abgestuerzt/"
    // only drops the slash, the second gives "x"; without the slash the result would be one folder
    // too high.
    const std::string from = std::filesystem::path(gCrashFolder).parent_path().parent_path().string();
    // The archive goes through a single cp -a, which is what keeps its hard links. The journal
    // exists only while a transaction is under way, so its absence is no error; when it is there,
    // it has to come along, as it holds what undoes the unfinished transaction.
    const std::string command = "mkdir -p '" + gCrashFolder + "' && cp -a '" + from + "/main.db' '" + from +
                                "/Archiv' '" + gCrashFolder + "' && { [ ! -e '" + from + "/main.db-journal' ] || cp -a '" +
                                from + "/main.db-journal' '" + gCrashFolder + "'; }";
    // The ASSERT leaves only this function; the import goes on and the test reports the failure.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace

// The letter itself runs through undisturbed. The end of the program is played by a copy of the
// disk taken between the two imports, on which the next start's recovery is then run.
TEST_F(LetterWriting, EndedBetweenItsTwoImportsALetterLeavesNothingAfterTheStart) {
    const std::vector<std::string> filesBefore = ArchiveFiles();
    gCrashFolder = dir_ + "/abgestuerzt/";
    gCopiesToCrashAt = 2;   // the PDF copy, once the Word copy is filed
    gImportStepHook = CopyDiskState;
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                        [&] {
                            SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
                            FillForm();
                            ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
                        })});
    // Taken away at once, so that no later import calls it.
    gImportStepHook = nullptr;
    ASSERT_EQ(LetterRows().size(), 2u);   // run through, both copies are filed
    // Without the copy, the rest of the test would have nothing to recover.
    ASSERT_TRUE(std::filesystem::exists(gCrashFolder + "main.db"));

    // The next start on what the end left.
    const DbHandle running = gDB;
    // The handle of the running database is kept and the copy takes its place, because the
    // recovery works through the global. When the copy is first read, SQLite finds the journal
    // beside it and rolls the unfinished transaction back, which removes the row of the Word copy.
    gDB = DB_Open(gCrashFolder + "main.db");
    ASSERT_NE(gDB, 0) << DB_ErrorText();
    gArchivPfad = gCrashFolder + "Archiv/";
    // Runs after database and archive path both point to the copy; with only one switched, it
    // would compare the rows of one state with the files of the other.
    RecoverInterruptedImports();
    const auto rows = LetterRows();
    // Collected while gArchivPfad still points to the copy. Names are relative and sorted, so that
    // they can be compared with the list from the real archive.
    const std::vector<std::string> files = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gArchivPfad))
            if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), gArchivPfad).string());
        std::sort(names.begin(), names.end());
        return names;
    }();
    // The copy is closed before the globals go back, and the checks follow after that: the
    // tear-down then finds the real database whatever they say.
    DB_Close(gDB);
    gDB = running;
    gArchivPfad = archiv_;
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(files, filesBefore);
}

using DashboardWriting = LetterWriting;

// Two runs of the same tile: cancelling the chooser must not lead to a letter window, and a double
// click on a row has to open that template, not just the first or the last imported.
TEST_F(DashboardWriting, TheWritingTileOpensTheChosenTemplate) {
    // A second template, so that the choice matters.
    const int64_t other = ImportDocx("Angebot.docx", TemplateEntries());
    ASSERT_EQ(AnalyseWarned(other), 1);
    FreeVorschauImages();
    const auto inChooser = [](std::function<void()> action) {
        return InWindow(WIN_VORLAGE_CHOOSER, "Vorlage auswählen ...", 1, std::move(action));
    };
    // Either window may be open when the steps get stuck, so each is asked for before it is
    // closed.
    const auto stuck = [] {
        for (int window : {WIN_VORLAGE_CHOOSER, WIN_VORLAGE})
            if (gui::IsWindow(window)) CloseBox(window);
    };
    ScriptedResponder responder;   // no message expected
    // Cancelled: no letter window (it would hang the run after the last step).
    DriveModalSteps([] { Dashboard_OnSchreibenClick(0); },
                    {inChooser([] {
                        EXPECT_EQ(gui::CountGadgetItems(GAD_VORLAGE_CHOOSER_LIST), 2);
                        ClickGadget(WIN_VORLAGE_CHOOSER, GAD_VORLAGE_CHOOSER_ABBRECHEN);
                    })},
                    stuck);
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));

    int64_t opened = 0;
    DriveModalSteps([] { Dashboard_OnSchreibenClick(0); },
                    {inChooser([this] {
                         // The row is found by its document ID, so the test does not depend on how
                         // the list is sorted.
                         for (int row = 0; row < gui::CountGadgetItems(GAD_VORLAGE_CHOOSER_LIST); ++row)
                             if (gui::GetGadgetItemData(GAD_VORLAGE_CHOOSER_LIST, row) == vorlageID_)
                                 gui::SetGadgetState(GAD_VORLAGE_CHOOSER_LIST, row);
                         // The double click takes the selected row without a further button, which
                         // is why the row is selected first.
                         ClickGadget(WIN_VORLAGE_CHOOSER, GAD_VORLAGE_CHOOSER_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                     }),
                     InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                              [&opened] {
                                  // Noted while the window is open and compared after it has
                                  // closed.
                                  opened = gVorlageDokumentID;
                                  // No record preset.
                                  EXPECT_EQ(SelectGadget_GetValue(gPlatzhalterForm.adresseSelect), 0);
                                  CloseBox(WIN_VORLAGE);
                              })},
                    stuck);
    EXPECT_EQ(opened, vorlageID_);
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
}

// Without a program to show PDFs, a preview says so, and a letter that would be filed nowhere is not
// written: the window stays open, the counter and the history stay as they were. Likewise when the
// desktop's opener starts but finds no program for PDFs (it ends with 3). The progress window is gone
// before each message.
TEST_F(LetterWriting, WithoutAViewerNothingIsLostSilently) {
    std::filesystem::create_directories(dir_ + "/opener");
    // Stands in for the desktop's opener: it starts properly, complains on stderr and ends with 3,
    // so that only its exit code tells that nothing was shown.
    std::ofstream(dir_ + "/opener/xdg-open")
        << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    // Without the right to execute, the script would be passed over in the search through PATH.
    std::filesystem::permissions(dir_ + "/opener/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Copied into a string, because a later setenv may invalidate the pointer that getenv
    // returned.
    const std::string savedPath = path ? path : "";
    for (const bool realOpener : {false, true}) {
        SCOPED_TRACE(realOpener ? "xdg-open ends with 3" : "no opener");
        if (realOpener) {
            // Empties the test's own opener, so that the program goes its normal way and looks for
            // xdg-open.
            proc::SetDesktopOpener({});
            // The script's folder goes in front, so its xdg-open is found first; the old path
            // stays behind it, because the shell and the other programs are still needed.
            setenv("PATH", (dir_ + "/opener:" + savedPath).c_str(), 1);
        } else {
            proc::SetDesktopOpener([](const std::string&) { return false; });
        }
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Die PDF-Vorschau konnte nicht angezeigt werden, weil kein Programm zum Anzeigen",
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        responder.ExpectMessage("Fehler", "Das Schreiben konnte nicht angezeigt werden, weil kein Programm zum Anzeigen",
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        // SetResponder hands back the one it replaces. The empty one is put in just to get hold of
        // the scripted responder, which the wrapper below then calls.
        const gui::Responder scripted = gui::SetResponder({});
        std::vector<bool> progressShown;
        gui::SetResponder([&](const gui::RequesterCall& call) {
            // Noted at the moment the message appears, before it is answered; afterwards it could
            // no longer be told whether the progress window had still covered it.
            progressShown.push_back(gui::IsWindow(WIN_PROGRESS));
            return scripted(call);
        });
        RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                            [&] {
                                SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
                                FillForm();
                                // With neither copy filed, showing the letter is the only thing
                                // that would be left of it. If that fails, the letter must not
                                // count as written.
                                gui::SetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV, 0);
                                gui::SetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV, 0);
                                ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_PDF_VORSCHAU);
                            }),
                   InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1,
                            [&] { ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN); }),
                   InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, [&] {
                       EXPECT_EQ(responder.Pending(), 0u);
                       responder.ExpectMessage(gui::kDropChangesTitle, "Das Schreiben wurde geändert.", gui::ID_YES);
                       CloseBox(WIN_VORLAGE);
                   })});
        // The wrapper holds references to this pass's locals and has to go before they do.
        gui::SetResponder(scripted);
        setenv("PATH", savedPath.c_str(), 1);
        EXPECT_EQ(progressShown, (std::vector<bool>{false, false, false}));   // the two messages, then the close question
        // The counter did not move, so the number is still free for the letter once it can be
        // shown.
        EXPECT_EQ(StoredZaehler(), 41);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM verlauf;"), 0);
        EXPECT_TRUE(LetterRows().empty());
    }
}

// LibreOffice already runs: the copy opened for editing is watched until the user has closed the
// document, also when the program itself stays open in its start window.
TEST_F(LetterWriting, TheEditWatchEndsWhenTheDocumentIsClosed) {
    // Polls once and then takes a finding, if there is one; true means that the watch has ended.
    // Because it takes the finding out, a second call does not see the same one again.
    const auto takeFinding = [](ProcessWatchFinding& finding) {
        ProcessWatch_Poll();
        return ProcessWatch_TakeFinding(finding);
    };
    {
        std::lock_guard<std::mutex> lock(gProcessWatchMutex);
        gProcessWatchList.clear();
        // The findings are emptied too: one left over from another test would be taken for the end
        // of this watch.
        gProcessWatchFindings.clear();
    }
    WriteBytes(dir_ + "/editing", "1");
    WriteBytes(dir_ + "/start_center", "1");
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Vorlage.docx", 1, [&] {
        SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
        FillForm();
        gui::SetGadgetState(GAD_SCHREIBEN_OPENWORD, 1);
        // Switched off by hand, as the box for editing is set here without the event that would
        // otherwise do it.
        gui::SetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV, 0);
        ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
    })});
    const auto rows = LetterRows();
    ASSERT_EQ(rows.size(), 1u);
    std::string lockFile;
    int64_t program = 0;
    {
        std::lock_guard<std::mutex> lock(gProcessWatchMutex);
        ASSERT_EQ(gProcessWatchList.size(), 1u);
        // Copied out under the lock, which is released before the polling below goes through the
        // watch list on this same thread.
        lockFile = gProcessWatchList[0].lockFile;
        program = gProcessWatchList[0].program;
    }
    // The lock file lies beside the archived file itself, so the user edits the filed copy and not
    // a temporary one.
    EXPECT_EQ(std::filesystem::path(lockFile).parent_path(), std::filesystem::path(ArchivRowPath(rows[0].first)).parent_path());

    ProcessWatchFinding finding;
    // The program takes a while to create its lock file. Every round of waiting polls the watch
    // too, since a missing lock file must not be taken for a closed document at this stage.
    ASSERT_TRUE(WaitUntilPolling("the lock file of the opened document", [&] {
        EXPECT_FALSE(takeFinding(finding)) << "the watch ended while the document was opening";
        return std::filesystem::exists(lockFile);
    }));
    // The program keeps the document open until the test lets go of it: polls that see the lock
    // file end nothing.
    for (int poll = 0; poll < 2; ++poll) EXPECT_FALSE(takeFinding(finding)) << "the watch ended while the document was open";
    EXPECT_TRUE(proc::IsProgramRunning(program));

    // Only this marker goes; "start_center" stays, so the program goes on running. The finding
    // that follows can therefore only come from the closed document, not from the end of the
    // program.
    std::filesystem::remove(dir_ + "/editing");   // the user closes the document
    ASSERT_TRUE(WaitUntilPolling("the watch's finding once the document is closed", [&] { return takeFinding(finding); }));
    EXPECT_EQ(finding.archivID, rows[0].first);
    EXPECT_EQ(finding.file, "Brief Müller_Schmidt GbR.docx");
    // Lets the program end as well, now that the finding is there.
    std::filesystem::remove(dir_ + "/start_center");
}

// The table of a table layout is written as the layout has it: the letter's values go in before it.
TEST_F(LetterWriting, TheTextsOfATableLayoutStandAsTheLayoutHasThem) {
    WordTableStructure layout;
    layout.Header.resize(2);
    layout.Header[0].text = "Re.-Nr. {{Rechn.renr}}";
    layout.Header[1].text = "{{Adr.Name}}";
    for (WordTableCellDef& cell : layout.Header) cell.widthProzent = 50;
    // The data row starts as a copy of the header, so its first cell repeats "Re.-Nr.
    // {{Rechn.renr}}"; only the second is replaced by the position's text. The footer is made the
    // same way.
    layout.Daten = layout.Header;
    layout.Daten[1].text = "{{Rechn.Pos.Bezeichnung}}";
    layout.Footer = layout.Header;
    layout.Footer[1].text = "Summe {{Rechn.GPNetto}}";
    // The invoice RE-4 with two positions, in the invoice page's period.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnungen (ID, renr, re_datum, adrID, netto_cent, mwst, positionen, projID, "
                               "status, archivID, kst) VALUES (4, 'RE-4', 20260315, 0, 9000, 19, 2, 0, 0, 0, '');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Rechnung_Pos (reID, warenID, bezeichnung, menge, netto_cent, mwst) "
                               "VALUES (4, 0, 'Beratung', 1, 5000, 19), (4, 0, 'Reise', 1, 4000, 19);"));
    // The invoice was written past the program, by SQL, so the list in memory has to be loaded
    // after the inserts.
    LoadRechnungList();
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO XML_Data (titel, bereich, xml_data) VALUES ('Posten', 'ANG', ?);",
                          {WordTable_ToXml(layout)}));
    // The layout's ID becomes part of the placeholder: ID 1 gives "{{Tabelle.1}}". It is read here
    // because the import of the template below inserts rows of its own.
    const std::string table = "{{Tabelle." + std::to_string(DB_LastInsertID(gDB)) + "}}";
    // The second paragraph uses the same "{{Rechn.renr}}" as the table's header, but outside the
    // table, so that the two treatments can be compared in one document.
    vorlageID_ = ImportDocx("Tabelle.docx", TemplateEntries(docx_fixture::P(table) + docx_fixture::P("Rechnung {{Rechn.renr}}")));
    ASSERT_EQ(AnalyseWarned(vorlageID_), 1);
    FreeVorschauImages();
    ScriptedResponder responder;   // no message expected
    RunWindow({InWindow(WIN_VORLAGE, "Vorlage: Tabelle.docx", 1, [&] {
        SelectGadget_SetValue(gPlatzhalterForm.adresseSelect, adrID_);
        SelectGadget_SetValue(gPlatzhalterForm.rechnungSelect, 4);
        // One table placeholder gives one combo; the ASSERT protects the index in the next line.
        ASSERT_EQ(gPlatzhalterForm.tabelleCombos.size(), 1u);
        SelectItemByData(gPlatzhalterForm.tabelleCombos[0], TABELLE_QUELLE_RECHNUNG);
        FillForm();
        gui::SetGadgetState(GAD_SCHREIBEN_PDF2ARCHIV, 0);
        ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_ERSTELLEN);
    })});
    const auto rows = LetterRows();
    ASSERT_EQ(rows.size(), 1u);
    const std::string body = docx_fixture::ReadZip(ArchivRowPath(rows[0].first)).at("word/document.xml");
    // Header texts stay word for word, placeholders included. The brackets around the search text
    // tie it to the complete text of the element, so a partly filled cell would not match.
    EXPECT_NE(body.find(">Re.-Nr. {{Rechn.renr}}<"), std::string::npos) << body;
    EXPECT_NE(body.find(">{{Adr.Name}}<"), std::string::npos) << body;
    EXPECT_NE(body.find(">Beratung<"), std::string::npos) << body;
    // The table's own values are filled in: 5000 and 4000 cents add up to 9000, shown as "90,00".
    EXPECT_NE(body.find(">Summe 90,00<"), std::string::npos) << body;
    // The same placeholder outside the table is filled from the chosen invoice.
    EXPECT_NE(body.find(">Rechnung RE-4<"), std::string::npos) << body;
    EXPECT_EQ(body.find(table), std::string::npos);
}

namespace {

// A template's pack on a slow disk: its file becomes a pipe that gives the pack's bytes only once the
// test lets them go, so that the letter window's form is sure to take input before any page can be
// there. Read on the interface thread, the pipe would hold the window back for good: after the bound
// the bytes go all the same and the test fails. The file comes back at the end.
class SlowPack {
public:
    // The bytes are read in the initialiser, before the body removes the file; this works because
    // path_ is declared before bytes_.
    explicit SlowPack(std::string path) : path_(std::move(path)), bytes_(docx_fixture::ReadFile(path_)) {
        std::filesystem::remove(path_);
        // The feeder starts only once the pipe is there. If the file was empty or the pipe could
        // not be made, no thread runs and Held() says so.
        if (!bytes_.empty() && mkfifo(path_.c_str(), 0600) == 0) feeder_ = std::thread([this] { Feed(); });
    }
    // The order matters: letting go wakes a feeder that still waits, the join makes sure it no
    // longer uses the members or the pipe, and only then does the real file take the pipe's place.
    ~SlowPack() {
        LetGo();
        if (feeder_.joinable()) feeder_.join();
        std::filesystem::remove(path_);
        WriteBytes(path_, bytes_);
    }
    // The feeder works on this very object through its captured this, so the object must be
    // neither copied nor moved.
    SlowPack(const SlowPack&) = delete;
    SlowPack& operator=(const SlowPack&) = delete;
    // Tells whether the pipe was set up, not whether the bytes are still held back: it stays true
    // after LetGo.
    bool Held() const { return feeder_.joinable(); }
    // May be called more than once; the destructor does so after the test has. The flag is set
    // under the lock, so the feeder cannot miss it between its check and its wait.
    void LetGo() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            letGo_ = true;
        }
        changed_.notify_all();
    }

private:
    void Feed() {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The condition also covers a LetGo that came before the wait began. After the bound a
            // failure is noted and the feeding goes on, so that a reader blocked on the pipe is
            // set free and the test can end.
            if (!changed_.wait_for(lock, std::chrono::milliseconds(kWaitBoundMs), [this] { return letGo_; }))
                ADD_FAILURE() << "the pack was read before the test let it go";
        }
        // A reader that stops early makes a write fail, not end the process.
        sigset_t brokenPipe;
        // Blocked for this thread alone. A write without a reader then returns -1, which ends the
        // loop below.
        sigemptyset(&brokenPipe);
        sigaddset(&brokenPipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
        int fd = -1;
        // Opening a pipe for writing normally blocks until someone reads. With O_NONBLOCK it fails
        // at once instead, so the wait can be bounded; if no reader ever comes, the thread ends
        // and the destructor's join returns.
        if (!WaitUntilPolling("a reader of the pack", [&] {
                fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                return fd >= 0;
            }))
            return;
        // Back to blocking writes: a pipe holds far less than a large pack, and a full one would
        // otherwise make write return -1 and cut the pack short.
        fcntl(fd, F_SETFL, 0);
        for (size_t done = 0; done < bytes_.size();) {
            const ssize_t wrote = write(fd, bytes_.data() + done, bytes_.size() - done);
            if (wrote <= 0) break;
            // A write to a pipe may take only part of the bytes, so the next one goes on where
            // this one stopped.
            done += static_cast<size_t>(wrote);
        }
        // Closing is what tells the reader that the pack is complete.
        close(fd);
    }

    const std::string path_;
    const std::string bytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_; once true it stays true.
    bool letGo_ = false;
    std::thread feeder_;
};

}  // namespace

// The window of a long template takes a typed value and a click on the address selector's button
// while its pages are still to come (its pack is held back until then); the click opens that
// selector's chooser, and the pages follow, each decoded when it is shown.
TEST_F(LetterWriting, ALongTemplatesWindowTakesInputWhileItsPagesAreToCome) {
    Pages(40);
    vorlageID_ = ImportDocx("Lang.docx", TemplateEntries(docx_fixture::P("Lieferung {{Datum.Lieferung}}") + FurtherPages(40)));
    ASSERT_EQ(AnalyseWarned(vorlageID_), 1);
    FreeVorschauImages();
    const std::vector<int64_t> pack = PackRows(vorlageID_);
    ASSERT_EQ(pack.size(), 1u);
    // Set up after the analysis, which has to write the pack first, and before the window opens.
    // As a local it outlives the window, so the real file comes back after the last reader.
    SlowPack slowPack(ArchivRowPath(pack[0]));
    ASSERT_TRUE(slowPack.Held());
    int betreff = 0;
    const std::string title = "Vorlage: Lang.docx";
    RunModalSteps(
        [&] { WriteLetterWithPresets(vorlageID_, LetterPresets{}); },
        {{"the form",
          [&] {
              // The depth of 1 says that the window's own loop is running, the selector's number
              // that the form has been built.
              return gui::ModalLoopDepth() == 1 && gui::GetWindowTitle(WIN_VORLAGE) == title &&
                     gPlatzhalterForm.adresseSelect != 0;
          },
          [&] {
              // The pack is still held back, so an image here would mean that the pages came from
              // somewhere else and the test proved nothing.
              EXPECT_TRUE(gVorschauImages.empty()) << "the pages were there before the form";
              for (const PlatzhalterData& element : gPlatzhalterList)
                  if (element.platzhalter == "{{Betreff}}") betreff = element.inputGadget;
              ASSERT_NE(betreff, 0);
              gui::SetActiveGadget(betreff);
              // Qt names a letter key by its capital and carries the character typed separately:
              // for "e" the key is E and the text "e".
              for (QChar c : QString("Neu")) {
                  SendKey(WidgetOf(betreff), QEvent::KeyPress, c.toUpper().unicode(), QString(c));
                  SendKey(WidgetOf(betreff), QEvent::KeyRelease, c.toUpper().unicode(), QString(c));
              }
              QWidget* selector = WidgetOf(gPlatzhalterForm.adresseSelect);
              // x 195 lies in the button area at the right end of the 200 pixels; further left the
              // click would open nothing.
              SendMouse(selector, QPoint(195, 10), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, 700);
              SendMouse(selector, QPoint(195, 10), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, 50);
          }},
         {"the address chooser", [] { return gui::ModalLoopDepth() == 2 && gui::IsWindow(WIN_ADRESSE_CHOOSER); },
          [&] {
              // Typed and clicked with no page there yet; now the pack may come.
              EXPECT_EQ(gui::GetGadgetText(betreff), "Neu");
              // The chooser is open and there are still no pages, so the click was handled without
              // waiting for them. Only after this check may the pack go.
              EXPECT_TRUE(gVorschauImages.empty());
              slowPack.LetGo();
              for (int row = 0; row < gui::CountGadgetItems(GAD_ADRESSE_CHOOSER_LIST); ++row)
                  if (gui::GetGadgetItemData(GAD_ADRESSE_CHOOSER_LIST, row) == adrID_)
                      gui::SetGadgetState(GAD_ADRESSE_CHOOSER_LIST, row);
              ClickGadget(WIN_ADRESSE_CHOOSER, GAD_ADRESSE_CHOOSER_UEBERNEHMEN);
          }},
         {"page 1 shown",
          [&] {
              // The list gets one entry for each of the 40 pages, and 0 stands for a page not
              // decoded yet; waiting for the size alone would be too early.
              return gui::ModalLoopDepth() == 1 && gVorschauImages.size() == 40 && gVorschauImages[0] > 0;
          },
          [&] {
              EXPECT_EQ(SelectGadget_GetValue(gPlatzhalterForm.adresseSelect), adrID_);
              EXPECT_EQ(gui::GetGadgetText(betreff), "Neu");
              // 39 zeros among 40 entries: page 1 is decoded and no other, which keeps a long
              // template from filling the memory at once.
              EXPECT_EQ(std::count(gVorschauImages.begin(), gVorschauImages.end(), 0), 39);
              // This click on the preview turns to page 2, which the next step waits for.
              ClickCanvasAt(WIN_VORLAGE, GAD_VORSCHAU_CANVAS, 370 - 32, gui::ET_LEFT_CLICK, 250);
          }},
         {"page 2 shown", [] { return gVorschauPage == 2; },
          [] {
              // Page 2 has index 1; it was 0 a step ago and is decoded now that it is shown.
              EXPECT_GT(gVorschauImages[1], 0);
              ClickGadget(WIN_VORLAGE, GAD_SCHREIBEN_SCHLIESSEN);
          }}},
        [] {
            // The chooser lies on top of the letter window, so it is closed first.
            CloseBox(WIN_ADRESSE_CHOOSER);
            CloseBox(WIN_VORLAGE);
        });
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
}
