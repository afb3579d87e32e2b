// Template presets: load, apply to the template and the letter window, save all or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/branches.h"
#include "core/db.h"
#include "core/numbers/gadgets_placeholder_form.h"
#include "core/numbers/windows.h"
#include "letters/vorlage_settings.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "scripted_responder.h"
#include "tests/users/user_database.h"
#include "widgets/select_gadget.h"

namespace {

// Builds the template window's controls by hand, numbered as the preset functions expect, so the
// tests drive real gadgets without the window's own opening code. The database comes from the base
// fixture; the loaded presets and the branch list live in globals shared with the code under test.
class VorlageSettings : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        if (HasFatalFailure()) return;
        // The archive branches the presets name.
        for (int64_t zweigID : {2, 4, 7, 9})
            ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Sub (ID, bezeichnung, parentID) VALUES (?, ?, 0);",
                                  {zweigID, "Zweig " + std::to_string(zweigID)}));
        // Has to follow the inserts: the names of the branches are later taken from this list, so
        // that 7 can be shown as "Zweig 7".
        LoadDokumentZweigList();
        gui::OpenWindow(WIN_VORLAGE, 0, 0, 800, 560, "Vorlage", gui::WF_TITLEBAR);
        gui::StringGadget(GAD_VORLAGE_ARCHIVNAME, 555, 300, 230, 20, "");
        gui::CheckBoxGadget(GAD_VORLAGE_WORD2ARCHIV, 415, 330, 370, 20, "Als WORD-Datei im DMS ablegen");
        gui::CheckBoxGadget(GAD_VORLAGE_PDF2ARCHIV, 415, 360, 370, 20, "Als PDF-Datei im DMS ablegen");
        gui::CheckBoxGadget(GAD_VORLAGE_OPENWORD, 415, 390, 370, 20, "WORD-Datei nach dem Erstellen öffnen");
        // This starting text differs from the prompt ExpectResetState asks for, so that check
        // passes only after an apply has written the text.
        SelectGadget_Create(GAD_VORLAGE_ARCHIVPFAD, 555, 420, 230, 20, "DMS-Zweig auswählen ...");
        gui::ComboBoxGadget(GAD_VORLAGE_DOCTYPE, 555, 450, 230, 20);
        // The combo box state is a position, while a preset stores the item data. Position 0 holds
        // type ID 3, position 1 holds 5 and position 2 holds 8.
        for (auto [text, id] : {std::pair{"Brief", 3}, {"Angebot", 5}, {"Vertrag", 8}})
            gui::SetGadgetItemData(GAD_VORLAGE_DOCTYPE, gui::AddGadgetItem(GAD_VORLAGE_DOCTYPE, -1, text), id);
    }
    void TearDown() override {
        SelectGadget_Free(GAD_VORLAGE_ARCHIVPFAD);
        gui::CloseWindow(WIN_VORLAGE);
        gDokumentZweigList.clear();
        gVorlageSettings.clear();
        InitScriptDatabase::TearDown();
    }
    // Gives every control a value that differs from the reset state, so a later 0 or empty text
    // can only come from the apply under test.
    void Dirty() {
        gui::SetGadgetText(GAD_VORLAGE_ARCHIVNAME, "alt");
        for (int box : {GAD_VORLAGE_WORD2ARCHIV, GAD_VORLAGE_PDF2ARCHIV, GAD_VORLAGE_OPENWORD}) gui::SetGadgetState(box, 1);
        SelectGadget_SetValue(GAD_VORLAGE_ARCHIVPFAD, 9);
        SelectGadget_SetText(GAD_VORLAGE_ARCHIVPFAD, "Zweig 9");
        gui::SetGadgetState(GAD_VORLAGE_DOCTYPE, 2);
    }
    // Writes a row past SaveVorlageSettings, which lets a test store values such as "true" or 77.
    // The assertion ends only this helper, not the calling test.
    void AddRow(int64_t docID, const std::string& name, const std::string& value) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO vorlagen_settings (archivDocID, set_name, set_value) VALUES (?, ?, ?);",
                              {docID, name, value}));
    }
    // Returns the rows as name=value in ID order, so one comparison covers order, missing rows and
    // surplus rows. The query check is an EXPECT because gtest's fatal assertions need a void
    // function.
    std::vector<std::string> Rows(int64_t docID) {
        std::vector<std::string> rows;
        EXPECT_TRUE(DB_Query(gDB, "SELECT set_name, set_value FROM vorlagen_settings WHERE archivDocID=? ORDER BY ID;",
                             {docID}));
        while (DB_NextRow(gDB)) rows.push_back(DB_GetText(gDB, 0) + "=" + DB_GetText(gDB, 1));
        DB_Finish(gDB);
        return rows;
    }
    void ExpectResetState() {
        EXPECT_EQ(gui::GetGadgetText(GAD_VORLAGE_ARCHIVNAME), "");
        for (int box : {GAD_VORLAGE_WORD2ARCHIV, GAD_VORLAGE_PDF2ARCHIV, GAD_VORLAGE_OPENWORD})
            EXPECT_EQ(gui::GetGadgetState(box), 0) << box;
        EXPECT_EQ(SelectGadget_GetValue(GAD_VORLAGE_ARCHIVPFAD), 0);
        EXPECT_EQ(SelectGadget_GetText(GAD_VORLAGE_ARCHIVPFAD), "Archivzweig auswählen ...");
        EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_DOCTYPE), 0);
    }
};

