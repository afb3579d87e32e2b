// The document types loaded by the archive.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "archive/archive.h"
#include "core/db.h"
#include "platform/gui/gui.h"
#include "scripted_responder.h"
#include "users/master_types.h"
#include "tests/users/user_database.h"

namespace {

using TypeLoaders = InitScriptDatabase;

TEST_F(TypeLoaders, DocumentTypesHoldKeineAuswahlAndEveryRow) {
    // The map's keys are the row IDs as text, so the expected "1" and "2" need this table to hold
    // no earlier rows; "0" comes from the loader, not from a row.
    ASSERT_TRUE(DB_Update(gDB, "INSERT INTO Dok_Archiv_Types (bezeichnung) VALUES ('Rechnung'), ('Angebot');"));
    EXPECT_EQ(LoadDokumentTypMap(), 0);
    EXPECT_EQ(gDokumentTypMap,
              (std::map<std::string, std::string>{{"0", "keine Auswahl"}, {"1", "Rechnung"}, {"2", "Angebot"}}));

    // The map still holds both types from the first load, so the failing second load also shows
    // that old entries are dropped.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE Dok_Archiv_Types;"));
    ScriptedResponder responder;
    // Has to be set up before the load, which reports the failed query through this message box.
    responder.ExpectMessage("DB Fehler", "Die Dokument-Typen konnten nicht geladen werden.\rno such table", gui::ID_OK,
                            gui::MB_ICONERROR);
    LoadDokumentTypMap();
    EXPECT_EQ(gDokumentTypMap, (std::map<std::string, std::string>{{"0", "keine Auswahl"}}));
}

}  // namespace
