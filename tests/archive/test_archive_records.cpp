// Importing files into the archive, finding, opening, copying out, renaming and deleting them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "no_desktop_opener.h"
#include "platform/gui/gui_requester.h"
#include "scripted_responder.h"

namespace {

namespace fs = std::filesystem;
using ArchiveRecords = ArchiveFixture;

// The defaulted comparison covers every field, so one EXPECT_EQ checks the whole row. The file's
// own date is left out, because it depends on when the test wrote the source file; the import test
// checks it separately.
struct Row {
    std::string datei_name, archiv_name, import_datum;
    int64_t size, kunde, projekt, projektAkte, adressAkte, zweig, typ;
    bool operator==(const Row&) const = default;
};

// Reads by column position from SELECT *, so a change to the column order of the table has to be
// followed here. Column 3, the file's date, is skipped. A missing row gives empty texts and zeros,
// which then fail the caller's comparison.
Row ReadRow(int64_t id) {
    Row row{};
    EXPECT_TRUE(DB_Query(gDB, "SELECT * FROM Dok_Archiv WHERE ID=?;", {id}));
    if (DB_NextRow(gDB))
        row = {DB_GetText(gDB, 1), DB_GetText(gDB, 2), DB_GetText(gDB, 4), DB_GetInt(gDB, 5), DB_GetInt(gDB, 6),
               DB_GetInt(gDB, 7), DB_GetInt(gDB, 8), DB_GetInt(gDB, 9), DB_GetInt(gDB, 10), DB_GetInt(gDB, 11)};
    // Runs whether or not a row was found, so that the query is closed before the next statement
    // uses the connection.
    DB_Finish(gDB);
    return row;
}

TEST_F(ArchiveRecords, ImportStoresTheFileUnderItsIdInTheMonthOfTheImport) {
    struct Case {
        std::string file;
        int64_t id;
        std::string stored;   // below the archive folder
    };
    // The stored name is the ID as eight hexadecimal digits in capitals: 255 becomes 000000FF and
    // 42 becomes 0000002A. A file without an extension keeps the bare point, and so do "p'f" and
    // "properties", which are not taken over as extensions.
    const std::vector<Case> cases = {
        {"brief.docx", 255, "2026/03/000000FF.docx"},
        {"README", 42, "2026/03/0000002A."},
        {"Angebot O'Neil.pdf", 7, "2026/03/00000007.pdf"},
        {"x.p'f", 8, "2026/03/00000008."},
        {"x.properties", 9, "2026/03/00000009."},
    };
    ScriptedResponder noMessages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A lower ID is issued only once the higher rows are gone.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM Dok_Archiv;"));
        NextDocumentID(c.id);
        const std::string bytes = "Inhalt von " + c.file;
        const std::string file = Source(c.file, bytes);
        ASSERT_EQ(ImportDokument(file, 1, 2, 3, 4, 5, 6), c.id);
        // "2026/03/" has eight characters. The row holds the bare file name; the folder is worked
        // out from the import date.
        const std::string archivName = c.stored.substr(8);
        // The six numbers of the call are all different, so two swapped links would show: address
        // 1, project 2, project file 3, address file 4, branch 5 and type 6.
        EXPECT_EQ(ReadRow(c.id), (Row{c.file, archivName, "31.03.2026 23:59:59", (int64_t)bytes.size(), 1, 2, 3, 4,
                                      5, 6}));
        EXPECT_EQ(ReadBytes(archiv_ + c.stored), bytes);
        // An import copies; the source file has to remain unchanged.
        EXPECT_EQ(ReadBytes(file), bytes);
        EXPECT_EQ(GetDokumentPath(c.id, 1), archiv_ + c.stored);
        std::string created;
        ASSERT_TRUE(DB_Query(gDB, "SELECT datei_datum FROM Dok_Archiv WHERE ID=?;", {c.id}));
        if (DB_NextRow(gDB)) created = DB_GetText(gDB, 0);
        DB_Finish(gDB);
        EXPECT_GT(clk::ParseDate("%dd.%mm.%yyyy %hh:%ii:%ss", created), 0) << created;
    }
    // The rows were deleted before each case but the files were not, so one file per case has
    // piled up.
    EXPECT_EQ(ArchiveFiles().size(), cases.size());
}