TEST_F(VorlageSettings, NoRowsGiveTheResetStateAndOddValuesAreIgnored) {
    Dirty();
    LoadVorlageSettings(4, gVorlageSettings);
    EXPECT_TRUE(gVorlageSettings.empty());
    ApplyVorlageSettings(gVorlageSettings, VORLAGE_SETTINGS_VORLAGE);
    ExpectResetState();

    // A box is ticked by "1"; "true" has to leave it clear just as "0" does.
    AddRow(4, "WORD2ARCHIV", "true");
    AddRow(4, "PDF2ARCHIV", "0");
    AddRow(4, "OPENWORD", "1");
    AddRow(4, "DOCTYPE", "77");        // a deleted type: the first stays
    AddRow(4, "archivname", "klein");  // keys are exact
    // The first apply left the controls reset, so they are changed again; otherwise the zeros
    // below would prove nothing.
    Dirty();
    LoadVorlageSettings(4, gVorlageSettings);
    EXPECT_EQ(gVorlageSettings.size(), 5u);
    ApplyVorlageSettings(gVorlageSettings, VORLAGE_SETTINGS_VORLAGE);
    EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_WORD2ARCHIV), 0);
    EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_PDF2ARCHIV), 0);
    EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_OPENWORD), 1);
    // No item carries ID 77, so the box ends at position 0 rather than at the 2 set by Dirty.
    EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_DOCTYPE), 0);
    EXPECT_EQ(gui::GetGadgetText(GAD_VORLAGE_ARCHIVNAME), "");

    // Other targets change nothing.
    Dirty();
    // An empty list would reset the template window, so "alt" and branch 9 surviving shows that
    // target 3 skips the reset as well.
    ApplyVorlageSettings({}, 3);
    EXPECT_EQ(gui::GetGadgetText(GAD_VORLAGE_ARCHIVNAME), "alt");
    EXPECT_EQ(SelectGadget_GetValue(GAD_VORLAGE_ARCHIVPFAD), 9);

    // The list still holds the five rows of document 4; loading for ID 0 has to empty it.
    LoadVorlageSettings(0, gVorlageSettings);
    EXPECT_TRUE(gVorlageSettings.empty());
}

TEST_F(VorlageSettings, SavedPresetsComeBackUnchanged) {
    // The outer blanks are trimmed on saving; the inner ones, the braces and the quote must
    // survive.
    gui::SetGadgetText(GAD_VORLAGE_ARCHIVNAME, "  Brief an {{Adr.Name}} (O'Neil)  ");
    gui::SetGadgetState(GAD_VORLAGE_PDF2ARCHIV, 1);
    SelectGadget_SetValue(GAD_VORLAGE_ARCHIVPFAD, 7);
    gui::SetGadgetState(GAD_VORLAGE_DOCTYPE, 1);
    EXPECT_EQ(SaveVorlageSettings(4), 1);
    // Unticked boxes leave no row, and the type is stored by ID: position 1 becomes 5.
    EXPECT_EQ(Rows(4), (std::vector<std::string>{"ARCHIVNAME=Brief an {{Adr.Name}} (O'Neil)", "PDF2ARCHIV=1",
                                                 "ARCHIVPFAD=7", "DOCTYPE=5"}));
    Dirty();
    LoadVorlageSettings(4, gVorlageSettings);
    ApplyVorlageSettings(gVorlageSettings, VORLAGE_SETTINGS_VORLAGE);
    EXPECT_EQ(gui::GetGadgetText(GAD_VORLAGE_ARCHIVNAME), "Brief an {{Adr.Name}} (O'Neil)");
    EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_WORD2ARCHIV), 0);
    EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_PDF2ARCHIV), 1);
    EXPECT_EQ(SelectGadget_GetValue(GAD_VORLAGE_ARCHIVPFAD), 7);
    EXPECT_EQ(SelectGadget_GetText(GAD_VORLAGE_ARCHIVPFAD), "Zweig 7");
    EXPECT_EQ(gui::GetGadgetState(GAD_VORLAGE_DOCTYPE), 1);

    // The reset state with a name of blanks stores only the first type.
    ApplyVorlageSettings({}, VORLAGE_SETTINGS_VORLAGE);
    gui::SetGadgetText(GAD_VORLAGE_ARCHIVNAME, "   ");
    EXPECT_EQ(SaveVorlageSettings(4), 1);
    // The save replaces the four earlier rows. Position 0 is still a type, ID 3, whereas an empty
    // name, clear boxes and branch 0 are left out.
    EXPECT_EQ(Rows(4), (std::vector<std::string>{"DOCTYPE=3"}));
    EXPECT_EQ(SaveVorlageSettings(0), 0);
}

