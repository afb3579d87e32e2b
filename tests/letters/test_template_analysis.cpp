/*
 * Runs the analysis of Word templates from end to end: a package built in memory is imported into
 * the archive, AnalyseVorlage reads its placeholders and renders its pages, and the tests look at
 * what was stored. The result is a list of placeholders plus one archive row with a pack of
 * preview pages, while the images on show sit in the global gVorschauImages. Messages are modal,
 * so a ScriptedResponder has to hold the answer before the call that asks. Further tests cover
 * reading packs, listing templates, file names, the warning about placeholders that stay
 * unreplaced, and the progress window.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui_qt.h"
#include "platform/gui/gui_draw.h"
#include "letter_fixture.h"
#include "letters/placeholders.h"
#include "letters/vorlage_settings.h"
#include "letters/vorschau_pages.h"
#include "scripted_responder.h"

using docx_fixture::P;

using TemplateAnalysis = LetterFixture;

TEST_F(TemplateAnalysis, PlaceholdersInFirstAppearanceOrderAndOnePackOfThePages) {
    const int64_t id = ImportDocx("Vorlage.docx", TemplateEntries());
    ASSERT_GT(id, 0);
    // Sets the number of pages the conversion yields; it has to be set before the analysis, which
    // then shows as many images.
    Pages(5);
    ASSERT_EQ(AnalyseWarned(id), 1);
    EXPECT_EQ(gVorschauImages.size(), 5u);
    EXPECT_EQ(StoredPlaceholders(id), kTemplatePlaceholders);   // footer left out
    const std::vector<int64_t> firstPack = PackRows(id);
    ASSERT_EQ(firstPack.size(), 1u);
    // The path is worked out while the row exists, since the second analysis replaces the row and
    // the file is looked for afterwards.
    const std::string firstFile = ArchivRowPath(firstPack[0]);
    ASSERT_TRUE(std::filesystem::exists(firstFile));
    EXPECT_EQ(IsVorlage(id, 1), 1);

    // Analysed again with three pages: one pack row, exactly the three new pages, the old file gone.
    Pages(3);
    ASSERT_EQ(AnalyseWarned(id), 1);
    const std::vector<int64_t> pack = PackRows(id);
    ASSERT_EQ(pack.size(), 1u);
    EXPECT_NE(pack[0], firstPack[0]);
    EXPECT_FALSE(std::filesystem::exists(firstFile));
    // Page names count from 1 with six digits. Had the second analysis added to the first pack,
    // entries 4 and 5 would still be listed.
    EXPECT_EQ(EntryNames(ArchivRowPath(pack[0])),
              (std::vector<std::string>{"orvane_preview-000001.png", "orvane_preview-000002.png", "orvane_preview-000003.png"}));
    EXPECT_EQ(StoredPlaceholders(id), kTemplatePlaceholders);
    EXPECT_EQ(GetDokumentZweigID(pack[0]), 0);

    // The pack reads back as three pages; the flow folders are all gone.
    std::vector<int64_t> images;
    EXPECT_EQ(LoadVorschauPack(ArchivRowPath(pack[0]), images), 3);
    // The loaded images belong to the caller, who has to free them. The handles are kept as
    // int64_t, while FreeImage takes an int.
    for (int64_t image : images) gui::FreeImage(static_cast<int>(image));
    EXPECT_TRUE(std::filesystem::is_empty(gTempDir));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/wordtmp"));
}

TEST_F(TemplateAnalysis, AFailedAnalysisChangesNothing) {
    const int64_t id = ImportDocx("Vorlage.docx", TemplateEntries());
    // A successful analysis comes first, so that there are placeholders and a pack which a failure
    // could damage.
    ASSERT_EQ(AnalyseWarned(id), 1);
    const std::vector<int64_t> pack = PackRows(id);
    const std::string stored = GetDokumentPath(id, 1);
    // The intact bytes are kept for the converter case, in which the document is fine and the
    // conversion alone fails.
    const std::string good = docx_fixture::ReadFile(stored);

    docx_fixture::WriteZip(dir_ + "/offen.docx", TemplateEntries(P("Gruß {{Offen")));
    const std::string unclosed = docx_fixture::ReadFile(dir_ + "/offen.docx");
    // A small document with more than two million empty paragraphs, meant to exceed the number of
    // nodes that a tree may have.
    docx_fixture::WriteZip(dir_ + "/riesig.docx", TemplateEntries(Repeat("<w:p/>", 2000001)));
    const std::string huge = docx_fixture::ReadFile(dir_ + "/riesig.docx");
    struct Case {
        const char* what;
        std::string bytes;
        bool officeFails;
        const char* title;
        const char* text;
    };
    // Each case returns 0 with one message. The open braces are reported as a "Hinweis" and not as
    // a "Fehler", with the text quoted from the braces on: "Gruß {{Offen" gives "{{Offen".
    const std::vector<Case> cases = {
        {"corrupt file", "kein Word-Dokument", false, "Fehler", "Beim Öffnen des Word-Documentes ist ein Fehler aufgetreten!"},
        {"failing converter", good, true, "Fehler", "Die Vorschau der Vorlage konnte nicht erstellt werden!"},
        {"more nodes than a tree may have", huge, false, "Fehler", "ist zu umfangreich"},
        {"unclosed braces", unclosed, false, "Hinweis", "Die Vorlage enthält einen nicht geschlossenen Platzhalter:\r{{Offen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored file is overwritten in place, so all cases run on the same document id and
        // can be compared with the same first result.
        WriteBytes(stored, c.bytes);
        OfficeFails(c.officeFails);
        {
            ScriptedResponder responder;
            responder.ExpectMessage(c.title, c.text, gui::ID_OK);
            EXPECT_EQ(AnalyseVorlage(id), 0);
        }
        // Switched back before the next case, which must fail for its own reason and not for the
        // converter's.
        OfficeFails(false);
        EXPECT_EQ(StoredPlaceholders(id), kTemplatePlaceholders);
        EXPECT_EQ(PackRows(id), pack);
        EXPECT_TRUE(std::filesystem::exists(ArchivRowPath(pack[0])));
    }
}

TEST_F(TemplateAnalysis, TemplateWindowRefusesOtherFilesAndDeletingKeepsThePresets) {
    // A PDF can be imported like any other document; it is refused only when it is to be opened as
    // a template, and then neither a window nor a pack appears.
    const int64_t pdf = ImportDokument(Source("Brief.pdf", "%PDF-1.4 x"), 0, 0, 0, 0, 0, 0);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Es können nur WORD-Dateien (.doc oder .docx) als Vorlage genutzt", gui::ID_OK);
        OpenVorlagenWindow(pdf, 0);
    }
    EXPECT_FALSE(gui::IsWindow(WIN_VORLAGE));
    EXPECT_EQ(PackRows(pdf).size(), 0u);

    const int64_t id = ImportDocx("Vorlage.docx", TemplateEntries());
    ASSERT_EQ(AnalyseWarned(id), 1);
    // A preset is written directly into the table to show that deleting the template's data leaves
    // it alone.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO vorlagen_settings (archivDocID, set_name, set_value) VALUES (?, 'PDF2ARCHIV', '1');", {id}));
    // Fetched before the deletion, because afterwards no pack row is left to take the path from.
    const std::string packFile = ArchivRowPath(PackRows(id)[0]);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Eintrag löschen?", "Sollen die Vorschaubilder und Platzhalter", gui::ID_NO);
        // "Nein" returns 0 and the document is still a template; the same call answered with "Ja"
        // returns 1 and removes the placeholders and the pack file.
        EXPECT_EQ(DeleteVorlageDaten(id), 0);
    }
    EXPECT_EQ(IsVorlage(id, 1), 1);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Eintrag löschen?", "Sollen die Vorschaubilder und Platzhalter", gui::ID_YES);
        EXPECT_EQ(DeleteVorlageDaten(id), 1);
    }
    EXPECT_EQ(IsVorlage(id, 1), 0);
    EXPECT_TRUE(StoredPlaceholders(id).empty());
    EXPECT_FALSE(std::filesystem::exists(packFile));
    std::vector<VorlageSettingData> presets;
    LoadVorlageSettings(id, presets);
    EXPECT_EQ(presets.size(), 1u);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Hinweis", "Bei dem gewählten Dokument handelt es sich nicht um eine Vorlage.", gui::ID_OK);
        // With 0 as the second argument the refusal is shown to the user; the calls with 1 above
        // ask the same without a message.
        EXPECT_EQ(IsVorlage(id, 0), 0);
    }
}

TEST_F(TemplateAnalysis, TemplateListTakesOnlyRealPackNamesSortedWithoutCase) {
    const int64_t rechnung = ImportDocx("Rechnung.docx", TemplateEntries());
    const int64_t brief = ImportDocx("brief.docx", TemplateEntries());
    ASSERT_EQ(AnalyseWarned(rechnung), 1);
    ASSERT_EQ(AnalyseWarned(brief), 1);
    // A pack of a deleted document and names that only look like packs are left out.
    AddDocument(90, "orvane_preview_images_77.opi", "0000005A.opi", "01.01.2026 08:00:00");
    // The archive names are the row ids in eight hexadecimal digits: 90 is 5A, 91 is 5B and 92 is
    // 5C. "1x" must not be read as template 1.
    AddDocument(91, "orvane_preview_images_1x.opi", "0000005B.opi", "01.01.2026 08:00:00");
    // In an SQL LIKE pattern "_" stands for any character, so this name would pass for a pack name
    // there. As it ends in the id of an existing template, "brief.docx" would then be listed
    // twice.
    AddDocument(92, "orvaneXpreview_images_" + std::to_string(brief) + ".opi", "0000005C.opi", "01.01.2026 08:00:00");
    std::vector<VorlageListItem> list;
    ASSERT_EQ(LoadVorlageList(list), 1);
    ASSERT_EQ(list.size(), 2u);
    // Compared byte by byte, "R" comes before "b" and "Rechnung.docx" would lead; without regard
    // to case "brief.docx" is first.
    EXPECT_EQ(list[0].name, "brief.docx");
    EXPECT_EQ(list[0].vorlageDokID, brief);
    EXPECT_EQ(list[1].name, "Rechnung.docx");
    EXPECT_EQ(VorlageIDOfPackName("orvane_preview_images_42.opi"), 42);
    // 0 means that the name is no pack name. Between the prefix and ".opi" there have to be digits
    // and nothing else, so an empty id and one with a path in it both give 0.
    EXPECT_EQ(VorlageIDOfPackName("orvane_preview_images_.opi"), 0);
    EXPECT_EQ(VorlageIDOfPackName("orvane_preview_images_../1.opi"), 0);
}

TEST(LetterFiles, SafeNames) {
    // Characters not allowed in file names, a tab among them, each become "_", and dots and spaces
    // are stripped from both ends. For "../../etc/passwd" the leading dots go and the inner ones
    // stay: "_.._etc_passwd". From " . " nothing is left, so the fallback "Basis" is used.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Brief Müller/Schmidt GbR", "Brief Müller_Schmidt GbR"},
        {"a\\b:c*d?e\"f<g>h|i\tj", "a_b_c_d_e_f_g_h_i_j"},
        {"  ..Rechnung 2021-17.. ", "Rechnung 2021-17"},
        {" . ", "Basis"},
        {"../../etc/passwd", "_.._etc_passwd"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName(name, "Basis"), safe) << name;
    // 150 + 60 + 2 bytes make 212, which is cut to 200. The limit counts bytes and not characters:
    // in the next check 199 bytes and a two-byte "ü" make 201, and the whole "ü" is dropped,
    // leaving 199.
    const std::string longName(150, 'a');
    const std::string cut = SafeFileName(longName + std::string(60, 'x') + "ü", "Basis");
    EXPECT_EQ(cut.size(), 200u);
    // A two-byte character is never cut in half.
    EXPECT_EQ(SafeFileName(std::string(199, 'a') + "ü", "Basis"), std::string(199, 'a'));
}

TEST_F(TemplateAnalysis, PackEntriesThatAreNoImagesAreSkipped) {
    // Each image gets its own width, by which the checks below tell which entries were loaded.
    auto png = [](int width) {
        const int image = gui::CreateImage(gui::ANY, width, 10);
        const std::vector<uint8_t> bytes = gui::EncodeImagePng(image);
        gui::FreeImage(image);
        return std::string(bytes.begin(), bytes.end());
    };
    // Two of the four entries load. The third keeps the first 40 bytes of a PNG: the signature and
    // header chunk take 33, so it still looks like an image but has no complete pixel data. The
    // fourth has a path in its name and is still read, since only its content counts.
    docx_fixture::WriteZip(dir_ + "/pack.opi", {{"orvane_preview-000001.png", png(11)},
                                                {"orvane_preview-000002.png", "kein Bild"},
                                                {"orvane_preview-000003.png", png(12).substr(0, 40)},
                                                {"../orvane_preview-000004.png", png(13)}});
    std::vector<int64_t> images;
    ASSERT_EQ(LoadVorschauPack(dir_ + "/pack.opi", images), 2);
    EXPECT_EQ(gui::ImageWidth(static_cast<int>(images[0])), 11);
    EXPECT_EQ(gui::ImageWidth(static_cast<int>(images[1])), 13);
    for (int64_t image : images) gui::FreeImage(static_cast<int>(image));
    // Read in memory: nothing is unpacked anywhere.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/orvane_preview-000003.png"));
    EXPECT_TRUE(std::filesystem::is_empty(gTempDir));
    EXPECT_EQ(LoadVorschauPack(dir_ + "/fehlt.opi", images), 0);

    // Shown page by page, a cut-off image is dropped when its turn comes.
    SetVorschauPages(ReadVorschauPack(dir_ + "/pack.opi"));
    // Three pages at first: the text entry is already out, while the cut-off image still counts
    // because it has not been decoded yet.
    ASSERT_EQ(gVorschauImages.size(), 3u);
    // Page numbers start at 1. The second page is the cut-off image, so it is removed and the next
    // one, 13 wide, moves into its place. A number past the end gives 0, as the last check shows.
    EXPECT_EQ(gui::ImageWidth(VorschauPageImage(2)), 13);
    EXPECT_EQ(gVorschauImages.size(), 2u);
    EXPECT_EQ(gui::ImageWidth(VorschauPageImage(1)), 11);
    EXPECT_EQ(VorschauPageImage(3), 0);
}

namespace {

// Adds a part to the package and names it in the main text's relationships.
void AddPart(docx_fixture::Entries& entries, const std::string& type, const std::string& id, const std::string& name,
             const std::string& xml) {
    // The type is the last part of the relationship's type address, and the id must be the one the
    // section's reference names. The relationship goes in before the closing tag, so the package
    // must already hold that file with the tag in it: insert throws when find has found nothing.
    for (auto& [entry, data] : entries)
        if (entry == "word/_rels/document.xml.rels")
            data.insert(data.find("</Relationships>"), "<Relationship Type=\"http://schemas.openxmlformats.org/"
                                                       "officeDocument/2006/relationships/" +
                                                           type + "\" Id=\"" + id + "\" Target=\"" + name + "\"/>");
    // Added after the loop, because growing the list while it is walked could invalidate the
    // loop's references.
    entries.push_back({"word/" + name, xml});
}

// Replaces the content of a part that the package already has. A name that is not there changes
// nothing and is not reported, so new parts go through AddPart.
void SetPart(docx_fixture::Entries& entries, const std::string& name, const std::string& xml) {
    for (auto& [entry, data] : entries)
        if (entry == name) data = xml;
}

// The warning's list of placeholders with their places, each line after a "\r".
std::string WarnedLines(const std::vector<std::string>& lines) {
    // The text starts in the middle of the warning's sentence and ends with the blank line after
    // the list. With both ends fixed, a placeholder too many at the start or the end fails the
    // check just as a missing one does.
    std::string text = "nicht ersetzt werden, und erscheinen dort unverändert im Schreiben:\r";
    for (const std::string& line : lines) text += "\r" + line;
    return text + "\r\r";
}

}  // namespace

// A file with a different first page and even pages, footers, footnotes and a second section with a
// header of its own: every placeholder there is named with its place, also one that the body holds
// too; section 1's default header is replaced and so not named. Only the replaced ones are stored.
TEST_F(TemplateAnalysis, PlaceholdersThatNoLetterReplacesAreNamedWithTheirPlace) {
    using docx_fixture::P;
    using docx_fixture::Xml;
    // A section's properties sit in its last paragraph, those of the final section at the end of
    // the body. Here the even pages use the same header part as the default, whose {{Betreff}} is
    // replaced, so the even header adds no line to the warning.
    const std::string sectionOne =
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"even\" r:id=\"rIdH1\"/><w:headerReference w:type=\"default\" "
        "r:id=\"rIdH1\"/><w:headerReference w:type=\"first\" r:id=\"rIdH2\"/><w:footerReference w:type=\"default\" "
        "r:id=\"rIdF1\"/><w:titlePg/></w:sectPr></w:pPr></w:p>";
    // Section 2 brings a default header and an even footer of its own. Its default footer is the
    // part that section 1 uses, so those placeholders are listed once, under section 1.
    const std::string sectionTwo =
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH3\"/><w:footerReference w:type=\"even\" "
        "r:id=\"rIdF2\"/><w:footerReference w:type=\"default\" r:id=\"rIdF1\"/></w:sectPr>";
    docx_fixture::Entries entries = docx_fixture::Package("");
    SetPart(entries, "word/document.xml",
            Xml("w:document", "<w:body>" + P("Kunde: {{Adr.Name}}") + sectionOne + P("Anlage") + sectionTwo + "</w:body>"));
    SetPart(entries, "word/header1.xml", Xml("w:hdr", P("Betreff: {{Betreff}}")));
    SetPart(entries, "word/header2.xml", Xml("w:hdr", P("Datum: {{Datum}}")));
    // {{Adr.Ort}} occurs twice and is named once, ahead of {{Adr.Name}}, as in the text.
    // {{Adr.Name}} is named although the body holds it too, because the one in the footer stays
    // unreplaced.
    SetPart(entries, "word/footer1.xml", Xml("w:ftr", P("Ort: {{Adr.Ort}}") + P("{{Adr.Name}} {{Adr.Ort}}")));
    AddPart(entries, "header", "rIdH3", "header3.xml", Xml("w:hdr", P("Anlage zu {{Anlage}}")));
    AddPart(entries, "footer", "rIdF2", "footer2.xml", Xml("w:ftr", P("Seite {{Seite}}")));
    AddPart(entries, "footnotes", "rIdN", "footnotes.xml",
            Xml("w:footnotes", "<w:footnote w:id=\"1\">" + P("Siehe {{Quelle}}") + "</w:footnote>"));
    // Without this setting the even-page footer would not be shown, and {{Seite}} would be missing
    // from the warning.
    AddPart(entries, "settings", "rIdS", "settings.xml", Xml("w:settings", "<w:evenAndOddHeaders/>"));
    const int64_t id = ImportDocx("Erste Seite.docx", entries);
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Warnung",
                                "Diese Platzhalter der Vorlage stehen an Stellen, an denen sie beim Erstellen eines "
                                "Schreibens nicht ersetzt werden, und erscheinen dort unverändert im Schreiben:\r"
                                "\r{{Datum}} (Kopfzeile der ersten Seite)"
                                "\r{{Adr.Ort}} (Fußzeile)"
                                "\r{{Adr.Name}} (Fußzeile)"
                                "\r{{Anlage}} (Kopfzeile von Abschnitt 2)"
                                "\r{{Seite}} (Fußzeile der geraden Seiten von Abschnitt 2)"
                                "\r{{Quelle}} (Fußnoten)\r\r",
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONWARNING);
        ASSERT_EQ(AnalyseVorlage(id), 1);
    }
    // The default header's placeholder is stored ahead of the one in the body.
    EXPECT_EQ(StoredPlaceholders(id), (std::vector<std::string>{"{{Betreff}}", "{{Adr.Name}}"}));
}

// First-page headers and footers show only in a section whose title page is on, even-page ones only
// when the settings turn them on; a section that names none of a kind shows the previous section's.
// The warning names the placeholders of the places shown, and no others.
TEST_F(TemplateAnalysis, TheWarningNamesOnlyHeadersAndFootersThatTheDocumentShows) {
    using docx_fixture::P;
    using docx_fixture::Xml;
    struct Case {
        const char* what;
        std::string titlePageOne, titlePageTwo;   // the sections' w:titlePg ("" none)
        std::string sectionTwoFooters;            // footer references of section 2 beside its default one
        std::string settings;                     // the settings' content; "-" no settings part
        std::vector<std::string> warned;
    };
    // Both sections use this footer and it shows in each case, so every expected list holds this
    // line, once and without a section.
    const std::string fuss = "{{Fuss}} (Fußzeile)";
    const std::vector<Case> cases = {
        {"neither title page nor even pages", "", "", "", "-", {fuss}},
        {"settings without even pages", "", "", "", "<w:zoom w:percent=\"100\"/>", {fuss}},
        {"title page on",
         "<w:titlePg/>",
         "",
         "",
         "-",
         {"{{Kopf.Erste}} (Kopfzeile der ersten Seite)", "{{Fuss.Erste}} (Fußzeile der ersten Seite)", fuss}},
        {"title page on by value", "<w:titlePg w:val=\"true\"/>", "", "", "-",
         {"{{Kopf.Erste}} (Kopfzeile der ersten Seite)", "{{Fuss.Erste}} (Fußzeile der ersten Seite)", fuss}},
        {"title page off by 0", "<w:titlePg w:val=\"0\"/>", "", "", "-", {fuss}},
        {"title page off by off", "<w:titlePg w:val=\"off\"/>", "", "", "-", {fuss}},
        {"even pages on",
         "",
         "",
         "",
         "<w:evenAndOddHeaders/>",
         {"{{Kopf.Gerade}} (Kopfzeile der geraden Seiten)", fuss, "{{Fuss.Gerade}} (Fußzeile der geraden Seiten)"}},
        {"even pages off by false", "", "", "", "<w:evenAndOddHeaders w:val=\"false\"/>", {fuss}},
        // Section 2 shows section 1's first-page header and its own first-page footer; section 1's
        // first-page footer shows nowhere.
        {"title page of section 2 only",
         "",
         "<w:titlePg w:val=\"1\"/>",
         "<w:footerReference w:type=\"first\" r:id=\"rIdF5\"/>",
         "-",
         {fuss, "{{Kopf.Erste}} (Kopfzeile der ersten Seite von Abschnitt 2)",
          "{{Fuss.Anhang}} (Fußzeile der ersten Seite von Abschnitt 2)"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Section 1 names a header and a footer of each kind, first and even ones included, in
        // every case. Only the title page switch and the settings decide which of them show.
        const std::string sectionOne =
            "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/><w:headerReference "
            "w:type=\"first\" r:id=\"rIdH2\"/><w:headerReference w:type=\"even\" r:id=\"rIdH4\"/><w:footerReference "
            "w:type=\"default\" r:id=\"rIdF1\"/><w:footerReference w:type=\"first\" r:id=\"rIdF3\"/><w:footerReference "
            "w:type=\"even\" r:id=\"rIdF4\"/>" +
            c.titlePageOne + "</w:sectPr></w:pPr></w:p>";
        // Naming little more than a default footer, section 2 takes over the other kinds from
        // section 1. In the case with even pages on it shows section 1's even header and footer
        // again, and these are not named a second time.
        const std::string sectionTwo = "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF1\"/>" +
                                       c.sectionTwoFooters + c.titlePageTwo + "</w:sectPr>";
        docx_fixture::Entries entries = docx_fixture::Package("");
        SetPart(entries, "word/document.xml",
                Xml("w:document", "<w:body>" + P("Brief {{Betreff}}") + sectionOne + P("Anlage") + sectionTwo + "</w:body>"));
        SetPart(entries, "word/header1.xml", Xml("w:hdr", P("Kopf")));
        SetPart(entries, "word/header2.xml", Xml("w:hdr", P("{{Kopf.Erste}}")));
        SetPart(entries, "word/footer1.xml", Xml("w:ftr", P("{{Fuss}}")));
        AddPart(entries, "header", "rIdH4", "header4.xml", Xml("w:hdr", P("{{Kopf.Gerade}}")));
        AddPart(entries, "footer", "rIdF3", "footer3.xml", Xml("w:ftr", P("{{Fuss.Erste}}")));
        AddPart(entries, "footer", "rIdF4", "footer4.xml", Xml("w:ftr", P("{{Fuss.Gerade}}")));
        // This part is in the package in every case, but only the last case refers to it. In the
        // others its placeholder must stay out of the warning.
        AddPart(entries, "footer", "rIdF5", "footer5.xml", Xml("w:ftr", P("{{Fuss.Anhang}}")));
        // "-" leaves the settings part out altogether, which must act like settings that do not
        // mention even pages.
        if (c.settings != "-") AddPart(entries, "settings", "rIdS", "settings.xml", Xml("w:settings", c.settings));
        const int64_t id = ImportDocx("Kopf" + std::to_string(++n) + ".docx", entries);
        ASSERT_GT(id, 0);
        ScriptedResponder responder;
        responder.ExpectMessage("Warnung", WarnedLines(c.warned), gui::ID_OK);
        EXPECT_EQ(AnalyseVorlage(id), 1);
    }
}

namespace {

// Whether the progress window, as last painted, shows its bar at that percentage: green up to it,
// white right of it.
bool ProgressBarPaintedAt(int percent) {
    QWidget* window = gui::QtWidgetOfWindow(WIN_PROGRESS);
    if (!window || !window->isVisible() || !window->screen()) return false;
    // The picture is taken from the screen, so it holds what has really been painted. Rendering
    // the widget into an image would paint it anew and prove nothing about the running analysis.
    const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
    // The bar starts at x = 10 and is 180 wide at full length. At 60 percent it ends at 10 + 108 =
    // 118, so the pixel at 113 must be green and the one at 123 white. The size check before that
    // keeps both inside the picture.
    const int end = 10 + 180 * percent / 100;
    if (shot.width() <= end + 5 || shot.height() <= 40) return false;
    return QColor(shot.pixel(end - 5, 40)) == QColor(116, 230, 119) && QColor(shot.pixel(end + 5, 40)) == QColor(Qt::white);
}

}  // namespace

// While the office program works on a long template's PDF copy, the progress window is painted
// showing that step.
TEST_F(TemplateAnalysis, TheProgressWindowIsPaintedWhileALongAnalysisRuns) {
    Pages(40);
    const int64_t id = ImportDocx("Lang.docx", TemplateEntries(FurtherPages(40)));
    const std::string hold = dir_ + "/hold";
    // The file holds the conversion at the PDF copy until it is removed, which gives the test time
    // to look at the window. The temporary stream is closed at the end of the statement, so the
    // file is in place before the analysis starts.
    std::ofstream(hold) << "1";
    // -1 tells an analysis that did not return from one that failed with 0.
    int analysed = -1;
    ScriptedResponder responder;
    responder.ExpectMessage("Warnung", kFooterWarning, gui::ID_OK);
    // The step waits until the bar is painted at 60 percent and then removes the file, so that the
    // analysis can go on. The clean-up removes it as well, in case the step's condition is not
    // met; removing a file that is already gone is no error.
    RunModalSteps(
        [&] { analysed = AnalyseVorlage(id); },
        {{"the progress window painted at the PDF copy", [] { return ProgressBarPaintedAt(60); },
          [&] { std::filesystem::remove(hold); }}},
        [&] { std::filesystem::remove(hold); }, [] { return gui::IsWindow(WIN_PROGRESS); });
    EXPECT_EQ(analysed, 1);
    EXPECT_EQ(gVorschauImages.size(), 40u);
}
