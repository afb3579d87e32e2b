// Table layouts: the stored XML form, tolerant reading, and storing, deleting and choosing layouts.
#include <gtest/gtest.h>

#include <string>

#include "core/db.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "letters/word_table_layouts.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"
#include "hostile_text.h"
#include "scripted_responder.h"
#include "tests/users/user_database.h"

namespace {

// Checks how table layouts travel between the global gWordTable, their XML text and the XML_Data
// table. The first two tests convert directly between a layout and XML; the fixture tests then go
// through the database, where saving, loading and deleting act on gWordTable and its XMLDataID
// tells a new layout (0) from a stored one. Message boxes and input prompts are answered by a
// scripted responder set up before the call, and the modal chooser is driven by steps. TearDown
// resets the globals for the next test.
WordTableCellDef SampleCell() {
    WordTableCellDef cell;
    cell.text = "Pos.";
    cell.textFormat = 1;
    cell.Cell = {20, 95, 172, 120};
    cell.widthProzent = 20;
    // The width fits the cell's rectangle: right 172 - left 20 = 152.
    cell.widthPixel = 152;
    cell.bgColor = -1;
    return cell;
}

// SampleCell() in stored form, with fields it leaves unset, such as cellSpan, written as 0. A
// change to SampleCell() has to be made here too, since the text is compared character by
// character.
constexpr const char* kSampleCellXml =
    "<element><text>Pos.</text><cellSpan>0</cellSpan><textAlign>0</textAlign><textFormat>1</textFormat><Cell><left>20"
    "</left><top>95</top><right>172</right><bottom>120</bottom></Cell><widthProzent>20</widthProzent><widthPixel>152"
    "</widthPixel><wordCellWidth>0</wordCellWidth><bgColor>-1</bgColor><BorderData><left>0</left><top>0</top><right>0"
    "</right><bottom>0</bottom></BorderData></element>";

void ExpectSameCell(const WordTableCellDef& a, const WordTableCellDef& b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.cellSpan, b.cellSpan);
    EXPECT_EQ(a.textAlign, b.textAlign);
    EXPECT_EQ(a.textFormat, b.textFormat);
    EXPECT_EQ(a.Cell.left, b.Cell.left);
    EXPECT_EQ(a.Cell.bottom, b.Cell.bottom);
    EXPECT_EQ(a.widthProzent, b.widthProzent);
    EXPECT_EQ(a.widthPixel, b.widthPixel);
    EXPECT_EQ(a.bgColor, b.bgColor);
    EXPECT_EQ(a.BorderData.left, b.BorderData.left);
    EXPECT_EQ(a.BorderData.bottom, b.BorderData.bottom);
}

TEST(WordTableXml, WrittenInTheFixedForm) {
    WordTableStructure layout;
    layout.name = "Angebot";
    layout.Header = {SampleCell()};
    WordTableCellDef data = SampleCell();
    data.text = "{{Ang.Pos.Pos}}";
    data.BorderData = {1, 0, 7, 0};
    layout.Daten = {data};
    const std::string xml = WordTable_ToXml(layout);
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><__my_wordTable_structure__><XMLDataID>0"
                             "</XMLDataID><XMLDBData/><name>Angebot</name><Header>";
    EXPECT_EQ(xml.substr(0, head.size()), head);
    // The cell must follow the head directly: the substring starts where the head ends, so
    // anything written between the two would fail.
    EXPECT_EQ(xml.substr(head.size(), std::string(kSampleCellXml).size()), kSampleCellXml);
    EXPECT_NE(xml.find("<BorderData><left>1</left><top>0</top><right>7</right>"), std::string::npos);
    EXPECT_NE(xml.find("</Daten><Footer/><BtnColAdd><left>0</left>"), std::string::npos);
    const std::string tail = "<currentSelection>0</currentSelection><BorderData><left>0</left><top>0</top><right>0"
                             "</right><bottom>0</bottom></BorderData></CellClicked></__my_wordTable_structure__>";
    EXPECT_EQ(xml.substr(xml.size() - tail.size()), tail);
    EXPECT_EQ(xml.find_first_of("\n\r\t"), std::string::npos);
}