TEST_F(VorlageSettings, TheLetterWindowTargetGetsThePresets) {
    gui::CheckBoxGadget(GAD_SCHREIBEN_WORD2ARCHIV, 805, 25, 220, 20, "WORD-Datei im DMS ablegen");
    gui::CheckBoxGadget(GAD_SCHREIBEN_PDF2ARCHIV, 805, 50, 220, 20, "PDF-Datei im DMS ablegen");
    SelectGadget_Create(GAD_SCHREIBEN_ARCHIVPFAD, 805, 150, 210, 20, "DMS-Zweig auswählen ...");
    gui::StringGadget(GAD_SCHREIBEN_ARCHIVNAME, 805, 250, 210, 20, "vorlage.docx");
    gui::CheckBoxGadget(GAD_SCHREIBEN_OPENWORD, 805, 275, 220, 20, "WORD-Datei zum Bearbeiten öffnen");
    gui::ComboBoxGadget(GAD_SCHREIBEN_DOCTYPE, 805, 320, 220, 20);
    for (auto [text, id] : {std::pair{"Brief", 3}, {"Angebot", 5}})
        gui::SetGadgetItemData(GAD_SCHREIBEN_DOCTYPE, gui::AddGadgetItem(GAD_SCHREIBEN_DOCTYPE, -1, text), id);
    ApplyVorlageSettings({{"ARCHIVNAME", "Angebot {{Ang.Nummer}}"}, {"OPENWORD", "1"}, {"ARCHIVPFAD", "2"},
                          {"DOCTYPE", "5"}, {"ARCHIVPFAD", "4"}},
                         VORLAGE_SETTINGS_SCHREIBEN);
    EXPECT_EQ(gui::GetGadgetText(GAD_SCHREIBEN_ARCHIVNAME), "Angebot {{Ang.Nummer}}");
    EXPECT_EQ(gui::GetGadgetState(GAD_SCHREIBEN_OPENWORD), 1);
    EXPECT_EQ(gui::GetGadgetState(GAD_SCHREIBEN_WORD2ARCHIV), 0);
    EXPECT_EQ(SelectGadget_GetValue(GAD_SCHREIBEN_ARCHIVPFAD), 4);   // the later row wins
    EXPECT_EQ(gui::GetGadgetState(GAD_SCHREIBEN_DOCTYPE), 1);
    EXPECT_EQ(gui::GetGadgetText(GAD_VORLAGE_ARCHIVNAME), "");         // the template window is untouched
    // TearDown frees only the template window's select gadget, so this one is freed here.
    SelectGadget_Free(GAD_SCHREIBEN_ARCHIVPFAD);
}

TEST_F(VorlageSettings, AFailedSaveKeepsTheOldPresets) {
    AddRow(4, "ARCHIVNAME", "alt");
    AddRow(4, "WORD2ARCHIV", "1");
    gui::SetGadgetText(GAD_VORLAGE_ARCHIVNAME, "neu");
    gui::SetGadgetState(GAD_VORLAGE_OPENWORD, 1);
    // ABORT undoes just the failing INSERT in SQLite, not earlier statements of the same
    // transaction. The old rows therefore survive only if the save takes back its own changes.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER refuse BEFORE INSERT ON vorlagen_settings WHEN NEW.set_name = 'OPENWORD' "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler", "Fehler beim Speichern der Voreinstellungen!\r\rgesperrt", gui::ID_OK);
        EXPECT_EQ(SaveVorlageSettings(4), 0);
    }
    EXPECT_EQ(Rows(4), (std::vector<std::string>{"ARCHIVNAME=alt", "WORD2ARCHIV=1"}));

    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE vorlagen_settings;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Die Voreinstellungen konnten nicht geladen werden!\r\r", gui::ID_OK);
    // A leftover entry, so the empty list below shows that a failed load clears it too.
    gVorlageSettings = {{"ARCHIVNAME", "x"}};
    LoadVorlageSettings(4, gVorlageSettings);
    EXPECT_TRUE(gVorlageSettings.empty());
}

}  // namespace