TEST_F(ArchiveRecords, ImportRefusesWhatIsNoFileWithoutWritingAnything) {
    fs::create_directories(source_ + "Ordner");
    struct Case {
        std::string path;
        std::string message;
    };
    // The number in the message tells the causes apart: 0 is an empty file, -1 a missing one and
    // -2 a folder.
    const std::vector<Case> cases = {
        {"", "Ungültiger Dateiname []"},
        {Source("leer.txt", ""), "Ungültiger Dateigröße [0]"},
        {source_ + "fehlt.txt", "Ungültiger Dateigröße [-1]"},
        {source_ + "Ordner", "Ungültiger Dateigröße [-2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", c.message, gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(ImportDokument(c.path, 0, 0, 0, 0, 0, 0), 0);
    }
    {
        LogIn(5, "2");
        // With 'r' the user may read the archive but not add to it. The source file is valid this
        // time, so the refusal can only come from the right.
        gNutzerRechte[RECHT_ARCHIV - 1] = 'r';
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen oder zu bearbeiten!", gui::ID_OK);
        EXPECT_EQ(ImportDokument(Source("a.txt", "a"), 0, 0, 0, 0, 0, 0), 0);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
    EXPECT_TRUE(ArchiveFiles().empty());
}

TEST_F(ArchiveRecords, AFailedImportLeavesNoRowAndNoFile) {
    const std::string file = Source("brief.pdf", "PDF");
    {
        // The year folder cannot be made: a file stands in its place (root ignores folder modes).
        WriteBytes(archiv_ + "2026", "kein Ordner");
        ScriptedResponder responder;
        responder.ExpectMessage("Kopier Fehler", "in das DMS-Verzeichnis [" + archiv_ + "2026/03] kopiert werden.",
                                gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(ImportDokument(file, 0, 0, 0, 0, 0, 0), 0);
        // The blocking file has to go before the next part, and it would also be counted by the
        // check at the end that the archive is empty.
        fs::remove(archiv_ + "2026");
    }
    {
        // No archive folder set: nothing is written relative to the working directory.
        gArchivPfad = "";
        ScriptedResponder responder;
        responder.ExpectMessage("Kopier Fehler", "in das DMS-Verzeichnis [2026/03] kopiert werden.", gui::ID_OK);
        EXPECT_EQ(ImportDokument(file, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_FALSE(fs::exists(fs::current_path() / "2026" / "03"));
        // The next part needs the folder again, since it is meant to fail in the database and not
        // while copying.
        gArchivPfad = archiv_;
    }
    {
        // The trigger stops the update that writes the stored name, not the insert before it. That
        // name is built from the ID, so the row already exists when the error comes, and the
        // failed import has to take it away again.
        ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER no_name BEFORE UPDATE OF archiv_name ON Dok_Archiv "
                                   "BEGIN SELECT RAISE(ABORT, 'kein Name'); END;"));
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Die Datei konnte nicht in das DMS gespeichert werden!\rkein Name",
                                gui::ID_OK, gui::MB_ICONERROR);
        EXPECT_EQ(ImportDokument(file, 0, 0, 0, 0, 0, 0), 0);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
    EXPECT_TRUE(ArchiveFiles().empty());
}

TEST_F(ArchiveRecords, StoredNamesOutsideTheirPlaceAreNeverFollowed) {
    // "../../x.pdf" from 2026/02/ would name Archiv/x.pdf.
    WriteBytes(archiv_ + "x.pdf", "fremd");
    // Two ways to an invalid place: the first row has a path as its stored name, the second a
    // proper name but an import date that gives no year and month for the folder.
    AddDocument(1, "x.pdf", "../../x.pdf", "01.02.2026 10:00:00");
    AddDocument(2, "y.pdf", "00000002.pdf", "aa.bb.cccc 10:00:00");
    for (int64_t id : {1, 2}) {
        SCOPED_TRACE(id);
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Der Speicherort des DMS-Eintrags ist ungültig!", gui::ID_OK,
                                gui::MB_ICONERROR);
        OpenDokument(id);
        EXPECT_TRUE(opened_.empty());
        // The row goes; no file is asked about or touched.
        responder.ExpectMessage("Löschen?", "Soll das gewählte Dokument endgültig gelöscht werden?", gui::ID_YES);
        // One question is expected and not two: without a valid place there is no file whose
        // deletion could be offered, so the row alone is removed.
        EXPECT_EQ(DeleteDokument(id), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv WHERE ID=?;", {id}), 0);
    }
    EXPECT_EQ(ReadBytes(archiv_ + "x.pdf"), "fremd");

    // The archive page's record takes the same check.
    DokumentData listed;
    listed.ID = 3;
    // The name begins like a proper one and leaves its folder afterwards, so checking just the
    // beginning would let it through.
    listed.archiv_name = "00000003.pdf/../../x";
    listed.import_datum = "01.02.2026 10:00:00";
    gDokumentList = {listed};
    ScriptedResponder responder;
    responder.ExpectMessage("Fehler", "Der Speicherort des DMS-Eintrags ist ungültig!", gui::ID_OK);
    // With 0 as the second argument the document is looked up among the loaded records; with 1, as
    // in the other tests, it is found without them. Either way a refusal is a message and an empty
    // path.
    EXPECT_EQ(GetDokumentPath(3, 0), "");
    responder.ExpectMessage("Fehler", "Die Instanz des DMS-Objektes konnte nicht gefunden werden!", gui::ID_OK);
    EXPECT_EQ(GetDokumentPath(4, 0), "");
    gDokumentList[0].archiv_name = "00000003.pdf";
    // The same record with a plain name gives a path. The import date 01.02.2026 leads to the
    // folder 2026/02.
    EXPECT_EQ(GetDokumentPath(3, 0), archiv_ + "2026/02/00000003.pdf");
}

TEST_F(ArchiveRecords, OpenAndCopyOutUseTheStoredFile) {
    const int64_t id = ImportDokument(Source("plan.pdf", "PLAN"), 0, 0, 0, 0, 0, 0);
    ASSERT_GT(id, 0);
    OpenDokument(id);
    EXPECT_EQ(opened_, (std::vector<std::string>{archiv_ + "2026/03/00000001.pdf"}));

    const std::string target = dir_ + "/kopie.pdf";
    ScriptedResponder responder;
    responder.ExpectSaveFile("Speichern unter", target);
    SaveDokumentCopyAs(id);
    EXPECT_EQ(ReadBytes(target), "PLAN");

    // The different content shows whether the copy was written: "alt" must survive the answer no,
    // and "PLAN" must replace it after yes. The question names the document, plan.pdf, and not the
    // chosen target kopie.pdf.
    WriteBytes(target, "alt");
    responder.ExpectSaveFile("Speichern unter", target);
    responder.ExpectMessage("Datei überschreiben?", "Die Datei [plan.pdf] existiert bereits!", gui::ID_NO,
                            gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
    SaveDokumentCopyAs(id);
    EXPECT_EQ(ReadBytes(target), "alt");

    responder.ExpectSaveFile("Speichern unter", target);
    responder.ExpectMessage("Datei überschreiben?", "", gui::ID_YES);
    SaveDokumentCopyAs(id);
    EXPECT_EQ(ReadBytes(target), "PLAN");

    // A target folder that does not exist: the failure is told.
    responder.ExpectSaveFile("Speichern unter", dir_ + "/fehlt/kopie.pdf");
    responder.ExpectMessage("Fehler", "Die Datei konnte nicht unter dem angegebenen Namen gespeichert werden!",
                            gui::ID_OK, gui::MB_ICONERROR);
    SaveDokumentCopyAs(id);
    // The copy must not create the missing folder on its own.
    EXPECT_FALSE(fs::exists(dir_ + "/fehlt"));
    // No temporary file is left beside the target.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind("kopie.pdf.", 0), std::string::npos) << entry.path();
}

// A document no program can open (no opener on PATH, or one that finds no program) is said so in a
// box that names the file, rather than nothing happening.
TEST_F(ArchiveRecords, ADocumentThatNoProgramOpensIsSaidSo) {
    const int64_t id = ImportDokument(Source("plan.pdf", "PLAN"), 0, 0, 0, 0, 0, 0);
    ASSERT_GT(id, 0);
    for (const auto kind : {NoDesktopOpener::NONE_ON_PATH, NoDesktopOpener::FINDS_NO_PROGRAM}) {
        SCOPED_TRACE(kind == NoDesktopOpener::NONE_ON_PATH ? "no opener" : "the opener ends with 3");
        // Each kind gets a folder of its own, so the second round does not meet what the first one
        // set up. The object has to be in scope while OpenDokument runs.
        NoDesktopOpener noOpener(kind, dir_ + "/opener" + std::to_string(kind));
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler",
                                "Das Dokument konnte nicht geöffnet werden, weil kein passendes Programm gestartet "
                                "werden konnte.\r\r" + archiv_ + "2026/03/00000001.pdf",
                                gui::ID_OK, gui::MB_OK | gui::MB_ICONERROR);
        OpenDokument(id);
    }
}

// The document is reserved for user 4 and user 5 asks for it. The target already exists, yet no
// overwrite question is expected: the access check ends the command before that, and the file
// keeps its content.
TEST_F(ArchiveRecords, CopyOutWithoutAccessStopsAfterTheMessage) {
    AddDocument(1, "geheim.pdf", "00000001.pdf", "01.02.2026 10:00:00");
    Restrict(1, 0, 4);
    LogIn(5, "2");
    const std::string target = dir_ + "/vorhanden.pdf";
    WriteBytes(target, "meins");
    ScriptedResponder responder;
    responder.ExpectSaveFile("Speichern unter", target);
    responder.ExpectMessage("Fehler", "Ihnen fehlt die Berechtigung, auf diesen DMS-Eintrag zu zugreifen!", gui::ID_OK,
                            gui::MB_ICONERROR);
    SaveDokumentCopyAs(1);
    EXPECT_EQ(ReadBytes(target), "meins");
}

// Gives each test one imported document with two rows that hang on it, a placeholder and a preset,
// so that a deletion can be checked for completeness.
class ArchiveDelete : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (HasFatalFailure()) return;
        docID_ = ImportDokument(Source("vorlage.docx", "DOCX"), 0, 0, 0, 0, 0, 0);
        ASSERT_GT(docID_, 0);
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO vorlagen_platzhalter (vorlagenID, platzhalter) VALUES (?, '{{A}}');",
                              {docID_}));
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO vorlagen_settings (archivDocID, set_name) VALUES (?, 'x');", {docID_}));
        // The path is fetched now because it is worked out from the row, which is gone after a
        // successful deletion.
        stored_ = GetDokumentPath(docID_, 1);
    }
    // Adds up the document row and its two dependent rows: 3 means nothing was deleted, 0 means
    // everything was, and a number between would be a deletion that stopped halfway. The numbered
    // parameter ?1 is bound once and used three times.
    int64_t Remaining() const {
        return Count("SELECT (SELECT COUNT(*) FROM Dok_Archiv WHERE ID=?1) + (SELECT COUNT(*) FROM "
                     "vorlagen_platzhalter WHERE vorlagenID=?1) + (SELECT COUNT(*) FROM vorlagen_settings WHERE "
                     "archivDocID=?1);",
                     {docID_});
    }
    int64_t docID_ = 0;
    std::string stored_;
};