TEST(WordTableXml, ReadToleratesOrderExtrasAndMissingElements) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<irgendwas>\n  <name>Liste</name><Unbekannt>x</Unbekannt>\n"
        "  <Header><element><bgColor>-1</bgColor><widthPixel>152</widthPixel><text>Pos.</text><extra/>"
        "<Cell><bottom>120</bottom><left>20</left><right>172</right><top>95</top></Cell><textFormat>1</textFormat>"
        "<widthProzent>20</widthProzent></element><anderes/></Header>\n"
        "  <Daten><element><text>a</text></element><element><text>b</text></element></Daten>\n"
        "  <XMLDataID>99</XMLDataID></irgendwas>";
    WordTableStructure layout;
    // The XML above has no Footer, so this cell shows that reading replaces the whole layout: it
    // must be gone afterwards.
    layout.Footer = {SampleCell()};
    std::string reason;
    ASSERT_TRUE(WordTable_FromXml(xml, layout, reason)) << reason;
    EXPECT_EQ(layout.name, "Liste");
    ASSERT_EQ(layout.Header.size(), 1u);
    ExpectSameCell(layout.Header[0], SampleCell());
    ASSERT_EQ(layout.Daten.size(), 2u);
    EXPECT_EQ(layout.Daten[1].text, "b");
    EXPECT_TRUE(layout.Footer.empty());

    // Crossed end tags are not well-formed XML, so here reading fails and has to say why.
    EXPECT_FALSE(WordTable_FromXml("<a><b></a>", layout, reason));
    EXPECT_FALSE(reason.empty());
}

class WordTableLayouts : public InitScriptDatabase {
protected:
    void TearDown() override {
        gWordTable = WordTableStructure{};
        gWordTableList.clear();
        InitScriptDatabase::TearDown();
    }
    // Joins xml_data, titel and bereich with | so that one string can be searched for all three; a
    // missing row gives an empty string.
    std::string StoredXml(int64_t id) {
        EXPECT_TRUE(DB_Query(gDB, "SELECT xml_data, titel, bereich FROM XML_Data WHERE ID=?;", {id}));
        std::string xml = DB_NextRow(gDB) ? DB_GetText(gDB, 0) + "|" + DB_GetText(gDB, 1) + "|" + DB_GetText(gDB, 2) : "";
        DB_Finish(gDB);
        return xml;
    }
    int64_t Rows() {
        EXPECT_TRUE(DB_Query(gDB, "SELECT COUNT(*) FROM XML_Data;"));
        const int64_t n = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : -1;
        DB_Finish(gDB);
        return n;
    }
};

TEST_F(WordTableLayouts, SaveAsksANameOnceAndLoadGivesTheSameLayout) {
    WordTable_Reset();
    {
        ScriptedResponder responder;
        // Without columns the save stops before it asks for a name, so just this message is
        // scripted.
        responder.ExpectMessage("Hinweis", "Bitte legen Sie erst Spalten an, bevor Sie dies speichern!", gui::ID_OK);
        WordTable_Save();
    }
    WordTableCellDef cell = SampleCell();
    // Holds characters that XML treats specially: < and & have to be escaped in the stored text,
    // while the apostrophe stays as it is.
    cell.text = "Menge < 5 & mehr 'genau'";
    gWordTable.Header = {cell};
    gWordTable.Daten = {SampleCell()};
    gWordTable.Footer = {SampleCell()};
    {
        ScriptedResponder responder;
        // A name of blanks counts as none: the save gives up and stores no row.
        responder.ExpectInput("Name eingeben", "   ");
        responder.ExpectMessage("Hinweis", "Bitte vergeben Sie einen Namen", gui::ID_OK);
        WordTable_Save();
    }
    EXPECT_EQ(Rows(), 0);
    {
        ScriptedResponder responder;
        // The outer blanks are trimmed before storing, and the apostrophe must get through the SQL
        // without ending a string.
        responder.ExpectInput("Name eingeben", "  O'Neils Tabelle ");
        WordTable_Save();
    }
    const int64_t id = gWordTable.XMLDataID;
    ASSERT_GT(id, 0);
    const std::string stored = StoredXml(id);
    // The row's ID exists only after the insert, so the first stored XML still says 0. Loading
    // therefore has to take the ID from the row, not from the XML.
    EXPECT_NE(stored.find("<XMLDataID>0</XMLDataID>"), std::string::npos);
    EXPECT_NE(stored.find("<text>Menge &lt; 5 &amp; mehr 'genau'</text>"), std::string::npos);
    EXPECT_NE(stored.find("|O'Neils Tabelle|ANG"), std::string::npos);

    WordTable_Reset();
    WordTable_Load(id);
    EXPECT_EQ(gWordTable.XMLDataID, id);
    EXPECT_EQ(gWordTable.name, "O'Neils Tabelle");
    ASSERT_EQ(gWordTable.Header.size(), 1u);
    EXPECT_EQ(gWordTable.Header[0].text, "Menge < 5 & mehr 'genau'");
    ExpectSameCell(gWordTable.Footer.at(0), SampleCell());

    // A stored layout is updated without a question and carries its ID from then on.
    gWordTable.Header[0].textAlign = 2;
    WordTable_Save();
    EXPECT_EQ(Rows(), 1);
    EXPECT_NE(StoredXml(id).find("<XMLDataID>" + std::to_string(id) + "</XMLDataID>"), std::string::npos);
    WordTable_Load(id);
    EXPECT_EQ(gWordTable.Header.at(0).textAlign, 2);
}

