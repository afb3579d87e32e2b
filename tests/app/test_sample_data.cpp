/*
 * Runs CreateSampleData on an empty database, on one with older rows and on one where steps fail,
 * then reads the rows back with SQL. The fixture points gHilfeDir at the source tree's resources
 * and puts a counter in place of the ReloadAllData entry of gDispatch, so a reload shows up as a
 * number and fills no list. gAdressList has to be empty when CreateSampleData is called, because
 * an entry in it keeps the samples from being written.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "addresses/addresses.h"
#include "app/app_operations.h"
#include "core/db.h"
#include "app/sample_data.h"
#include "tests/letters/letter_fixture.h"
#include "scripted_responder.h"

namespace {

int gReloads = 0;

class SampleData : public LetterFixture {
protected:
    void SetUp() override {
        LetterFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this line the
        // setup would go on over a broken fixture.
        if (HasFatalFailure()) return;
        savedHilfe_ = gHilfeDir;
        gHilfeDir = std::string(ORVANE_SOURCE_DIR) + "/resources/Hilfe/";
        gDispatch.ReloadAllData = [] { return ++gReloads; };
        gReloads = 0;
        gAdressList.clear();
    }
    void TearDown() override {
        gHilfeDir = savedHilfe_;
        gDispatch.ReloadAllData = kDispatch.ReloadAllData;
        gAdressList.clear();
        LetterFixture::TearDown();
    }
    // Returns the first column of each row in query order, so a query needs ORDER BY for a stable
    // comparison. It uses EXPECT because ASSERT is only allowed in functions that return void.
    static std::vector<std::string> Texts(const std::string& sql, const DbParams& params = {}) {
        std::vector<std::string> texts;
        EXPECT_TRUE(DB_Query(gDB, sql, params));
        while (DB_NextRow(gDB)) texts.push_back(DB_GetText(gDB, 0));
        DB_Finish(gDB);
        return texts;
    }
    static int64_t Id(const std::string& sql, const DbParams& params = {}) { return Count(sql, params); }

    std::string savedHilfe_;
};

const std::vector<std::string> kSamplePlaceholders = {"{{Adr.Anrede}}",   "{{Adr.Vorname}}", "{{Adr.Name}}",
                                                      "{{Adr.Anschrift}}", "{{Adr.PLZ}}",     "{{Adr.Ort}}",
                                                      "{{Datum}}",         "{{Betreff}}"};

}  // namespace

TEST_F(SampleData, AFirstStartWritesEverySampleAndTheTemplateWorks) {
    ASSERT_EQ(CreateSampleData(), 1);
    EXPECT_EQ(gReloads, 1);
    EXPECT_EQ(Texts("SELECT bezeichnung FROM Kunden_Typ ORDER BY ID;"),
              (std::vector<std::string>{"Geschäftspartner", "Kunde", "Privat"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden WHERE anrede='Firma' AND kundennr='000001' AND land='Deutschland' "
                    "AND kundentypID=1;"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Projekte WHERE name='ORVANE Beispielprojekt' AND proj_typ=1 AND "
                    "start_date=20260331 AND end_date=0 AND status=1;"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LinkTbl_ProjKunden WHERE projID=1 AND kundenID=1;"), 1);
    // The archive name is the document number padded to eight digits with the file's own
    // extension, while the pack's datei_name carries the template's ID, here 1.
    EXPECT_EQ(Texts("SELECT datei_name || ' ' || archiv_name || ' ' || subArchivID FROM Dok_Archiv ORDER BY ID;"),
              (std::vector<std::string>{"Briefvorlage_ORVANE_Demo.docx 00000001.docx 1",
                                        "orvane_preview_images_1.opi 00000002.opi 1"}));
    EXPECT_EQ(Texts("SELECT platzhalter FROM vorlagen_platzhalter WHERE vorlagenID=1 AND new_label='' ORDER BY ID;"),
              kSamplePlaceholders);
    EXPECT_EQ(LoadVorlageVorschau(1, 0), 1);
    EXPECT_EQ(gVorschauImages.size(), 1u);
    EXPECT_EQ(gPlatzhalterList.size(), 8u);
    // Our own analysis of the shipped template finds the same placeholders in the same order.
    ASSERT_EQ(AnalyseVorlage(1), 1);
    // The lists being equal also shows that the analysis doesn't add its rows to the eight already
    // there, which would give sixteen.
    EXPECT_EQ(Texts("SELECT platzhalter FROM vorlagen_platzhalter WHERE vorlagenID=1 ORDER BY ID;"), kSamplePlaceholders);

    // With an address in the list nothing more is written.
    gAdressList.resize(1);
    EXPECT_EQ(CreateSampleData(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden_Typ;"), 3);
}

// The older rows shift the new IDs, so a step writing a fixed 1 would link to the wrong row: after
// two types the sample's first one is 3, and its project and folder become 2.
TEST_F(SampleData, AFilledDatabaseGetsTheReturnedIDsEverywhere) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Kunden_Typ (bezeichnung) VALUES ('Alt'), ('Älter');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekt_Typ (bezeichnung) VALUES ('Alt');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Projekte (name) VALUES ('Alt');"));
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Sub (bezeichnung, parentID) VALUES ('Alt', 0);"));
    // Gives the template the ID 7, which differs from the type, project and folder IDs, so a
    // mix-up shows in the pack's name and in vorlagenID.
    NextDocumentID(7);
    ASSERT_EQ(CreateSampleData(), 1);
    const int64_t adrID = Id("SELECT ID FROM Kunden WHERE kundennr='000001';");
    EXPECT_EQ(Count("SELECT kundentypID FROM Kunden WHERE ID=?;", {adrID}), 3);
    EXPECT_EQ(Count("SELECT proj_typ FROM Projekte WHERE name='ORVANE Beispielprojekt';"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM LinkTbl_ProjKunden WHERE projID=2 AND kundenID=?;", {adrID}), 1);
    EXPECT_EQ(Texts("SELECT datei_name || ' ' || subArchivID FROM Dok_Archiv ORDER BY ID;"),
              (std::vector<std::string>{"Briefvorlage_ORVANE_Demo.docx 2", "orvane_preview_images_7.opi 2"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM vorlagen_platzhalter WHERE vorlagenID=7;"), 8);
    EXPECT_EQ(IsVorlage(7, 1), 1);
}

TEST_F(SampleData, FailingStepsLeaveNothingHalfWritten) {
    // Step 2 fails: the types of step 1 go with it, and nothing is reloaded.
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Kunden RENAME TO Kunden_weg;"));
    EXPECT_EQ(CreateSampleData(), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden_Typ;"), 0);
    EXPECT_EQ(gReloads, 0);
    ASSERT_TRUE(DB_Update(gDB, "ALTER TABLE Kunden_weg RENAME TO Kunden;"));

    // The template is missing: the records stay and are reloaded, the template writes nothing.
    gHilfeDir = dir_ + "/leer/";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Ungültiger Dateigröße", gui::ID_OK);
        EXPECT_EQ(CreateSampleData(), 0);
    }
    // The records are kept and reloaded before the template step fails, so a result of 0 doesn't
    // mean that nothing was written.
    EXPECT_EQ(gReloads, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Kunden;"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv_Sub;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM vorlagen_platzhalter;"), 0);

    // The pack is missing: the imported template goes again, row and file.
    std::filesystem::create_directories(gHilfeDir);
    // Only the template is copied, so its import works and the later step that needs the pack
    // fails.
    std::filesystem::copy_file(std::string(ORVANE_SOURCE_DIR) + "/resources/Hilfe/" + kSampleTemplateFile,
                               gHilfeDir + kSampleTemplateFile);
    gAdressList.clear();
    EXPECT_EQ(CreateSampleData(), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
    // Undoing the database rows alone would leave the copied file behind, so the folder is checked
    // too.
    EXPECT_TRUE(ArchiveFiles().empty());
}