TEST_F(ArchiveDelete, DeletesRowTemplateRowsAndOnRequestTheFile) {
    ScriptedResponder responder;
    responder.ExpectMessage("Löschen?", "", gui::ID_YES, gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION);
    responder.ExpectMessage("Datei löschen?", "Soll die physische Datei auf dem Computer auch gelöscht werden?",
                            gui::ID_NO, gui::MB_YESNO | gui::MB_ICONQUESTION);
    EXPECT_EQ(DeleteDokument(docID_), 1);
    EXPECT_EQ(Remaining(), 0);
    // The answer no concerned the file alone, so it stays in the archive folder although its row
    // is gone.
    EXPECT_EQ(ReadBytes(stored_), "DOCX");

    const int64_t second = ImportDokument(Source("zwei.txt", "2"), 0, 0, 0, 0, 0, 0);
    const std::string path = GetDokumentPath(second, 1);
    responder.ExpectMessage("Löschen?", "", gui::ID_YES);
    responder.ExpectMessage("Datei löschen?", "", gui::ID_YES);
    EXPECT_EQ(DeleteDokument(second), 1);
    EXPECT_FALSE(fs::exists(path));
}

// Each case prepares its obstacle and queues the expected messages, then the deletion runs. Rows
// and file must be complete afterwards, whatever the return value: the failing database case
// returns 1 and still keeps all three rows.
TEST_F(ArchiveDelete, RefusalsAndFailuresKeepEverything) {
    struct Case {
        std::string name;
        std::function<void(ScriptedResponder&)> arrange;
        int result;
    };
    const std::vector<Case> cases = {
        {"declined",
         [](ScriptedResponder& r) { r.ExpectMessage("Löschen?", "", gui::ID_CANCEL); }, 0},
        {"read-only right",
         [](ScriptedResponder& r) {
             LogIn(5, "2");
             gNutzerRechte[RECHT_ARCHIV - 1] = 'r';
             r.ExpectMessage("Fehlende Berechtigung", "um Einträg anzulegen oder zu bearbeiten!", gui::ID_OK);
         },
         0},
        {"without access",
         [this](ScriptedResponder& r) {
             Restrict(docID_, 0, 4);
             LogIn(5, "2");
             r.ExpectMessage("Fehlende Berechtigung",
                             "Sie haben nicht die Berechtigung, diese Datei zu öffnen bzw. zu bearbeiten!", gui::ID_OK,
                             gui::MB_ICONERROR);
         },
         0},
        {"template pack",
         [this](ScriptedResponder& r) {
             // The name is in capitals here, so the template pack has to be recognised without
             // regard to case. The refusal comes after the user has confirmed the deletion.
             ASSERT_TRUE(DB_Update(gDB, "UPDATE Dok_Archiv SET datei_name='ORVANE_PREVIEW_IMAGES_5.OPI' WHERE ID=?;",
                                   {docID_}));
             r.ExpectMessage("Löschen?", "", gui::ID_YES);
             r.ExpectMessage("Hinweis",
                             "Bei der Datei handelt es sich um in ORVANE internes Format. Diese Datei kann nicht "
                             "gelöscht werden!",
                             gui::ID_OK, gui::MB_ICONINFORMATION);
         },
         0},
        {"failing delete of the presets",
         [](ScriptedResponder& r) {
             // Only the preset row is blocked, yet the document and the placeholder must stay too,
             // so the three deletions succeed or fail together. The case stands last because
             // nothing removes the trigger again.
             ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER keep BEFORE DELETE ON vorlagen_settings "
                                        "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
             r.ExpectMessage("Löschen?", "", gui::ID_YES);
             r.ExpectMessage("DB Fehler", "Der Datensatz konnte nicht gelöscht werden!\rgesperrt", gui::ID_OK,
                             gui::MB_ICONERROR);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScriptedResponder responder;
            c.arrange(responder);
            EXPECT_EQ(DeleteDokument(docID_), c.result);
        }
        EXPECT_EQ(Remaining(), 3);
        EXPECT_EQ(ReadBytes(stored_), "DOCX");
        // Puts back what the cases change: the login, the access rows and the file name. Without
        // this, the access row for user 4 would also refuse the cases that follow.
        LogOff();
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM user_archive_link;"));
        ASSERT_TRUE(DB_Update(gDB, "UPDATE Dok_Archiv SET datei_name='vorlage.docx';"));
    }
}

// The apostrophe in the new name would end a text literal if the name were pasted into the SQL.
// The responder expects nothing, so neither the rename nor the deletion by name is meant to show a
// message.
TEST_F(ArchiveRecords, RenameAndLookups) {
    AddDocument(3, "alt.pdf", "00000003.pdf", "01.02.2026 10:00:00");
    ASSERT_TRUE(DB_Update(gDB, "UPDATE Dok_Archiv SET subArchivID=4 WHERE ID=3;"));
    ScriptedResponder noMessages;
    EXPECT_EQ(RenameDokument(3, "Angebot O'Neil.pdf"), 1);
    // An empty name and the ID 0 are turned down with 0, and the name read back afterwards is
    // still the one from the first call.
    EXPECT_EQ(RenameDokument(3, ""), 0);
    EXPECT_EQ(RenameDokument(0, "x"), 0);
    EXPECT_EQ(GetDokumentName(3), "Angebot O'Neil.pdf");
    EXPECT_EQ(GetDokumentSize(3), 3);
    EXPECT_EQ(GetDokumentZweigID(3), 4);
    EXPECT_EQ(GetDokumentName(99), "");
    EXPECT_EQ(GetDokumentSize(99), 0);
    // An unknown document gives -1 and not 0, because 0 is a real answer: it stands for a document
    // at the root, outside any branch.
    EXPECT_EQ(GetDokumentZweigID(99), -1);
    EXPECT_EQ(GetDokumentZweigID(0), -1);
    // The empty name must delete nothing; the next call shows that the document was still there.
    EXPECT_EQ(DeleteDokumentByName(""), 0);
    EXPECT_EQ(DeleteDokumentByName("Angebot O'Neil.pdf"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Dok_Archiv;"), 0);
}

}  // namespace