TEST_F(WordTableLayouts, LoadFailuresLeaveAnEmptyLayout) {
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO XML_Data (titel, bereich, xml_data) VALUES ('Kaputt', 'ANG', '<a><b></a>');"));
    const int64_t broken = DB_LastInsertID(gDB);
    // Filled beforehand so that the check below can tell an emptied layout from one that was never
    // touched.
    gWordTable.Header = {SampleCell()};
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Bei der Verarbeitung der Daten ist folgender Fehler aufgetreten:\r", gui::ID_OK);
        WordTable_Load(broken);
    }
    // ID and name come from the row's columns, so they are set even though its XML can't be read.
    EXPECT_EQ(gWordTable.XMLDataID, broken);
    EXPECT_EQ(gWordTable.name, "Kaputt");
    EXPECT_TRUE(gWordTable.Header.empty());
    // A layout that would take more than the XML tree's limit of nodes is refused the same way.
    const std::string huge = "<__my_wordTable_structure__>" + Repeat("<x/>", 2000001) + "</__my_wordTable_structure__>";
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO XML_Data (titel, bereich, xml_data) VALUES ('Riesig', 'ANG', ?);", {huge}));
    const int64_t large = DB_LastInsertID(gDB);
    gWordTable.Header = {SampleCell()};
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "aufgetreten:\rmehr als 2000000 Elemente und Texte", gui::ID_OK);
        WordTable_Load(large);
    }
    EXPECT_TRUE(gWordTable.Header.empty());
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Die Tabellendaten konnten nicht vearbeitet werden!", gui::ID_OK);
        // large is the newest ID, so large + 1 has no row: another message appears and the ID
        // becomes 0, whereas unreadable XML kept it.
        WordTable_Load(large + 1);
    }
    EXPECT_EQ(gWordTable.XMLDataID, 0);
}

TEST_F(WordTableLayouts, DeleteAsksAndChooserListsEveryLayout) {
    EXPECT_EQ(WordTable_Delete(), 0);   // a new layout: nothing to delete, no question
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO XML_Data (titel, bereich, xml_data) VALUES ('Angebot', 'ANG', '<r/>');"));
    // This bereich differs from the ANG that saving writes, which shows that the chooser does not
    // filter by it.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO XML_Data (titel, bereich, xml_data) VALUES ('Fremd', 'XYZ', '<r/>');"));
    const int64_t fremd = DB_LastInsertID(gDB);

    int64_t chosen = -1;
    // WordTable_Choose blocks until its window closes, so the clicks run as steps during the call
    // and its result is checked afterwards.
    DriveModalSteps([&] { chosen = WordTable_Choose(); },
                    {InWindow(WIN_CHOOSER, "Word-Tabellen-Vorlage öffnen", 1,
                              [&] {
                                  ASSERT_EQ(gui::CountGadgetItems(GAD_CHOOSER_NUTZER_LIST), 2);
                                  EXPECT_EQ(gui::GetGadgetItemText(GAD_CHOOSER_NUTZER_LIST, 1, 1), "Fremd");
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_UEBERNEHMEN);   // no row: nothing
                              }),
                     InWindow(WIN_CHOOSER, "Word-Tabellen-Vorlage öffnen", 1,
                              [&] {
                                  EXPECT_TRUE(gui::IsWindow(WIN_CHOOSER));
                                  // Rows count from 0, so 1 is the second layout, Fremd; the
                                  // double click accepts it and its ID is returned.
                                  gui::SetGadgetState(GAD_CHOOSER_NUTZER_LIST, 1);
                                  ClickGadget(WIN_CHOOSER, GAD_CHOOSER_NUTZER_LIST, gui::ET_LEFT_DOUBLE_CLICK);
                              })},
                    [] { CloseBox(WIN_CHOOSER); });
    EXPECT_EQ(chosen, fremd);
    DriveModalSteps([&] { chosen = WordTable_Choose(); },
                    {InWindow(WIN_CHOOSER, "Word-Tabellen-Vorlage öffnen", 1,
                              [] { ClickGadget(WIN_CHOOSER, GAD_CHOOSER_ABBRECHEN); })},
                    [] { CloseBox(WIN_CHOOSER); });
    // chosen still held fremd from the first run, so 0 here really comes from the cancelled call.
    EXPECT_EQ(chosen, 0);

    gWordTable.XMLDataID = fremd;
    gWordTable.name = "Fremd";
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Tabelle löschen?", "Soll die gewählte Tabelle [" + std::to_string(fremd) +
                                                        " - Fremd] endgültig gelöscht werden?", gui::ID_NO);
        // No keeps the row and returns 0; the same call answered with Yes returns 1. Of the two
        // rows stored above one is left.
        EXPECT_EQ(WordTable_Delete(), 0);
        responder.ExpectMessage("Tabelle löschen?", "", gui::ID_YES);
        EXPECT_EQ(WordTable_Delete(), 1);
    }
    EXPECT_EQ(Rows(), 1);
}

}  // namespace
